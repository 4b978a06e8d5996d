// Smoothed lines and points as the desktop's Mesa covers them, for a rasterizer that has neither:
// each becomes two triangles, placed and given depths as Mesa's draw module and llvmpipe place
// and shade them. Pure functions: the vertices in, the triangles' corners out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "layer_vertex.h"

// Where glViewport puts normalized device coordinates in the window, as Mesa holds it for a
// window's framebuffer: half the size and the centre, rows counted from the top, and the depth
// range from 0 to 1.
struct MesaViewport {
    GLfloat scale[3];
    GLfloat translate[3];
};

// glViewport(x, y, width, height) as Mesa holds it. Rows count from the window's top, so for a
// viewport above the window's bottom edge (y > 0) Mesa would need the window's height, which the
// layer does not keep: the program's viewport covers the window, at (0, 0).
MesaViewport mesaViewport(GLint x, GLint y, GLsizei width, GLsizei height);

// How Mesa's draw module finds a smoothed line's direction: from its angle (atan2, then its
// cosine and sine), as Mesa 22 (Debian 12) does, or by dividing the line by its length, as Mesa
// 25 (Debian 13) does. The two differ in the last bits of a corner, and so in a few pixels.
enum class LineDirection : std::uint8_t { fromAngle, fromLength };

// What the vertices of one primitive are, once smoothed: points, or lines made of them in pairs,
// as a strip or as a loop closed back to the first vertex.
enum class SmoothedShape : std::uint8_t { points, separateLines, lineStrip, lineLoop };

// The corners (three a triangle) that smoothing `count` vertices makes.
std::size_t smoothedCornerCount(SmoothedShape shape, std::size_t count);

// The triangles that cover the smoothed points or lines of `vertices`, in the order Mesa draws
// them, written to `corners` (room for smoothedCornerCount of them): positions in clip
// coordinates, snapped to llvmpipe's 256th of a pixel, with the depth llvmpipe gives those
// places; colours from the vertex each corner is moved from. Gives the number written.
std::size_t smoothPrimitive(SmoothedShape shape, const LayerVertex *vertices, std::size_t count,
                            const MesaViewport &viewport, LineDirection direction, LayerVertex *corners);
