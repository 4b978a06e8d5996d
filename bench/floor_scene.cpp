// The floor's GL state, frame and clock. Both the floor program and the frame benchmark
// draw this, so the two measure the same floor.
#include "floor_scene.h"

#include "glut_api.h"

static const unsigned int tickInterval = 50;

void initFloorRendering()
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POLYGON_SMOOTH);
    glEnable(GL_DEPTH_TEST);
}

void displayFloor()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // A filled triangle and a line are drawn so that the GL driver builds its drawing code,
    // as it must for Exemplo; a floor that only cleared would not.
    glBegin(GL_TRIANGLES);
    glColor3f(1.0f, 1.0f, 1.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glVertex3f(0.0f, 1.0f, 0.0f);
    glEnd();

    glBegin(GL_LINES);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex3f(-2.0f, -2.0f, 0.0f);
    glVertex3f(2.0f, -2.0f, 0.0f);
    glEnd();

    glutSwapBuffers();
}

static void floorTick(int /*value*/)
{
    glutTimerFunc(tickInterval, floorTick, 0);
    glutPostRedisplay();
}

void startFloorClock()
{
    glutTimerFunc(tickInterval, floorTick, 0);
}
