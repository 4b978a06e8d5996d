// One-time GL set-up: the scene's defaults, a black background, smoothing and the
// depth test. The polygon mode stays GL's default (filled) until a function key changes it.
#include "app/startup.h"

#include "glut_api.h"
#include "scene/scene_state.h"

void initRendering()
{
    resetState();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POLYGON_SMOOTH);
    glEnable(GL_DEPTH_TEST);
}
