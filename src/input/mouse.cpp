// The mouse handler only flips the rotation switches; the next tick turns the figure
// and redraws it, so no redraw is asked for here.
#include "input/mouse.h"

#include "console/console.h"
#include "glut_api.h"
#include "scene/scene_state.h"

static bool isAxisButton(int button)
{
    return button == GLUT_LEFT_BUTTON || button == GLUT_MIDDLE_BUTTON || button == GLUT_RIGHT_BUTTON;
}

void mouse(int button, int state, int x, int y)
{
    if (state == GLUT_DOWN && isAxisButton(button)) {
        const int axis = button;
        // A press on the turning axis stops it; on another axis it switches without a pause.
        if (sceneState.rotationAxis == axis || !sceneState.rotating)
            sceneState.rotating = !sceneState.rotating;
        sceneState.rotationAxis = axis;
    }
    printToConsole("Mouse button:%d state:%d coord:%d %d\n", button, state, x, y);
}
