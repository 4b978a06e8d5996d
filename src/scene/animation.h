// The animation clock: one tick every timerInterval milliseconds turns the figure
// and moves the small cubes, then asks for a redraw.
#pragma once

void timerTick(int value);
