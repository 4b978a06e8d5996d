// Read before every source of the web build (and only there): routes the program's
// fixed-function GL calls, which WebGL does not have, and the GLUT calls that Emscripten
// handles unlike freeglut, to this folder's layer. glClear, glClearColor and the depth test
// are WebGL's own and go straight to it; glViewport reaches it through the layer, which keeps it.
#pragma once

#include "glut_api.h"
#include "immediate_mode.h"
#include "matrix_stacks.h"

#ifdef __cplusplus
extern "C" {
#endif

// Keys and buttons, delivered as freeglut on X11 delivers them (web_input.cpp).
void exemploWebKeyboardFunc(void (*handler)(unsigned char key, int x, int y));
void exemploWebSpecialFunc(void (*handler)(int key, int x, int y));
void exemploWebMouseFunc(void (*handler)(int button, int state, int x, int y));

#ifdef __cplusplus
}
#endif

// Immediate mode, recorded and drawn at the end of each primitive (immediate_mode.cpp).
#define glBegin exemploWebBegin
#define glEnd exemploWebEnd
#define glColor3fv exemploWebColor3fv
#define glVertex3f exemploWebVertex3f
#define glVertex3fv exemploWebVertex3fv
#define glPolygonMode exemploWebPolygonMode
#define glEnable exemploWebEnable
#define glViewport exemploWebViewport
// The matrix stacks (matrix_stacks.cpp).
#define glMatrixMode exemploWebMatrixMode
#define glLoadIdentity exemploWebLoadIdentity
#define glPushMatrix exemploWebPushMatrix
#define glPopMatrix exemploWebPopMatrix
#define glRotatef exemploWebRotatef
#define glTranslatef exemploWebTranslatef
#define glScalef exemploWebScalef
#define glOrtho exemploWebOrtho
#define glutKeyboardFunc exemploWebKeyboardFunc
#define glutSpecialFunc exemploWebSpecialFunc
#define glutMouseFunc exemploWebMouseFunc
