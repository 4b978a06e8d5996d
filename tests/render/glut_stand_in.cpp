// The GLUT calls the handlers make, for frames drawn off-screen: there is no window to
// swap or redraw, so a swap only finishes the drawing and the other two do nothing.
#include "glut_api.h"

void glutSwapBuffers()
{
    glFinish();
}

void glutPostRedisplay() {}

void glutTimerFunc(unsigned int /*time*/, void (* /*callback*/)(int), int /*value*/) {}
