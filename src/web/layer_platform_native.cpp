// The web layer's platform when it is built natively, for the render suite: the C library's
// maths, GL's own queries and standard error.
#define GL_GLEXT_PROTOTYPES
#include "layer_platform.h"

#include <cmath>
#include <cstdio>

double layerSine(double radians)
{
    return std::sin(radians);
}

double layerCosine(double radians)
{
    return std::cos(radians);
}

double layerArcTangent(double y, double x)
{
    return std::atan2(y, x);
}

bool layerObjectBuilt(BuiltObject kind, GLuint object, char *log, int room)
{
    const bool program = kind == BuiltObject::program;
    GLint built = GL_FALSE;
    if (program)
        glGetProgramiv(object, GL_LINK_STATUS, &built);
    else
        glGetShaderiv(object, GL_COMPILE_STATUS, &built);
    if (built == GL_TRUE)
        return true;
    if (program)
        glGetProgramInfoLog(object, room, nullptr, log);
    else
        glGetShaderInfoLog(object, room, nullptr, log);
    return false;
}

void sayLayerError(const char *message, const char *detail)
{
    // Standard error closed loses the line; the layer goes on as before.
    static_cast<void>(std::fprintf(stderr, "Exemplo's GL layer: %s. %s\n", message, detail));
}
