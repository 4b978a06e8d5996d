// The one SceneState of the process and its reset to the defaults.
#include "scene/scene_state.h"

SceneState sceneState;

void resetState()
{
    sceneState.timerInterval = 50;
    sceneState.smallCubesMoving = false;
    sceneState.rotating = false;
    sceneState.rotationAngles[0] = 0.0f;
    sceneState.rotationAngles[1] = 0.0f;
    sceneState.rotationAngles[2] = 0.0f;
    sceneState.rotationAxis = 0;
    sceneState.cubeSize = 1.0f;
    sceneState.angleStep = 5.0f;
    sceneState.offsetStep = 0.1f;
    sceneState.smallCubesInward = true;
    sceneState.smallCubeOffset = 4.0f;
    sceneState.smallCubeSpin = 0.0f;
}
