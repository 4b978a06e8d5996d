// Immediate mode over WebGL 1 in the web build: each primitive between glBegin and glEnd is
// recorded, its vertices taken through the matrix stacks (matrix_stacks.cpp) as they come,
// then drawn at glEnd through one shader program and one vertex buffer, both made once.
//
// A polygon becomes a triangle fan, a line loop or points by the polygon mode, which WebGL
// does not have; each vertex carries the colour current when it was given, as in GL. Smoothed
// lines and points are drawn as the desktop's Mesa draws them: each a quadrilateral of two
// triangles, which WebGL rasterizes alike (see smoothedLine and smoothedPoint).
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <emscripten/em_math.h>

#include "matrix_stacks.h"

namespace {

// Positions arrive in clip coordinates (exemploWebClipPosition), so the shaders take no
// matrices and nothing is loaded between primitives. A point's square carries its corners'
// offsets from its centre, in pixels: a fragment further than one pixel from the centre is
// discarded, as Mesa's smoothed points discard it; every other vertex has none.
const char *const vertexShaderSource = R"(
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

const char *const fragmentShaderSource = R"(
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

struct Vertex {
    GLfloat position[4];
    GLfloat colour[3];
    GLfloat offset[2];
};

// Vertices kept from one primitive to the next; see roomFor.
struct Vertices {
    Vertex *vertices = nullptr;
    std::size_t count = 0;
    std::size_t room = 0;
};

// What glBegin started: its mode and its vertices.
struct Primitive {
    bool open = false;
    GLenum mode = GL_POINTS;
    Vertices recorded;
};

// The program and its buffer, made at the first primitive, when GLUT's window (the WebGL
// context) exists; the buffer's size in vertices grows only for a primitive larger than any before.
struct Drawing {
    bool made = false;
    std::size_t capacity = 0;
};

// Where glViewport puts normalized device coordinates in the window, as Mesa's draw module
// holds it for a window's framebuffer: half the size and the centre, rows counted from the top,
// and the depth range from 0 to 1 (the program's is GL's default).
struct Viewport {
    GLfloat scale[3] = {0.0f, 0.0f, 0.5f};
    GLfloat translate[3] = {0.0f, 0.0f, 0.5f};
};

Primitive primitive;
// The quadrilaterals of a smoothed primitive, two triangles each.
Vertices quadrilaterals;
GLfloat currentColour[3] = {1.0f, 1.0f, 1.0f};
GLenum polygonMode = GL_FILL;
bool smoothPoints = false;
bool smoothLines = false;
Viewport viewport;
Drawing drawing;

GLuint compiledShader(GLenum type, const char *source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// The shaders are not asked whether they built: where they do not, WebGL itself says so in
// the browser's console at the first draw, and nothing is drawn.
void makeDrawing()
{
    const GLuint program = glCreateProgram();
    glAttachShader(program, compiledShader(GL_VERTEX_SHADER, vertexShaderSource));
    glAttachShader(program, compiledShader(GL_FRAGMENT_SHADER, fragmentShaderSource));
    glBindAttribLocation(program, positionAttribute, "position");
    glBindAttribLocation(program, colourAttribute, "colour");
    glBindAttribLocation(program, offsetAttribute, "offset");
    glLinkProgram(program);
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
        positionAttribute, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
        reinterpret_cast<const void *>(offsetof(Vertex, position)));  // NOLINT(performance-no-int-to-ptr)
    glVertexAttribPointer(
        colourAttribute, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
        reinterpret_cast<const void *>(offsetof(Vertex, colour)));  // NOLINT(performance-no-int-to-ptr)
    glVertexAttribPointer(
        offsetAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
        reinterpret_cast<const void *>(offsetof(Vertex, offset)));  // NOLINT(performance-no-int-to-ptr)
    drawing.made = true;
}

// The WebGL mode that draws a primitive, or none for one that draws nothing: a polygon of
// The WebGL mode that draws a primitive, or none for one that draws nothing: a polygon of
// fewer than three vertices, or a mode that WebGL does not have (quadrilaterals).
std::optional<GLenum> drawnMode(const Primitive &recorded)
{
    switch (recorded.mode) {
    case GL_POLYGON:
        if (recorded.recorded.count < 3)
            return std::nullopt;
        return polygonMode == GL_LINE ? GL_LINE_LOOP : polygonMode == GL_POINT ? GL_POINTS : GL_TRIANGLE_FAN;
    case GL_POINTS:
    case GL_LINES:
    case GL_LINE_LOOP:
    case GL_LINE_STRIP:
    case GL_TRIANGLES:
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
        return recorded.mode;
    default:
        return std::nullopt;
    }
}

void draw(GLenum mode, const Vertices &list)
{
    if (!drawing.made)
        makeDrawing();
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(list.count * sizeof(Vertex));
    if (list.count > drawing.capacity) {
        glBufferData(GL_ARRAY_BUFFER, bytes, list.vertices, GL_DYNAMIC_DRAW);
        drawing.capacity = list.count;
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, list.vertices);
    }
    glDrawArrays(mode, 0, static_cast<GLsizei>(list.count));
}

