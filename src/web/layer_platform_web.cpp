// The web layer's platform in the browser: JavaScript's Math functions, whose tables the page
// already has; WebGL's own word on a shader and the browser's developer console, through a few
// lines of JavaScript (layer_library.js) where Emscripten's general GL queries would be far larger.
#include "layer_platform.h"

#include <emscripten/em_math.h>

// WebGL's word on a shader and the browser's console (layer_library.js).
extern "C" int exemploWebObjectBuilt(int isProgram, GLuint object, char *log, int room);
extern "C" void exemploWebSayLayerError(const char *message, const char *detail);

double layerSine(double radians)
{
    return emscripten_math_sin(radians);
}

double layerCosine(double radians)
{
    return emscripten_math_cos(radians);
}

double layerArcTangent(double y, double x)
{
    return emscripten_math_atan2(y, x);
}

bool layerObjectBuilt(BuiltObject kind, GLuint object, char *log, int room)
{
    return exemploWebObjectBuilt(kind == BuiltObject::program ? 1 : 0, object, log, room) != 0;
}

void sayLayerError(const char *message, const char *detail)
{
    exemploWebSayLayerError(message, detail);
}
