// The floor program: Exemplo's window, display mode, GL state, projection and 50 ms clock
// around the floor's frame, with no console, no input and no scene. The benchmark
// measures Exemplo against it.
#include "floor_scene.h"
#include "glut_api.h"
#include "render/projection.h"

int main(int argc, char **argv)
{
    glutInit(&argc, argv);
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(400, 400);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    if (glutCreateWindow("Exemplo floor") == 0)
        return 1;

    initFloorRendering();
    glutReshapeFunc(reshape);
    glutDisplayFunc(displayFloor);
    startFloorClock();
    glutMainLoop();
    return 0;
}