// Room for `more` vertices in `list`, kept from one primitive to the next so that no frame
// allocates once the first has been drawn; false when the memory cannot be had, and the
// vertices are then left out, as GL leaves out what it has no memory for (GL_OUT_OF_MEMORY).
// Grown by hand rather than by a std::vector, whose length errors would bring C++ exceptions
// into every download.
bool roomFor(Vertices &list, std::size_t more)
{
    if (list.count + more <= list.room)
        return true;
    std::size_t room = list.room == 0 ? 8 : list.room * 2;
    while (room < list.count + more)
        room *= 2;
    // malloc and a copy rather than realloc, which the rest of the program does not use.
    Vertex *grown = static_cast<Vertex *>(std::malloc(room * sizeof(Vertex)));
    if (grown == nullptr)
        return false;
    if (list.count > 0)
        std::memcpy(grown, list.vertices, list.count * sizeof(Vertex));
    std::free(list.vertices);
    list.vertices = grown;
    list.room = room;
    return true;
}

// A corner of a smoothed primitive's quadrilateral, in the window as Mesa's draw module has it
// (pixels, from the top left corner, the depth from 0 to 1), with the vertex it is moved from and
// its offset from a point's centre.
struct Corner {
    GLfloat x;
    GLfloat y;
    GLfloat z;
    const Vertex *from;
    GLfloat offset[2];
};

// Where a vertex lands in the window, worked out as Mesa's draw module does it before its
// smoothing stages, and moved by `move` pixels as they move it.
Corner corner(const Vertex &from, const GLfloat move[2], GLfloat offsetX = 0.0f, GLfloat offsetY = 0.0f)
{
    const GLfloat w = 1.0f / from.position[3];
    GLfloat window[3];
    for (int i = 0; i < 3; ++i)
        window[i] = from.position[i] * w * viewport.scale[i] + viewport.translate[i];
    return {window[0] + move[0], window[1] + move[1], window[2], &from, {offsetX, offsetY}};
}

// a × b + c rounded once, as a fused multiply-add gives it: the product of two floats is exact
// in double, and the sum rounded to double and then to float differs from one rounding only
// when it falls exactly half-way between two floats.
GLfloat fusedMultiplyAdd(GLfloat a, GLfloat b, GLfloat c)
{
    return static_cast<GLfloat>(static_cast<double>(a) * b + c);
}

