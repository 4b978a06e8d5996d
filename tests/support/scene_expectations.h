// The scene as a reset leaves it, checked whole by the tests that reset it, and a state as a
// failed comparison prints it.
#pragma once

#include <ostream>

#include "scene/scene_state.h"

void expectDefaultScene();

// Each field by name, rather than the bytes GoogleTest would print.
void PrintTo(const SceneState &state, std::ostream *out);
