// The reset: every field back to its default, whatever it held.
#include <cstring>

#include <gtest/gtest.h>

#include "scene/scene_state.h"
#include "scene_expectations.h"

TEST(ResetState, AssignsEveryFieldItsDefault)
{
    std::memset(&sceneState, 0x7F, sizeof sceneState);
    sceneState.smallCubesMoving = true;
    sceneState.rotating = true;
    sceneState.smallCubesInward = false;

    resetState();

    expectDefaultScene();
}
