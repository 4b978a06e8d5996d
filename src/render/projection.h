// Viewport and orthographic projection; the GLUT reshape handler.
#pragma once

void reshape(int w, int h);
