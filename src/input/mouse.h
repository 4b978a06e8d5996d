// Mouse handler: the left, middle and right buttons start, stop and switch the
// figure's rotation about X, Y and Z; every button event is echoed.
#pragma once

void mouse(int button, int state, int x, int y);
