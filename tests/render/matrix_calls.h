// The GL matrix calls as data: those the program's frame and view really make, recorded by
// a build of their sources of its own, and replayed by the matrix table onto Mesa and onto
// the web build's stacks.
#pragma once

#include <GL/gl.h>

#include <vector>

enum class Call { matrixMode, loadIdentity, push, pop, rotate, translate, scale, ortho };

// One call and its arguments in order; a mode is kept as its GLenum's number.
struct Step {
    Call call;
    double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
};

// Every matrix call that the recording build of src/render has made, in order.
extern std::vector<Step> recordedMatrixCalls;

// What that build calls in place of GL's matrix functions (matrix_recording.h).
void recordMatrixMode(GLenum mode);
void recordLoadIdentity();
void recordPushMatrix();
void recordPopMatrix();
void recordRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void recordTranslatef(GLfloat x, GLfloat y, GLfloat z);
void recordScalef(GLfloat x, GLfloat y, GLfloat z);
void recordOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble nearVal, GLdouble farVal);
