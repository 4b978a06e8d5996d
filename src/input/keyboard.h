// Keyboard and function-key handlers: size, reset, help, small-cube switch,
// polygon mode and quit, each key echoed on the console.
#pragma once

void keyboard(unsigned char key, int x, int y);
void specialKey(int key, int x, int y);
