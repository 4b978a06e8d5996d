// Immediate mode and the GL state around it in the web build's GL layer (immediate_mode.cpp):
// GL's own calls under the layer's names. Plain C++ over GL's types, so that the render suite
// builds the layer natively and holds it against Mesa.
#pragma once

#include <GL/gl.h>

#ifdef __cplusplus
extern "C" {
#endif

void exemploWebBegin(GLenum mode);
void exemploWebEnd(void);
void exemploWebColor3fv(const GLfloat *colour);
void exemploWebVertex3f(GLfloat x, GLfloat y, GLfloat z);
void exemploWebVertex3fv(const GLfloat *vertex);
void exemploWebPolygonMode(GLenum face, GLenum mode);
void exemploWebEnable(GLenum capability);
void exemploWebViewport(GLint x, GLint y, GLsizei width, GLsizei height);

#ifdef __cplusplus
}
#endif
