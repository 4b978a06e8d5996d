// The GL state that holds for the whole run.
#pragma once

void initRendering();
