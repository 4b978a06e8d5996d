// Read before the frame's and the view's sources in the matrix table's recording build (and
// only there): their matrix calls go to the recorder, as the web build's header sends the
// same calls to its layer, while everything else they call reaches Mesa.
#pragma once

#include "glut_api.h"
#include "matrix_calls.h"

#define glMatrixMode recordMatrixMode
#define glLoadIdentity recordLoadIdentity
#define glPushMatrix recordPushMatrix
#define glPopMatrix recordPopMatrix
#define glRotatef recordRotatef
#define glTranslatef recordTranslatef
#define glScalef recordScalef
#define glOrtho recordOrtho
