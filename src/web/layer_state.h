// The web build's GL layer's one state record: the primitive being recorded, the GL state the
// layer keeps in WebGL's place, what it draws with, its matrix stacks and its errors.
#pragma once

#include <cstddef>
#include <cstdint>

#include "layer_vertex.h"
#include "smoothed_footprint.h"

// Vertices kept from one primitive to the next, so that no frame allocates once the first has
// been drawn (immediate_mode.cpp grows them).
struct VertexList {
    LayerVertex *vertices = nullptr;
    std::size_t count = 0;
    std::size_t room = 0;
};

// Column by column: element (row, column) at [column * 4 + row], as GL keeps it.
struct Matrix {
    GLfloat m[16];
};

inline constexpr Matrix identityMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// As deep as Mesa's stacks; GL asks at least 32 for the model-view and 2 for the projection.
inline constexpr int matrixStackDepth = 32;

struct MatrixStack {
    Matrix matrices[matrixStackDepth] = {identityMatrix};
    int top = 0;
};

// What GL would report with glGetError, and the layer says once on the browser's console.
enum class LayerError : std::uint8_t {
    shaderNotBuilt,
    programNotLinked,
    memoryNotHad,
    stackOverflow,
    stackUnderflow,
    beginInsidePrimitive,
    endOutsidePrimitive,
};
inline constexpr std::size_t layerErrorKinds = 7;

struct WebLayer {
    // What glBegin started: its mode and its vertices, and the colour the next vertex takes.
    bool primitiveOpen = false;
    GLenum primitiveMode = GL_POINTS;
    VertexList recorded;
    GLfloat currentColour[3] = {1.0f, 1.0f, 1.0f};

    // The GL state that WebGL does not have.
    GLenum polygonMode = GL_FILL;
    bool smoothPoints = false;
    bool smoothLines = false;
    MesaViewport viewport = {{0.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.5f}};
    // The desktop the page is held to is Debian 12's, Mesa 22.
    LineDirection lineDirection = LineDirection::fromAngle;

    // The smoothed primitive's triangles; the shader program and vertex buffer, made at the first
    // primitive, when GLUT's window (the WebGL context) exists, and the buffer's size in vertices,
    // which grows only for a primitive larger than any before. Where the program did not build,
    // nothing is drawn.
    VertexList smoothed;
    bool drawingMade = false;
    bool drawingBuilt = false;
    std::size_t bufferCapacity = 0;

    // GL's model-view, projection and texture stacks, and the one glMatrixMode chose. Nothing
    // draws with the texture matrix: it is kept only so that calls made while it is current land
    // where GL puts them.
    MatrixStack modelView;
    MatrixStack projection;
    MatrixStack texture;
    GLenum matrixMode = GL_MODELVIEW;

    // Each error seen since the start (as GL's error flags), and whether it has been said.
    bool errorSeen[layerErrorKinds] = {};
};

extern constinit WebLayer webLayer;

// Everything as at the start, the vertex lists' memory given back. The GL objects are forgotten,
// not deleted: a new context (the render suite's) has none of them.
void resetWebLayer();

// Notes the error and, the first time it is seen, says it with `detail` (a shader's log, say).
void recordLayerError(LayerError error, const char *detail = "");
