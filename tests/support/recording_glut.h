// A stand-in for the few GLUT and GL calls that the handlers and the reshape handler make,
// recording them in order, so they can be checked without a window.
#pragma once

#include <string>
#include <vector>

#include "glut_api.h"

// The six bounds of one glOrtho call, kept as numbers so that a check need not parse them.
struct OrthoVolume {
    double left;
    double right;
    double bottom;
    double top;
    double nearZ;
    double farZ;
};

struct RecordedCalls {
    std::vector<std::string> calls;  // e.g. "glutTimerFunc(50, timerTick, 0)", in call order
    int redisplays = 0;
    std::vector<OrthoVolume> orthoVolumes;  // every glOrtho, in call order
};

extern RecordedCalls recorded;

void forgetRecordedCalls();
