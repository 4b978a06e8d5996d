// The model-view and projection stacks of the web build's GL layer, with GL's own matrices
// in float. Plain C++ over GL's types, so that the desktop's tests build it against Mesa.
#pragma once

#include <GL/gl.h>

#ifdef __cplusplus
extern "C" {
#endif

void exemploWebMatrixMode(GLenum mode);
void exemploWebLoadIdentity(void);
void exemploWebPushMatrix(void);
void exemploWebPopMatrix(void);
void exemploWebRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void exemploWebTranslatef(GLfloat x, GLfloat y, GLfloat z);
void exemploWebScalef(GLfloat x, GLfloat y, GLfloat z);
void exemploWebOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble nearVal, GLdouble farVal);

#ifdef __cplusplus
}

// Where a vertex lands: projection × model-view × (x, y, z, 1), in clip coordinates.
void exemploWebClipPosition(GLfloat x, GLfloat y, GLfloat z, GLfloat clip[4]);
// The matrix on top of the GL_MODELVIEW or the GL_PROJECTION stack, column by column as
// glGetFloatv gives it.
const GLfloat *exemploWebTopMatrix(GLenum stack);
#endif
