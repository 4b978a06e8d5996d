// Exemplo: a coloured cube, its axes and three small cubes sliding along them, turned
// with the mouse and changed with the keys. The entry point opens the window, wires
// every handler and hands over to GLUT's loop.
#include <cstdlib>

#include "app/display_check.h"
#include "app/startup.h"
#include "console/console.h"
#include "glut_api.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "render/frame.h"
#include "render/projection.h"
#include "scene/animation.h"
#include "scene/scene_state.h"

static void registerHandlers()
{
    glutReshapeFunc(reshape);
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutSpecialFunc(specialKey);
    glutMouseFunc(mouse);
}

int main(int argc, char **argv)
{
    openClosedStandardStreams();
    configureConsole();
    exitUnlessADisplayIsNamed(argc, argv);

    glutInit(&argc, argv);
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(400, 400);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    if (glutCreateWindow("Exemplo") == 0)
        std::exit(1);

    initRendering();
    printHelp();
    registerHandlers();
    glutTimerFunc(static_cast<unsigned int>(sceneState.timerInterval), timerTick, 0);
    glutMainLoop();
    return 0;
}
