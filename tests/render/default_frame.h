// What the 400 x 400 window shows at the scene's defaults: 40 pixels a unit, the origin
// at (200, 200), the figure at rest, every small cube at distance 4.
#pragma once

#include <vector>

#include "offscreen_frame.h"

std::vector<Probe> defaultFrameProbes();