// A triangle of a smoothed primitive, as llvmpipe draws it: its corners snapped to the 256th of
// a pixel (so that the browser's rasterizer, however fine its own grid, finds the same edges),
// and its depth the plane that llvmpipe sets up about the window's origin, evaluated at each
// corner's pixel with its fused multiply-adds. A browser then interpolates the depth between
// those: where two primitives meet at the same depth, the arithmetic's own errors decide the
// pixel, and the corners carry Mesa's (WebGL's 24-bit depth buffer still loses some that the
// desktop window's 32 bits keep: docs/web.md).
void addTriangle(const Corner &first, const Corner &second, const Corner &c)
{
    if (!roomFor(quadrilaterals, 3))
        return;
    // llvmpipe sets a clockwise triangle up from its second corner, then its first.
    const auto snapped = [](GLfloat window) { return std::nearbyint(window * 256.0f); };
    const double clockwise = (snapped(first.x) - snapped(second.x)) * double(snapped(c.y) - snapped(first.y)) -
                             (snapped(c.x) - snapped(first.x)) * double(snapped(first.y) - snapped(second.y));
    const Corner &a = clockwise < 0 ? second : first;
    const Corner &b = clockwise < 0 ? first : second;
    const GLfloat dx01 = a.x - b.x;
    const GLfloat dy01 = a.y - b.y;
    const GLfloat dx20 = c.x - a.x;
    const GLfloat dy20 = c.y - a.y;
    const GLfloat area = 1.0f / (dx01 * dy20 - dy01 * dx20);
    const GLfloat dz01 = a.z - b.z;
    const GLfloat dz20 = c.z - a.z;
    const GLfloat dzdx = dz01 * (dy20 * area) - dz20 * (dy01 * area);
    const GLfloat dzdy = dz20 * (dx01 * area) - dz01 * (dx20 * area);
    const GLfloat atOrigin = a.z - (dzdx * (a.x - 0.5f) + dzdy * (a.y - 0.5f));
    for (const Corner *made : {&first, &second, &c}) {
        Vertex &vertex = quadrilaterals.vertices[quadrilaterals.count++];
        const GLfloat window[2] = {made->x, made->y};
        for (int i = 0; i < 2; ++i)
            vertex.position[i] = (snapped(window[i]) / 256.0f - viewport.translate[i]) / viewport.scale[i];
        const GLfloat depth = fusedMultiplyAdd(dzdy, made->y - 0.5f, fusedMultiplyAdd(dzdx, made->x - 0.5f, atOrigin));
        vertex.position[2] = (depth - viewport.translate[2]) / viewport.scale[2];
        vertex.position[3] = 1.0f;
        std::memcpy(vertex.colour, made->from->colour, sizeof vertex.colour);
        std::memcpy(vertex.offset, made->offset, sizeof vertex.offset);
    }
}

// A line of width 1 as Mesa's draw_pipe_aaline.c draws it: a quadrilateral one pixel to each
// side of the line, reaching half a pixel past each end, its corners worked out in the same
// float arithmetic. Its coverage goes to alpha, which with blending off changes nothing: every
// pixel the quadrilateral covers gets the line's colour.
void smoothedLine(const Vertex &from, const Vertex &to)
{
    const GLfloat still[2] = {0.0f, 0.0f};
    const Corner start = corner(from, still);
    const Corner end = corner(to, still);
    // JavaScript's own functions, in double and rounded to float: the C library's would bring
    // their tables into every download.
    const auto angle = static_cast<GLfloat>(emscripten_math_atan2(end.y - start.y, end.x - start.x));
    const auto c = static_cast<GLfloat>(emscripten_math_cos(angle));
    const auto s = static_cast<GLfloat>(emscripten_math_sin(angle));
    const GLfloat along = 0.5f;
    const GLfloat across = 1.0f;
    const GLfloat moves[4][2] = {
        {-along * c - across * s, -along * s + across * c},
        {-along * c - -across * s, -along * s + -across * c},
        {along * c - across * s, along * s + across * c},
        {along * c - -across * s, along * s + -across * c},
    };
    const Corner corners[4] = {corner(from, moves[0]), corner(from, moves[1]), corner(to, moves[2]),
                               corner(to, moves[3])};
    // Mesa's two triangles, sharing the diagonal from corner 1 to corner 2.
    addTriangle(corners[2], corners[1], corners[0]);
    addTriangle(corners[3], corners[1], corners[2]);
}

