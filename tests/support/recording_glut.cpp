// Recording definitions of glutPostRedisplay, glutTimerFunc, glPolygonMode and the
// viewport and matrix calls of a reshape; linked in place of freeglut and libGL by the
// handler tests.
#include "recording_glut.h"

#include <sstream>

#include "scene/animation.h"

// Shared by every recording definition below and kept between calls until forgetRecordedCalls
// clears it; a test reads it after calling a handler.
RecordedCalls recorded;

void forgetRecordedCalls()
{
    // Resets all three members at once, so a test that calls this first sees only the calls its
    // own handler made.
    recorded = RecordedCalls{};
}

static std::string polygonModeName(GLenum mode)
{
    switch (mode) {
    case GL_FILL:
        return "GL_FILL";
    case GL_LINE:
        return "GL_LINE";
    case GL_POINT:
        return "GL_POINT";
    default:
        // Any other mode is printed as its number, so an unexpected one still shows up in a failed
        // comparison.
        return std::to_string(mode);
    }
}

void glutPostRedisplay()
{
    // Counted as well as listed, so a test can check the number of redisplays without scanning the
    // strings.
    ++recorded.redisplays;
    recorded.calls.push_back("glutPostRedisplay()");
}

void glutTimerFunc(unsigned int time, void (*callback)(int), int value)
{
    // Only timerTick is named; any other callback reads "another function", which tells a test
    // whether the handler scheduled timerTick or something else.
    const std::string name = callback == timerTick ? "timerTick" : "another function";
    recorded.calls.push_back("glutTimerFunc(" + std::to_string(time) + ", " + name + ", " + std::to_string(value) +
                             ")");
}

void glPolygonMode(GLenum face, GLenum mode)
{
    const std::string faceName = face == GL_FRONT_AND_BACK ? "GL_FRONT_AND_BACK" : std::to_string(face);
    recorded.calls.push_back("glPolygonMode(" + faceName + ", " + polygonModeName(mode) + ")");
}

static std::string matrixModeName(GLenum mode)
{
    switch (mode) {
    case GL_PROJECTION:
        return "GL_PROJECTION";
    case GL_MODELVIEW:
        return "GL_MODELVIEW";
    default:
        return std::to_string(mode);
    }
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    recorded.calls.push_back("glViewport(" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                             std::to_string(width) + ", " + std::to_string(height) + ")");
}

void glMatrixMode(GLenum mode)
{
    recorded.calls.push_back("glMatrixMode(" + matrixModeName(mode) + ")");
}

void glLoadIdentity()
{
    recorded.calls.push_back("glLoadIdentity()");
}

void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble nearZ, GLdouble farZ)
{
    // Enough digits to read back as the same double; whole numbers stay as they are ("-5").
    std::ostringstream text;
    text.precision(17);
    text << "glOrtho(" << left << ", " << right << ", " << bottom << ", " << top << ", " << nearZ << ", " << farZ
         << ")";
    recorded.calls.push_back(text.str());
    // Kept beside the text so that a check can compare the bounds as numbers.
    recorded.orthoVolumes.push_back(OrthoVolume{left, right, bottom, top, nearZ, farZ});
}
