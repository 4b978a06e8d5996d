// The frame: the coloured cube, the big axis triad, the three small cubes on the
// figure's own axes, and the corner triad that shows the figure's orientation.
#include "render/frame.h"

#include "glut_api.h"
#include "scene/scene_state.h"

static const float cubeVertices[8][3] = {
    {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
    {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f},
};

static const float cyan[3] = {0.0f, 1.0f, 1.0f};
static const float red[3] = {1.0f, 0.0f, 0.0f};
static const float yellow[3] = {1.0f, 1.0f, 0.0f};
static const float green[3] = {0.0f, 1.0f, 0.0f};
static const float magenta[3] = {1.0f, 0.0f, 1.0f};
static const float blue[3] = {0.0f, 0.0f, 1.0f};

static const float bigTriadLength = 4.0f;
static const float cornerTriadScale = 0.5f;
static const float cornerTriadX = -3.0f;
static const float cornerTriadY = -3.0f;
static const double smallCubeScale = 0.3;

// A face of the cube: its four corners in cubeVertices, wound counter-clockwise as seen from
// outside the cube, and its one colour.
struct CubeFace {
    int corners[4];
    const float *colour;
};

// In the order they are drawn: where two faces meet at the same depth, the first keeps the pixel.
static const CubeFace cubeFaces[] = {
    {{1, 0, 3, 2}, cyan},     // back
    {{2, 3, 7, 6}, red},      // top
    {{3, 0, 4, 7}, yellow},   // left
    {{6, 5, 1, 2}, green},    // right
    {{4, 5, 6, 7}, magenta},  // front
    {{5, 4, 0, 1}, blue},     // bottom
};

static void drawFace(const CubeFace &face)
{
    glBegin(GL_POLYGON);
    // One colour before the vertices: every face is flat.
    glColor3fv(face.colour);
    for (const int corner : face.corners)
        glVertex3fv(cubeVertices[corner]);
    glEnd();
}

static void drawCube()
{
    for (const CubeFace &face : cubeFaces)
        drawFace(face);
}

static void drawAxisLine(float x, float y, float z, const float colour[3])
{
    glBegin(GL_LINES);
    glColor3fv(colour);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(x, y, z);
    glEnd();
}

static void drawAxes()
{
    drawAxisLine(1.0f, 0.0f, 0.0f, red);
    drawAxisLine(0.0f, 1.0f, 0.0f, green);
    drawAxisLine(0.0f, 0.0f, 1.0f, blue);
}

static void applyFigureRotation()
{
    glRotatef(sceneState.rotationAngles[0], 1.0f, 0.0f, 0.0f);
    glRotatef(sceneState.rotationAngles[1], 0.0f, 1.0f, 0.0f);
    glRotatef(sceneState.rotationAngles[2], 0.0f, 0.0f, 1.0f);
}

// A small cube travels along one of the figure's axes and spins about that same axis.
static void drawSmallCube(float axisX, float axisY, float axisZ)
{
    const float offset = sceneState.smallCubeOffset;
    const float scale = static_cast<float>(sceneState.cubeSize * smallCubeScale);
    glPushMatrix();
    glTranslatef(offset * axisX, offset * axisY, offset * axisZ);
    glRotatef(sceneState.smallCubeSpin, axisX, axisY, axisZ);
    glScalef(scale, scale, scale);
    drawCube();
    glPopMatrix();
}

void display()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glPushMatrix();
    applyFigureRotation();

    glPushMatrix();
    glScalef(sceneState.cubeSize, sceneState.cubeSize, sceneState.cubeSize);
    drawCube();
    glPopMatrix();

    glPushMatrix();
    glScalef(bigTriadLength, bigTriadLength, bigTriadLength);
    drawAxes();
    glPopMatrix();

    drawSmallCube(1.0f, 0.0f, 0.0f);
    drawSmallCube(0.0f, 1.0f, 0.0f);
    drawSmallCube(0.0f, 0.0f, 1.0f);
    glPopMatrix();

    glPushMatrix();
    glTranslatef(cornerTriadX, cornerTriadY, 0.0f);
    applyFigureRotation();
    glScalef(cornerTriadScale, cornerTriadScale, cornerTriadScale);
    drawAxes();
    glPopMatrix();

    glutSwapBuffers();
}