// A point of size 1 as Mesa's draw_pipe_aapoint.c draws it: a square of a pixel to each side of
// it, whose fragments beyond a pixel from its centre are discarded (the fragment shader).
void smoothedPoint(const Vertex &point)
{
    const GLfloat moves[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    Corner corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = corner(point, moves[i], moves[i][0], moves[i][1]);
    addTriangle(corners[0], corners[1], corners[2]);
    addTriangle(corners[0], corners[2], corners[3]);
}

// The smoothed lines or points of a primitive drawn in `mode`, in the order Mesa draws them: a
// polygon's outline from its first vertex round to it again, as a line loop.
void drawSmoothed(GLenum mode, const Vertices &list)
{
    quadrilaterals.count = 0;
    const Vertex *v = list.vertices;
    if (mode == GL_POINTS) {
        for (std::size_t i = 0; i < list.count; ++i)
            smoothedPoint(v[i]);
    } else if (mode == GL_LINES) {
        for (std::size_t i = 0; i + 1 < list.count; i += 2)
            smoothedLine(v[i], v[i + 1]);
    } else {
        for (std::size_t i = 0; i + 1 < list.count; ++i)
            smoothedLine(v[i], v[i + 1]);
        if (mode == GL_LINE_LOOP && list.count > 1)
            smoothedLine(v[list.count - 1], v[0]);
    }
    draw(GL_TRIANGLES, quadrilaterals);
}

}  // namespace

extern "C" {

// A glBegin inside a primitive, a glEnd or a vertex outside one, are refused as GL refuses
// them: nothing is drawn for them, and the primitive under way goes on.
void exemploWebBegin(GLenum mode)
{
    if (primitive.open)
        return;
    primitive.open = true;
    primitive.mode = mode;
    primitive.recorded.count = 0;
}

void exemploWebEnd(void)
{
    if (!primitive.open)
        return;
    primitive.open = false;
    const std::optional<GLenum> mode = drawnMode(primitive);
    if (!mode || primitive.recorded.count == 0)
        return;
    const bool lines = *mode == GL_LINES || *mode == GL_LINE_LOOP || *mode == GL_LINE_STRIP;
    if ((*mode == GL_POINTS && smoothPoints) || (lines && smoothLines))
        drawSmoothed(*mode, primitive.recorded);
    else
        draw(*mode, primitive.recorded);
}

void exemploWebColor3fv(const GLfloat *colour)
{
    for (int i = 0; i < 3; ++i)
        currentColour[i] = colour[i];
}

void exemploWebVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    Vertices &recorded = primitive.recorded;
    if (!primitive.open || !roomFor(recorded, 1))
        return;
    Vertex &vertex = recorded.vertices[recorded.count++];
    exemploWebClipPosition(x, y, z, vertex.position);
    for (int i = 0; i < 3; ++i)
        vertex.colour[i] = currentColour[i];
    vertex.offset[0] = vertex.offset[1] = 0.0f;
}

void exemploWebVertex3fv(const GLfloat *vertex)
{
    exemploWebVertex3f(vertex[0], vertex[1], vertex[2]);
}

// The program's faces are all it draws as polygons, seen from the front or the back alike,
// so one mode serves both; GL_FILL, GL_LINE and GL_POINT are the modes there are.
void exemploWebPolygonMode(GLenum /*face*/, GLenum mode)
{
    if (mode == GL_FILL || mode == GL_LINE || mode == GL_POINT)
        polygonMode = mode;
}

// WebGL has no smooth points, lines or polygons, and refuses them with an error: the layer
// takes the requests for points and lines and draws them itself (drawSmoothed). Smoothed
// polygons change nothing on the desktop's Mesa either (llvmpipe does not smooth them).
void exemploWebEnable(GLenum capability)
{
    if (capability == GL_POINT_SMOOTH)
        smoothPoints = true;
    else if (capability == GL_LINE_SMOOTH)
        smoothLines = true;
    else if (capability != GL_POLYGON_SMOOTH)
        glEnable(capability);
}

// Kept as Mesa keeps it, for the smoothed primitives' corners: the program's viewport covers
// the window, whose rows Mesa counts from the top.
void exemploWebViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    viewport.scale[0] = static_cast<GLfloat>(width) * 0.5f;
    viewport.scale[1] = static_cast<GLfloat>(height) * -0.5f;
    viewport.translate[0] = static_cast<GLfloat>(width) * 0.5f + static_cast<GLfloat>(x);
    viewport.translate[1] = static_cast<GLfloat>(height) * 0.5f + static_cast<GLfloat>(y);
    glViewport(x, y, width, height);
}

}  // extern "C"
