// exit() in the web build: the run ends for good, with the same status (the link sends every
// exit here, --wrap=exit).
//
// GLUT's timer keeps Emscripten's runtime alive through an ordinary exit, so the clock would
// tick and lines keep coming; here the keys and buttons stop reaching the program as well.
#include <emscripten.h>

EM_JS(void, exemploWebEndInput, (), { Module['exemploEnded'] = true; });

extern "C" [[noreturn]] void __wrap_exit(int status)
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
