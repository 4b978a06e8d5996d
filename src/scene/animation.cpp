// The animation tick. Sums are worked out in double and stored as float, so the
// turning points fall on the same ticks on every platform.
#include "scene/animation.h"

#include "console/console.h"
#include "glut_api.h"
#include "scene/scene_state.h"

static const float fullTurn = 360.0f;
static const float noTurn = 0.0f;
static const float outerTurningPoint = 4.0f;

static float sumAsFloat(double a, double b)
{
    return static_cast<float>(a + b);
}

static void advanceRotation()
{
    float &angle = sceneState.rotationAngles[sceneState.rotationAxis];
    angle = sumAsFloat(sceneState.angleStep, angle);
    // Exactly 360 is kept for one tick; only past it does the angle wrap.
    if (angle > fullTurn)
        angle = sumAsFloat(angle, -static_cast<double>(fullTurn));
}

static void moveSmallCubesInward()
{
    printToConsole("%f\n", static_cast<double>(sceneState.smallCubeOffset));
    sceneState.smallCubeOffset = sumAsFloat(sceneState.smallCubeOffset, -static_cast<double>(sceneState.offsetStep));
    sceneState.smallCubeSpin = sumAsFloat(sceneState.smallCubeSpin, -static_cast<double>(sceneState.angleStep));
    if (sceneState.smallCubeSpin < noTurn)
        sceneState.smallCubeSpin = sumAsFloat(sceneState.smallCubeSpin, fullTurn);
    // The size is read afresh each tick: growing the cube past the cubes turns them at once.
    if (sceneState.smallCubeOffset <= sceneState.cubeSize)
        sceneState.smallCubesInward = false;
}

static void moveSmallCubesOutward()
{
    printToConsole("###%f\n", static_cast<double>(sceneState.smallCubeOffset));
    sceneState.smallCubeOffset = sumAsFloat(sceneState.offsetStep, sceneState.smallCubeOffset);
    if (sceneState.smallCubeOffset >= outerTurningPoint)
        sceneState.smallCubesInward = true;
}

void timerTick(int /*value*/)
{
    // Re-arm first, so the clock keeps running whatever the rest of the tick does.
    glutTimerFunc(static_cast<unsigned int>(sceneState.timerInterval), timerTick, 0);

    if (sceneState.rotating)
        advanceRotation();

    if (sceneState.smallCubesMoving) {
        if (sceneState.smallCubesInward)
            moveSmallCubesInward();
        else
            moveSmallCubesOutward();
    }

    glutPostRedisplay();
}
