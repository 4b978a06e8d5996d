// The view: at least -5..5 in x and y, widened along the window's longer side so the
// scene keeps its proportions (40 pixels a unit in a 400-pixel window), depth -10..10.
#include "render/projection.h"

#include "glut_api.h"

static const double halfView = 5.0;
static const double halfDepth = 10.0;

void reshape(int w, int h)
{
    // A minimised window can report a zero side; the old view is kept rather than
    // dividing by zero.
    if (w <= 0 || h <= 0)
        return;

    glViewport(0, 0, w, h);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double width = w;
    const double height = h;
    if (w < h) {
        glOrtho(-halfView, halfView, (height * -halfView) / width, (height * halfView) / width, -halfDepth, halfDepth);
    } else {
        glOrtho((width * -halfView) / height, (width * halfView) / height, -halfView, halfView, -halfDepth, halfDepth);
    }

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
