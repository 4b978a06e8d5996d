// Key handlers. Each acts first, then asks for a redraw where the change must show at
// once, then echoes the key; ESC alone leaves without a word.
#include "input/keyboard.h"

#include <cstdlib>
#include <string>

#include "console/console.h"
#include "glut_api.h"
#include "scene/scene_state.h"

static const unsigned char escapeKey = 27;
static const float largestCubeSize = 2.0f;
static const double smallestCubeSize = 0.3;
static const double cubeSizeStep = 0.1;

static void growCubes()
{
    if (sceneState.cubeSize < largestCubeSize) {
        sceneState.cubeSize = static_cast<float>(sceneState.cubeSize + cubeSizeStep);
        glutPostRedisplay();
    }
}

static void shrinkCubes()
{
    if (sceneState.cubeSize > smallestCubeSize) {
        sceneState.cubeSize = static_cast<float>(sceneState.cubeSize - cubeSizeStep);
        glutPostRedisplay();
    }
}

static void resetScene()
{
    resetState();
    glutPostRedisplay();
}

// The key's byte (Latin-1 from X and the browser, Windows-1252 on Windows) reaches the console
// as the help's letters do, in its own encoding; ASCII and control characters go unchanged.
static void echoKey(unsigned char key)
{
    writeConsoleText(std::string("Carregou na tecla ") + static_cast<char>(key) + "\n");
}

static void setPolygonMode(GLenum mode)
{
    glPolygonMode(GL_FRONT_AND_BACK, mode);
    glutPostRedisplay();
}

void keyboard(unsigned char key, int /*x*/, int /*y*/)
{
    switch (key) {
    case escapeKey:
        std::exit(1);
    case '+':
        growCubes();
        break;
    case '-':
        shrinkCubes();
        break;
    case 'H':
    case 'h':
        printHelp();
        break;
    case 'I':
    case 'i':
        resetScene();
        break;
    case 'P':
    case 'p':
        // The next tick shows the change; no redraw is asked for here.
        sceneState.smallCubesMoving = !sceneState.smallCubesMoving;
        break;
    default:
        break;
    }
    echoKey(key);
}

void specialKey(int key, int /*x*/, int /*y*/)
{
    switch (key) {
    case GLUT_KEY_F1:
        resetScene();
        break;
    case GLUT_KEY_F2:
        setPolygonMode(GL_FILL);
        break;
    case GLUT_KEY_F3:
        setPolygonMode(GL_LINE);
        break;
    case GLUT_KEY_F4:
        setPolygonMode(GL_POINT);
        break;
    default:
        break;
    }
    printToConsole("Carregou na tecla especial %d\n", key);
}
