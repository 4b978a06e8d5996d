// Immediate mode over WebGL 1 in the web build: each primitive between glBegin and glEnd is
// recorded, its vertices taken through the matrix stacks (matrix_stacks.cpp) as they come,
// then drawn at glEnd through one shader program and one vertex buffer, both made once.
//
// A polygon becomes a triangle fan, a line loop or points by the polygon mode, which WebGL
// does not have; each vertex carries the colour current when it was given, as in GL.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "matrix_stacks.h"

namespace {

// Positions arrive in clip coordinates (exemploWebClipPosition), so the shaders take no
// matrices and nothing is loaded between primitives. Points are one pixel wide, as lines
// are: see exemploWebEnable.
const char *const vertexShaderSource = R"(
attribute vec4 position;
attribute vec3 colour;
varying vec3 vertexColour;
void main() {
    gl_Position = position;
    gl_PointSize = 1.0;
    vertexColour = colour;
}
)";

const char *const fragmentShaderSource = R"(
precision mediump float;
varying vec3 vertexColour;
void main() {
    gl_FragColor = vec4(vertexColour, 1.0);
}
)";

enum Attribute : std::uint8_t { positionAttribute = 0, colourAttribute = 1 };

struct Vertex {
    GLfloat position[4];
    GLfloat colour[3];
};

// What glBegin started: its mode and its vertices. Their room is kept from one primitive to
// the next, so that no frame allocates once the first has been drawn; it is grown by hand
// rather than by a std::vector, whose length errors would bring C++ exceptions into every download.
struct Primitive {
    bool open = false;
    GLenum mode = GL_POINTS;
    Vertex *vertices = nullptr;
    std::size_t count = 0;
    std::size_t room = 0;
};

// The program and its buffer, made at the first primitive, when GLUT's window (the WebGL
// context) exists; the buffer's size in vertices grows only for a primitive larger than any before.
struct Drawing {
    bool made = false;
    std::size_t capacity = 0;
};

Primitive primitive;
GLfloat currentColour[3] = {1.0f, 1.0f, 1.0f};
GLenum polygonMode = GL_FILL;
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
    glLinkProgram(program);
    glUseProgram(program);

    // Nothing else in the program binds a buffer or a program, so these stay as set here.
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(positionAttribute);
    glEnableVertexAttribArray(colourAttribute);
    // GL takes an offset into the bound buffer in the place of a pointer.
    glVertexAttribPointer(
        positionAttribute, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
        reinterpret_cast<const void *>(offsetof(Vertex, position)));  // NOLINT(performance-no-int-to-ptr)
    glVertexAttribPointer(
        colourAttribute, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
        reinterpret_cast<const void *>(offsetof(Vertex, colour)));  // NOLINT(performance-no-int-to-ptr)
    drawing.made = true;
}

// The WebGL mode that draws a primitive, or none for one that draws nothing: a polygon of
// fewer than three vertices, or a mode that WebGL does not have (quadrilaterals).
std::optional<GLenum> drawnMode(const Primitive &recorded)
{
    switch (recorded.mode) {
    case GL_POLYGON:
        if (recorded.count < 3)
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

void draw(GLenum mode, const Vertex *vertices, std::size_t count)
{
    if (!drawing.made)
        makeDrawing();
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(count * sizeof(Vertex));
    if (count > drawing.capacity) {
        glBufferData(GL_ARRAY_BUFFER, bytes, vertices, GL_DYNAMIC_DRAW);
        drawing.capacity = count;
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices);
    }
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));
}

// Room for one more vertex; false when the memory for it cannot be had, and the vertex is
// then left out, as GL leaves out what it has no memory for (GL_OUT_OF_MEMORY).
bool roomForAVertex()
{
    if (primitive.count < primitive.room)
        return true;
    // malloc and a copy rather than realloc, which the rest of the program does not use.
    const std::size_t room = primitive.room == 0 ? 8 : primitive.room * 2;
    Vertex *grown = static_cast<Vertex *>(std::malloc(room * sizeof(Vertex)));
    if (grown == nullptr)
        return false;
    if (primitive.count > 0)
        std::memcpy(grown, primitive.vertices, primitive.count * sizeof(Vertex));
    std::free(primitive.vertices);
    primitive.vertices = grown;
    primitive.room = room;
    return true;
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
    primitive.count = 0;
}

void exemploWebEnd(void)
{
    if (!primitive.open)
        return;
    primitive.open = false;
    const std::optional<GLenum> mode = drawnMode(primitive);
    if (mode && primitive.count > 0)
        draw(*mode, primitive.vertices, primitive.count);
}

void exemploWebColor3fv(const GLfloat *colour)
{
    for (int i = 0; i < 3; ++i)
        currentColour[i] = colour[i];
}

void exemploWebVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    if (!primitive.open || !roomForAVertex())
        return;
    Vertex &vertex = primitive.vertices[primitive.count++];
    exemploWebClipPosition(x, y, z, vertex.position);
    for (int i = 0; i < 3; ++i)
        vertex.colour[i] = currentColour[i];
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

// WebGL has no smooth points, lines or polygons: a point or line is one pixel wide and
// aliased, whatever is asked (line widths other than 1 and multisampling are the browser's
// to grant, and a round point needs a size above one pixel). So those three requests are
// taken and change nothing, rather than reach WebGL, which refuses them with an error.
void exemploWebEnable(GLenum capability)
{
    if (capability == GL_POINT_SMOOTH || capability == GL_LINE_SMOOTH || capability == GL_POLYGON_SMOOTH)
        return;
    glEnable(capability);
}

}  // extern "C"
