// The scene against its defaults, and every field printed.
#include "scene_expectations.h"

#include <gtest/gtest.h>

#include "scene/scene_state.h"

void expectDefaultScene()
{
    // Compared whole: a field added to the state and not named here is zero, so its default
    // must be named, and a reset that forgets it shows.
    const SceneState defaults{.timerInterval = 50,
                              .smallCubesMoving = false,
                              .rotating = false,
                              .rotationAngles = {0.0f, 0.0f, 0.0f},
                              .rotationAxis = 0,
                              .cubeSize = 1.0f,
                              .angleStep = 5.0f,
                              .offsetStep = 0.1f,
                              .smallCubesInward = true,
                              .smallCubeOffset = 4.0f,
                              .smallCubeSpin = 0.0f};
    EXPECT_EQ(sceneState, defaults);
}

void PrintTo(const SceneState &state, std::ostream *out)
{
    *out << "{timerInterval " << state.timerInterval << ", smallCubesMoving " << state.smallCubesMoving << ", rotating "
         << state.rotating << ", rotationAngles " << state.rotationAngles[0] << " " << state.rotationAngles[1] << " "
         << state.rotationAngles[2] << ", rotationAxis " << state.rotationAxis << ", cubeSize " << state.cubeSize
         << ", angleStep " << state.angleStep << ", offsetStep " << state.offsetStep << ", smallCubesInward "
         << state.smallCubesInward << ", smallCubeOffset " << state.smallCubeOffset << ", smallCubeSpin "
         << state.smallCubeSpin << "}";
}
