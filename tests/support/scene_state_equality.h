// Two scene states compared field by field, for the tests that check what an event left
// alone; the padding between the fields holds nothing worth comparing.
#pragma once

#include "scene/scene_state.h"

// A field added to the state changes its size: it must be compared below too.
static_assert(sizeof(SceneState) == 48, "SceneState has changed: compare its new fields in operator==");

inline bool operator==(const SceneState &a, const SceneState &b)
{
    return a.timerInterval == b.timerInterval && a.smallCubesMoving == b.smallCubesMoving && a.rotating == b.rotating &&
           a.rotationAngles[0] == b.rotationAngles[0] && a.rotationAngles[1] == b.rotationAngles[1] &&
           a.rotationAngles[2] == b.rotationAngles[2] && a.rotationAxis == b.rotationAxis && a.cubeSize == b.cubeSize &&
           a.angleStep == b.angleStep && a.offsetStep == b.offsetStep && a.smallCubesInward == b.smallCubesInward &&
           a.smallCubeOffset == b.smallCubeOffset && a.smallCubeSpin == b.smallCubeSpin;
}

inline bool operator!=(const SceneState &a, const SceneState &b)
{
    return !(a == b);
}
