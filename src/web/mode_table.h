// What the web build's GL layer draws for each kind of GL primitive: the one place that says
// which WebGL mode draws it, in which polygon mode, and whether smoothing applies to it.
#pragma once

#include <cstddef>
#include <optional>

#include "smoothed_footprint.h"

struct DrawnAs {
    // WebGL's mode for the primitive's vertices as they were given.
    GLenum mode;
    // The capability that smooths it (GL_POINT_SMOOTH or GL_LINE_SMOOTH), or 0 where none does,
    // and the shape its vertices then make.
    GLenum smoothedBy;
    SmoothedShape smoothedShape;
    // Fewer vertices than this draw nothing.
    std::size_t fewestVertices;
};

// How a primitive begun with glBegin(primitive) is drawn in the polygon mode (GL_FILL, GL_LINE
// or GL_POINT); none for a primitive that WebGL cannot draw (quadrilaterals).
std::optional<DrawnAs> drawnAs(GLenum primitive, GLenum polygonMode);
