// The check for an X display before GLUT's, on the systems where GLUT opens one.
#include "app/display_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if !defined(_WIN32) && !defined(__APPLE__) && !defined(__EMSCRIPTEN__)

static const char *const noDisplayMessage =
    "exemplo: no X display (DISPLAY is not set): Exemplo needs a desktop session, or a virtual X server such as Xvfb\n";

// GLUT's own option, which it reads in glutInit; its value, if missing, is GLUT's to report.
static bool hasDisplayOption(int argc, char **argv)
{
    for (int argument = 1; argument < argc; ++argument) {
        if (std::strcmp(argv[argument], "-display") == 0)
            return true;
    }
    return false;
}

void exitUnlessADisplayIsNamed(int argc, char **argv)
{
    const char *display = std::getenv("DISPLAY");
    if ((display != nullptr && *display != 0) || hasDisplayOption(argc, argv))
        return;
    // Nothing more can be done if standard error takes nothing: the status says it all.
    static_cast<void>(std::fputs(noDisplayMessage, stderr));
    std::exit(1);
}

#else

void exitUnlessADisplayIsNamed(int, char **) {}

#endif
