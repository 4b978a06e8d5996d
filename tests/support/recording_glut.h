// A stand-in for the few GLUT and GL calls that the handlers make, recording them in
// order, so the handlers and the tick can be checked without a window.
#pragma once

#include <string>
#include <vector>

#include "glut_api.h"

struct RecordedCalls {
    std::vector<std::string> calls;  // e.g. "glutTimerFunc(50, timerTick, 0)", in call order
    int redisplays = 0;
};

extern RecordedCalls recorded;

void forgetRecordedCalls();
