// Immediate mode over WebGL 1 in the web build: each primitive between glBegin and glEnd is
// recorded, its vertices taken through the matrix stacks (matrix_stacks.cpp) as they come,
// then drawn at glEnd through one shader program and one vertex buffer, both made once.
//
// The mode table (mode_table.cpp) says what WebGL draws for each primitive; each vertex carries
// the colour current when it was given, as in GL. Smoothed lines and points are drawn as the
// desktop's Mesa draws them, as triangles (smoothed_footprint.cpp).
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "immediate_mode.h"
#include "layer_platform.h"
#include "layer_state.h"
#include "matrix_stacks.h"
#include "mode_table.h"

namespace {

// Positions arrive in clip coordinates (exemploWebClipPosition), so the shaders take no
// matrices and nothing is loaded between primitives. A point's square carries its corners'
// offsets from its centre, in pixels: a fragment further than one pixel from the centre is
// discarded, as Mesa's smoothed points discard it; every other vertex has none. GLSL ES 1.00,
// named, so that desktop GL takes the same shaders (the render suite draws with them).
const char *const vertexShaderSource = R"(#version 100
attribute vec4 position;
attribute vec3 colour;
attribute vec2 offset;
varying vec3 vertexColour;
varying vec2 fromCentre;
void main() {
    gl_Position = position;
    gl_PointSize = 1.0;
    vertexColour = colour;
    fromCentre = offset;
}
)";

const char *const fragmentShaderSource = R"(#version 100
precision highp float;
varying vec3 vertexColour;
varying vec2 fromCentre;
void main() {
    if (dot(fromCentre, fromCentre) > 1.0)
        discard;
    gl_FragColor = vec4(vertexColour, 1.0);
}
)";

enum Attribute : std::uint8_t { positionAttribute = 0, colourAttribute = 1, offsetAttribute = 2 };

// A shader or program's log, for the error that says it did not build.
struct BuildLog {
    char text[512] = "";
};

GLuint compiledShader(GLenum type, const char *source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    BuildLog log;
    if (!layerObjectBuilt(BuiltObject::shader, shader, log.text, sizeof log.text))
        recordLayerError(LayerError::shaderNotBuilt, log.text);
    return shader;
}

// Made once, at the first primitive: where the program does not build, the layer says so and
// draws nothing from then on, rather than have WebGL refuse every draw.
void makeDrawing()
{
    webLayer.drawingMade = true;
    const GLuint program = glCreateProgram();
    glAttachShader(program, compiledShader(GL_VERTEX_SHADER, vertexShaderSource));
    glAttachShader(program, compiledShader(GL_FRAGMENT_SHADER, fragmentShaderSource));
    glBindAttribLocation(program, positionAttribute, "position");
    glBindAttribLocation(program, colourAttribute, "colour");
    glBindAttribLocation(program, offsetAttribute, "offset");
    glLinkProgram(program);
    BuildLog log;
    if (!layerObjectBuilt(BuiltObject::program, program, log.text, sizeof log.text)) {
        recordLayerError(LayerError::programNotLinked, log.text);
        return;
    }
    glUseProgram(program);

    // Nothing else in the program binds a buffer or a program, so these stay as set here.
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(positionAttribute);
    glEnableVertexAttribArray(colourAttribute);
    glEnableVertexAttribArray(offsetAttribute);
    // GL takes an offset into the bound buffer in the place of a pointer.
    glVertexAttribPointer(
        positionAttribute, 4, GL_FLOAT, GL_FALSE, sizeof(LayerVertex),
        reinterpret_cast<const void *>(offsetof(LayerVertex, position)));  // NOLINT(performance-no-int-to-ptr)
    glVertexAttribPointer(
        colourAttribute, 3, GL_FLOAT, GL_FALSE, sizeof(LayerVertex),
        reinterpret_cast<const void *>(offsetof(LayerVertex, colour)));  // NOLINT(performance-no-int-to-ptr)
    glVertexAttribPointer(
        offsetAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(LayerVertex),
        reinterpret_cast<const void *>(offsetof(LayerVertex, offset)));  // NOLINT(performance-no-int-to-ptr)
    webLayer.drawingBuilt = true;
}

void draw(GLenum mode, const VertexList &list)
{
    if (!webLayer.drawingMade)
        makeDrawing();
    if (!webLayer.drawingBuilt || list.count == 0)
        return;
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(list.count * sizeof(LayerVertex));
    if (list.count > webLayer.bufferCapacity) {
        glBufferData(GL_ARRAY_BUFFER, bytes, list.vertices, GL_DYNAMIC_DRAW);
        webLayer.bufferCapacity = list.count;
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, list.vertices);
    }
    glDrawArrays(mode, 0, static_cast<GLsizei>(list.count));
}

