// The recorder behind matrix_recording.h: each call kept with its arguments, in order.
#include "matrix_calls.h"

// The one list every record call appends to, in call order; the tests clear it before a run and
// replay what it holds on Mesa and on the layer.
std::vector<Step> recordedMatrixCalls;

void recordMatrixMode(GLenum mode)
{
    // The mode goes into field a as a double, which holds any 32-bit GLenum exactly, so the
    // replay's cast back gives the same enum.
    recordedMatrixCalls.push_back({Call::matrixMode, static_cast<double>(mode)});
}

void recordLoadIdentity()
{
    recordedMatrixCalls.push_back({Call::loadIdentity});
}

void recordPushMatrix()
{
    recordedMatrixCalls.push_back({Call::push});
}

void recordPopMatrix()
{
    recordedMatrixCalls.push_back({Call::pop});
}

void recordRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    // Fields past the arguments keep Step's default of 0: a rotate fills a to d, leaving e and f
    // at 0.
    recordedMatrixCalls.push_back({Call::rotate, angle, x, y, z});
}

void recordTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    recordedMatrixCalls.push_back({Call::translate, x, y, z});
}

void recordScalef(GLfloat x, GLfloat y, GLfloat z)
{
    recordedMatrixCalls.push_back({Call::scale, x, y, z});
}

void recordOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble nearVal, GLdouble farVal)
{
    recordedMatrixCalls.push_back({Call::ortho, left, right, bottom, top, nearVal, farVal});
}
