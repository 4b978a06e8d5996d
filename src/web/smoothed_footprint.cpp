// Mesa's footprint of a smoothed line or point (smoothed_footprint.h): the corners of its
// quadrilateral worked out in Mesa's float arithmetic, then each triangle as llvmpipe sets it up.
#include "smoothed_footprint.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "layer_platform.h"

namespace {

// A corner of a smoothed primitive's quadrilateral, in the window as Mesa's draw module has it
// (pixels, from the top left corner, the depth from 0 to 1), with the vertex it is moved from and
// its offset from a point's centre.
struct Corner {
    GLfloat x;
    GLfloat y;
    GLfloat z;
    const LayerVertex *from;
    GLfloat offset[2];
};

// What one primitive's smoothing works with, and where its triangles go.
struct Footprint {
    const MesaViewport &viewport;
    LineDirection direction;
    LayerVertex *corners;
    std::size_t written;
};

// Where a vertex lands in the window, worked out as Mesa's draw module does it before its
// smoothing stages, and moved by `move` pixels as they move it.
Corner corner(const Footprint &footprint, const LayerVertex &from, const GLfloat move[2], GLfloat offsetX = 0.0f,
              GLfloat offsetY = 0.0f)
{
    const MesaViewport &viewport = footprint.viewport;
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

// llvmpipe's grid: a 256th of a pixel.
GLfloat snapped(GLfloat window)
{
    return std::nearbyint(window * 256.0f);
}

// A triangle of a smoothed primitive, as llvmpipe draws it: its corners snapped to the 256th of
// a pixel (so that another rasterizer, however fine its own grid, finds the same edges), and its
// depth the plane that llvmpipe sets up about the window's origin, evaluated at each corner's
// pixel with its fused multiply-adds. A browser then interpolates the depth between those: where
// two primitives meet at the same depth, the arithmetic's own errors decide the pixel, and the
// corners carry Mesa's (WebGL's 24-bit depth buffer still loses some that the desktop window's
// 32 bits keep: docs/web.md).
void addTriangle(Footprint &footprint, const Corner &first, const Corner &second, const Corner &c)
{
    const MesaViewport &viewport = footprint.viewport;
    // llvmpipe sets a clockwise triangle up from its second corner, then its first.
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
        LayerVertex &vertex = footprint.corners[footprint.written++];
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

// The cosine and sine of a line's direction in the window, as the Mesa being followed finds them.
struct Direction {
    GLfloat cosine;
    GLfloat sine;
};

Direction lineDirection(LineDirection how, GLfloat dx, GLfloat dy)
{
    if (how == LineDirection::fromLength) {
        const GLfloat length = std::sqrt(dx * dx + dy * dy);
        return {dx / length, dy / length};
    }
    // In double and rounded to float, as the platform's maths give them (layer_platform.h).
    const auto angle = static_cast<GLfloat>(layerArcTangent(dy, dx));
    return {static_cast<GLfloat>(layerCosine(angle)), static_cast<GLfloat>(layerSine(angle))};
}

// A line of width 1 as Mesa's draw_pipe_aaline.c draws it: a quadrilateral one pixel to each
// side of the line, reaching half a pixel past each end, its corners worked out in the same
// float arithmetic. Its coverage goes to alpha, which with blending off changes nothing: every
// pixel the quadrilateral covers gets the line's colour.
void smoothedLine(Footprint &footprint, const LayerVertex &from, const LayerVertex &to)
{
    const GLfloat still[2] = {0.0f, 0.0f};
    const Corner start = corner(footprint, from, still);
    const Corner end = corner(footprint, to, still);
    const auto [c, s] = lineDirection(footprint.direction, end.x - start.x, end.y - start.y);
    const GLfloat along = 0.5f;
    const GLfloat across = 1.0f;
    const GLfloat moves[4][2] = {
        {-along * c - across * s, -along * s + across * c},
        {-along * c - -across * s, -along * s + -across * c},
        {along * c - across * s, along * s + across * c},
        {along * c - -across * s, along * s + -across * c},
    };
    const Corner corners[4] = {corner(footprint, from, moves[0]), corner(footprint, from, moves[1]),
                               corner(footprint, to, moves[2]), corner(footprint, to, moves[3])};
    // Mesa's two triangles, sharing the diagonal from corner 1 to corner 2.
    addTriangle(footprint, corners[2], corners[1], corners[0]);
    addTriangle(footprint, corners[3], corners[1], corners[2]);
}

// A point of size 1 as Mesa's draw_pipe_aapoint.c draws it: a square of a pixel to each side of
// it, whose fragments beyond a pixel from its centre are discarded (the layer's fragment shader).
void smoothedPoint(Footprint &footprint, const LayerVertex &point)
{
    const GLfloat moves[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    Corner corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = corner(footprint, point, moves[i], moves[i][0], moves[i][1]);
    addTriangle(footprint, corners[0], corners[1], corners[2]);
    addTriangle(footprint, corners[0], corners[2], corners[3]);
}

// The lines a shape makes of `count` vertices.
std::size_t lineCount(SmoothedShape shape, std::size_t count)
{
    switch (shape) {
    case SmoothedShape::points:
        return 0;
    case SmoothedShape::separateLines:
        return count / 2;
    case SmoothedShape::lineStrip:
        return count > 1 ? count - 1 : 0;
    case SmoothedShape::lineLoop:
        return count > 1 ? count : 0;
    }
    return 0;
}

}  // namespace

// glViewport's own parameters.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
MesaViewport mesaViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    const auto w = static_cast<GLfloat>(width);
    const auto h = static_cast<GLfloat>(height);
    return {{w * 0.5f, h * -0.5f, 0.5f},
            {w * 0.5f + static_cast<GLfloat>(x), h * 0.5f + static_cast<GLfloat>(y), 0.5f}};
}

std::size_t smoothedCornerCount(SmoothedShape shape, std::size_t count)
{
    const std::size_t cornersEach = 6;
    return cornersEach * (shape == SmoothedShape::points ? count : lineCount(shape, count));
}

std::size_t smoothPrimitive(SmoothedShape shape, const LayerVertex *vertices, std::size_t count,
                            const MesaViewport &viewport, LineDirection direction, LayerVertex *corners)
{
    Footprint footprint{viewport, direction, corners, 0};
    if (shape == SmoothedShape::points) {
        for (std::size_t i = 0; i < count; ++i)
            smoothedPoint(footprint, vertices[i]);
        return footprint.written;
    }
    const std::size_t step = shape == SmoothedShape::separateLines ? 2 : 1;
    const std::size_t lines = lineCount(shape, count);
    for (std::size_t line = 0; line < lines; ++line) {
        const std::size_t first = line * step;
        // A loop's last line goes from its last vertex back to its first.
        smoothedLine(footprint, vertices[first], vertices[(first + 1) % count]);
    }
    return footprint.written;
}
