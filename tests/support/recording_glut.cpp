// Recording definitions of glutPostRedisplay, glutTimerFunc and glPolygonMode; linked in
// place of freeglut and libGL by the handler tests.
#include "recording_glut.h"

#include "scene/animation.h"

RecordedCalls recorded;

void forgetRecordedCalls()
{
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
        return std::to_string(mode);
    }
}

void glutPostRedisplay()
{
    ++recorded.redisplays;
    recorded.calls.push_back("glutPostRedisplay()");
}

void glutTimerFunc(unsigned int time, void (*callback)(int), int value)
{
    const std::string name = callback == timerTick ? "timerTick" : "another function";
    recorded.calls.push_back("glutTimerFunc(" + std::to_string(time) + ", " + name + ", " + std::to_string(value) + ")");
}

void glPolygonMode(GLenum face, GLenum mode)
{
    const std::string faceName = face == GL_FRONT_AND_BACK ? "GL_FRONT_AND_BACK" : std::to_string(face);
    recorded.calls.push_back("glPolygonMode(" + faceName + ", " + polygonModeName(mode) + ")");
}
