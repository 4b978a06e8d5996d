// exit() in the web build: the run ends for good, with the same status (the link sends every
// exit here, --wrap=exit).
//
// GLUT's timer keeps Emscripten's runtime alive through an ordinary exit, so the clock would
// tick and lines keep coming; here the keys and buttons stop reaching the program as well.
#include <emscripten.h>

// Stops the page's listeners (web_library.js).
extern "C" void exemploWebEndInput();

// The name the linker's --wrap=exit gives the program's exit.
extern "C" [[noreturn]] void
__wrap_exit(int status)  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
{
    exemploWebEndInput();
    emscripten_force_exit(status);
    __builtin_unreachable();
}

// Called by the page when the browser takes the WebGL context away: with no picture left,
// the run stops as if it had ended, and nothing more reaches the program or its clock.
extern "C" EMSCRIPTEN_KEEPALIVE void exemploWebHalt()
{
    exemploWebEndInput();
    emscripten_force_exit(0);
}
