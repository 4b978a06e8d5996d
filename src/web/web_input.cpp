// Keys and mouse buttons in the web build, read from the canvas's DOM events and handed to
// the program's handlers as freeglut on X11 hands over the same keys and buttons.
#include <emscripten.h>

#include "glut_api.h"

namespace {

void (*keyboardHandler)(unsigned char, int, int) = nullptr;
void (*specialHandler)(int, int, int) = nullptr;
void (*mouseHandler)(int, int, int, int) = nullptr;

}  // namespace

// The listeners on the page, in web_library.js.
extern "C" void exemploWebListen();

extern "C" {

EMSCRIPTEN_KEEPALIVE void exemploWebKey(int key, int x, int y)
{
    if (keyboardHandler != nullptr)
        keyboardHandler(static_cast<unsigned char>(key), x, y);
}

EMSCRIPTEN_KEEPALIVE void exemploWebSpecial(int key, int x, int y)
{
    if (specialHandler != nullptr)
        specialHandler(key, x, y);
}

EMSCRIPTEN_KEEPALIVE void exemploWebMouse(int button, int state, int x, int y)
{
    if (mouseHandler != nullptr)
        mouseHandler(button, state, x, y);
}

}  // extern "C"

static void listenOnce()
{
    static bool listening = false;
    if (!listening) {
        listening = true;
        exemploWebListen();
    }
}

extern "C" void exemploWebKeyboardFunc(void (*handler)(unsigned char, int, int))
{
    keyboardHandler = handler;
    listenOnce();
}

extern "C" void exemploWebSpecialFunc(void (*handler)(int, int, int))
{
    specialHandler = handler;
    listenOnce();
}

extern "C" void exemploWebMouseFunc(void (*handler)(int, int, int, int))
{
    mouseHandler = handler;
    listenOnce();
}
