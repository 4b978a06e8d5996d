// What the web build's GL layer takes from where it runs: the maths that Mesa's corners and GL's
// rotations are worked out with, whether its shaders built, and a place to say its errors. In the
// browser they are JavaScript's and WebGL's own (layer_platform_web.cpp), so that no C library
// maths and none of Emscripten's general GL queries travel with the page; built natively, for the
// render suite, they are the C library's and GL's (layer_platform_native.cpp).
#pragma once

#include <GL/gl.h>

// In double, as JavaScript's Math and the C library's double functions give them.
double layerSine(double radians);
double layerCosine(double radians);
double layerArcTangent(double y, double x);

// Whether a shader compiled, or a program linked; where not, its log, in `log` (`room` bytes).
enum class BuiltObject : unsigned char { shader, program };
bool layerObjectBuilt(BuiltObject kind, GLuint object, char *log, int room);

// One line for a developer, on the browser's console (natively, standard error): the layer's
// name, the message and its detail (a shader's log, say, or nothing).
void sayLayerError(const char *message, const char *detail);
