// The vertex the web build's GL layer records and draws, in the layout of its one vertex buffer.
#pragma once

#include <GL/gl.h>

// Where the vertex lands, in clip coordinates; the colour current when it was given; and, for a
// corner of a smoothed point's square, its offset from the point's centre in pixels (zero for
// every other vertex), whose fragments beyond one pixel the layer's fragment shader discards.
struct LayerVertex {
    GLfloat position[4];
    GLfloat colour[3];
    GLfloat offset[2];
};
