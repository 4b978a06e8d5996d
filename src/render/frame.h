// Drawing one frame of the scene from SceneState; the GLUT display handler.
#pragma once

void display();
