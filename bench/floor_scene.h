// The floor: the least a GLUT program with Exemplo's window pays for each frame. Its GL
// state and projection are Exemplo's; its frame is one filled triangle and one line.
#pragma once

// Black background, smooth points, lines and polygons, and the depth test, as Exemplo sets them.
void initFloorRendering();

// Clears colour and depth, draws a white triangle over the window's centre and a red line
// below it, and swaps; the centre pixel is how a watcher knows the first frame is on screen.
void displayFloor();

// Arms the 50 ms clock; each tick re-arms it and asks for a redraw, as Exemplo's clock does.
void startFloorClock();
