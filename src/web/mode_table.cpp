// The web layer's mode table (mode_table.h). GL draws a polygon filled, as its outline or as
// its corners by the polygon mode, which WebGL does not have; the layer draws the program's
// faces, its only polygons, so the mode is taken for polygons alone, front and back alike.
#include "mode_table.h"

namespace {

// A polygon mode that a row holds in, or any.
const GLenum anyPolygonMode = 0;

struct ModeRow {
    GLenum primitive;
    GLenum polygonMode;
    DrawnAs drawn;
};

const GLenum noSmoothing = 0;
const ModeRow modeTable[] = {
    {GL_POINTS, anyPolygonMode, {GL_POINTS, GL_POINT_SMOOTH, SmoothedShape::points, 1}},
    {GL_LINES, anyPolygonMode, {GL_LINES, GL_LINE_SMOOTH, SmoothedShape::separateLines, 2}},
    {GL_LINE_STRIP, anyPolygonMode, {GL_LINE_STRIP, GL_LINE_SMOOTH, SmoothedShape::lineStrip, 2}},
    {GL_LINE_LOOP, anyPolygonMode, {GL_LINE_LOOP, GL_LINE_SMOOTH, SmoothedShape::lineLoop, 2}},
    {GL_TRIANGLES, anyPolygonMode, {GL_TRIANGLES, noSmoothing, SmoothedShape::points, 3}},
    {GL_TRIANGLE_STRIP, anyPolygonMode, {GL_TRIANGLE_STRIP, noSmoothing, SmoothedShape::points, 3}},
    {GL_TRIANGLE_FAN, anyPolygonMode, {GL_TRIANGLE_FAN, noSmoothing, SmoothedShape::points, 3}},
    // Smoothed polygons change nothing on the desktop's Mesa (llvmpipe does not smooth them).
    {GL_POLYGON, GL_FILL, {GL_TRIANGLE_FAN, noSmoothing, SmoothedShape::points, 3}},
    // The outline from the first vertex round to it again, as Mesa draws it.
    {GL_POLYGON, GL_LINE, {GL_LINE_LOOP, GL_LINE_SMOOTH, SmoothedShape::lineLoop, 3}},
    {GL_POLYGON, GL_POINT, {GL_POINTS, GL_POINT_SMOOTH, SmoothedShape::points, 3}},
};

}  // namespace

std::optional<DrawnAs> drawnAs(GLenum primitive, GLenum polygonMode)
{
    for (const ModeRow &row : modeTable) {
        if (row.primitive == primitive && (row.polygonMode == anyPolygonMode || row.polygonMode == polygonMode))
            return row.drawn;
    }
    return std::nullopt;
}
