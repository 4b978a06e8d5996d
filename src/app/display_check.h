// Before GLUT opens its display: a plain word to someone who started the program with no X
// display at all, where GLUT's own message ("failed to open display ''") says little.
#pragma once

// On X11, when neither DISPLAY (set and not empty) nor GLUT's -display option names a
// display, writes one line on standard error and ends the program with status 1. Any other
// failure to open a display is left to GLUT and its message. Windows, macOS and the web
// always have their desktop: there it does nothing.
void exitUnlessADisplayIsNamed(int argc, char **argv);
