// Every field of the scene against its default, and every field printed.
#include "scene_expectations.h"

#include <gtest/gtest.h>

#include "scene/scene_state.h"

void expectDefaultScene()
{
    EXPECT_EQ(sceneState.timerInterval, 50);
    EXPECT_FALSE(sceneState.smallCubesMoving);
    EXPECT_FALSE(sceneState.rotating);
    EXPECT_EQ(sceneState.rotationAngles[0], 0.0f);
    EXPECT_EQ(sceneState.rotationAngles[1], 0.0f);
    EXPECT_EQ(sceneState.rotationAngles[2], 0.0f);
    EXPECT_EQ(sceneState.rotationAxis, 0);
    EXPECT_EQ(sceneState.cubeSize, 1.0f);
    EXPECT_EQ(sceneState.angleStep, 5.0f);
    EXPECT_EQ(sceneState.offsetStep, 0.1f);
    EXPECT_TRUE(sceneState.smallCubesInward);
    EXPECT_EQ(sceneState.smallCubeOffset, 4.0f);
    EXPECT_EQ(sceneState.smallCubeSpin, 0.0f);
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
