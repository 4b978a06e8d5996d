// The one place that says where the GL and GLUT declarations come from on each platform.
// On Windows, freeglut's header routes glutInit and glutCreateWindow through their
// ...WithExit forms so that GLUT ends the process with this program's C library.
#pragma once

#if defined(__APPLE__)
#include <GLUT/glut.h>
#elif __has_include(<GL/glut.h>)
#include <GL/glut.h>
#else
// freeglut installed from its own sources has no GL/glut.h, only its own header.
#include <GL/freeglut.h>
#endif