// Room for `more` vertices in `list`; false when the memory cannot be had, which is said, and
// the vertices are then left out, as GL leaves out what it has no memory for. Grown by hand
// rather than by a std::vector, whose length errors would bring C++ exceptions into every
// download; malloc and a copy rather than realloc, which the rest of the program does not use.
bool roomFor(VertexList &list, std::size_t more)
{
    if (list.count + more <= list.room)
        return true;
    std::size_t room = list.room == 0 ? 8 : list.room * 2;
    while (room < list.count + more)
        room *= 2;
    auto *grown = static_cast<LayerVertex *>(std::malloc(room * sizeof(LayerVertex)));
    if (grown == nullptr) {
        recordLayerError(LayerError::memoryNotHad);
        return false;
    }
    if (list.count > 0)
        std::memcpy(grown, list.vertices, list.count * sizeof(LayerVertex));
    std::free(list.vertices);
    list.vertices = grown;
    list.room = room;
    return true;
}

bool enabled(GLenum capability)
{
    return capability == GL_POINT_SMOOTH ? webLayer.smoothPoints : webLayer.smoothLines;
}

// The primitive's smoothed points or lines, as the triangles that cover them.
void drawSmoothed(SmoothedShape shape, const VertexList &recorded)
{
    VertexList &smoothed = webLayer.smoothed;
    smoothed.count = 0;
    if (!roomFor(smoothed, smoothedCornerCount(shape, recorded.count)))
        return;
    smoothed.count = smoothPrimitive(shape, recorded.vertices, recorded.count, webLayer.viewport,
                                     webLayer.lineDirection, smoothed.vertices);
    draw(GL_TRIANGLES, smoothed);
}

}  // namespace

extern "C" {

// A glBegin inside a primitive, a glEnd or a vertex outside one, are refused as GL refuses
// them: nothing is drawn for them, and the primitive under way goes on.
void exemploWebBegin(GLenum mode)
{
    if (webLayer.primitiveOpen) {
        recordLayerError(LayerError::beginInsidePrimitive);
        return;
    }
    webLayer.primitiveOpen = true;
    webLayer.primitiveMode = mode;
    webLayer.recorded.count = 0;
}

void exemploWebEnd(void)
{
    if (!webLayer.primitiveOpen) {
        recordLayerError(LayerError::endOutsidePrimitive);
        return;
    }
    webLayer.primitiveOpen = false;
    const std::optional<DrawnAs> drawn = drawnAs(webLayer.primitiveMode, webLayer.polygonMode);
    const VertexList &recorded = webLayer.recorded;
    if (!drawn || recorded.count < drawn->fewestVertices)
        return;
    if (drawn->smoothedBy != 0 && enabled(drawn->smoothedBy))
        drawSmoothed(drawn->smoothedShape, recorded);
    else
        draw(drawn->mode, recorded);
}

void exemploWebColor3fv(const GLfloat *colour)
{
    std::memcpy(webLayer.currentColour, colour, sizeof webLayer.currentColour);
}

void exemploWebVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    VertexList &recorded = webLayer.recorded;
    if (!webLayer.primitiveOpen || !roomFor(recorded, 1))
        return;
    LayerVertex &vertex = recorded.vertices[recorded.count++];
    exemploWebClipPosition(x, y, z, vertex.position);
    std::memcpy(vertex.colour, webLayer.currentColour, sizeof vertex.colour);
    vertex.offset[0] = vertex.offset[1] = 0.0f;
}

void exemploWebVertex3fv(const GLfloat *vertex)
{
    exemploWebVertex3f(vertex[0], vertex[1], vertex[2]);
}

// GL_FILL, GL_LINE and GL_POINT are the modes there are; the face is not kept (mode_table.cpp).
void exemploWebPolygonMode(GLenum /*face*/, GLenum mode)
{
    if (mode == GL_FILL || mode == GL_LINE || mode == GL_POINT)
        webLayer.polygonMode = mode;
}

// WebGL has no smooth points, lines or polygons, and refuses them with an error: the layer
// takes the requests for points and lines and draws them itself (drawSmoothed). Smoothed
// polygons change nothing on the desktop's Mesa either (llvmpipe does not smooth them).
void exemploWebEnable(GLenum capability)
{
    if (capability == GL_POINT_SMOOTH)
        webLayer.smoothPoints = true;
    else if (capability == GL_LINE_SMOOTH)
        webLayer.smoothLines = true;
    else if (capability != GL_POLYGON_SMOOTH)
        glEnable(capability);
}

// Kept as Mesa keeps it, for the smoothed primitives' corners.
void exemploWebViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    webLayer.viewport = mesaViewport(x, y, width, height);
    glViewport(x, y, width, height);
}

}  // extern "C"
