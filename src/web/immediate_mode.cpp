// Immediate mode and polygon mode in the web build, over Emscripten's GL emulation: each
// primitive recorded, then drawn at glEnd in a form the emulation draws.
//
// The emulation draws no GL_POLYGON, ignores glPolygonMode and misplaces a colour given once
// before the vertices; so every vertex is given its own colour, and a polygon becomes a
// triangle fan, a line loop or points by the polygon mode.
#include <GL/gl.h>

#include <vector>

namespace {

struct Vertex {
    GLfloat position[3];
    GLfloat colour[3];
};

struct Primitive {
    GLenum mode = GL_POINTS;
    GLfloat colour[3] = {1.0f, 1.0f, 1.0f};
    // Kept between primitives: no frame allocates once the first one has been drawn.
    std::vector<Vertex> vertices;
};

Primitive primitive;
GLenum polygonMode = GL_FILL;

GLenum drawnMode(GLenum mode)
{
    if (mode != GL_POLYGON)
        return mode;
    switch (polygonMode) {
    case GL_LINE:
        return GL_LINE_LOOP;
    case GL_POINT:
        return GL_POINTS;
    default:
        return GL_TRIANGLE_FAN;
    }
}

}  // namespace

extern "C" {

void exemploWebBegin(GLenum mode)
{
    primitive.mode = mode;
    primitive.vertices.clear();
}

void exemploWebEnd(void)
{
    glBegin(drawnMode(primitive.mode));
    for (const Vertex &vertex : primitive.vertices) {
        glColor3fv(vertex.colour);
        glVertex3fv(vertex.position);
    }
    glEnd();
}

void exemploWebColor3fv(const GLfloat *colour)
{
    for (int i = 0; i < 3; ++i)
        primitive.colour[i] = colour[i];
}

void exemploWebVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    const Primitive &p = primitive;
    primitive.vertices.push_back({{x, y, z}, {p.colour[0], p.colour[1], p.colour[2]}});
}

void exemploWebVertex3fv(const GLfloat *vertex)
{
    exemploWebVertex3f(vertex[0], vertex[1], vertex[2]);
}

// The emulation has no polygon mode of its own; the faces are all this program turns
// into outlines or points, and front and back alike.
void exemploWebPolygonMode(GLenum /*face*/, GLenum mode)
{
    polygonMode = mode;
}

}  // extern "C"
