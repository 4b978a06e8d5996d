// Reading a captured window beyond its probes: the direction in which a coloured line
// leaves a point, and whether the figure has moved between two captures.
#pragma once

#include <vector>

#include "frame_probes.h"

// The angles in degrees, counter-clockwise from the window's +x as seen, at which runs of
// `colour` cross a circle of `radius` pixels around the pixel corner (x, y): one angle per
// line (or face) of that colour crossing the circle.
std::vector<double> directionsOf(const Capture &capture, double x, double y, double radius, const Rgb &colour);

// Signed difference a - b folded into (-180, 180].
double angleDifference(double a, double b);

// The colours along circles around the origin and the corner triad: equal readings in
// two captures mean the figure has not moved between them.
std::vector<Rgb> figureSignature(const Capture &capture, const ViewMap &view);
