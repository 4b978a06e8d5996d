// The bare GLUT page that the benchmark weighs the web build against: Exemplo's window and
// display mode, a clear and a swap each frame, a 50 ms clock that writes a line with a number each
// tick, and no
// fixed-function GL. Built by the web build alone (src/web/CMakeLists.txt), with the site's options.
#include <cstdio>

#include "glut_api.h"

static const unsigned int tickMilliseconds = 50;

static void display()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}

// One line a tick with a number in it, as the program's trace writes them.
static void tick(int count)
{
    glutTimerFunc(tickMilliseconds, tick, count + 1);
    std::printf("%f\n", count * 0.1);
    glutPostRedisplay();
}

int main(int argc, char **argv)
{
    glutInit(&argc, argv);
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(400, 400);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    if (glutCreateWindow("Exemplo") == 0)
        return 1;
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glutDisplayFunc(display);
    glutTimerFunc(tickMilliseconds, tick, 0);
    glutMainLoop();
    return 0;
}
