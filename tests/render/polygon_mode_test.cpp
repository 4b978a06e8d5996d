// F2-F4 change how the cube faces are rasterised (filled, outlined, as points) and leave
// the axis lines alone; a reset of the scene does not bring the filled faces back.
#include "glut_api.h"
#include "input/keyboard.h"
#include "offscreen_frame.h"
#include "scene/scene_state.h"

// The tables below name the colours alone.
using namespace colour;

using PolygonModeFrame = OffscreenFrame;

// Each edge takes the colour of one of the faces that meet there; the depth test decides
// which, so either is accepted.
TEST_F(PolygonModeFrame, F3OutlinesTheFacesInTheirColours)
{
    specialKey(GLUT_KEY_F3, 0, 0);
    drawFrame();
    expectProbes({
        {"front face left empty", 190, 190, pixel, {black}},
        {"front face left empty, lower right", 212, 212, pixel, {black}},
        {"X cube left empty", 357, 203, pixel, {black}},
        {"Y cube left empty", 196, 37, pixel, {black}},
        {"X axis seen through the hollow cube", 210, 200, rowPair, {red}},

        {"top edge", 190, 180, rowPair, {red, magenta}},
        {"left edge", 180, 190, columnPair, {yellow, magenta}},
        {"right edge", 220, 190, columnPair, {green, magenta}},
        {"bottom edge", 190, 220, rowPair, {blue, magenta}},
        // The small Z cube, hidden in front of the big face when filled, shows as a 12-pixel square.
        {"Z cube left edge", 194, 197, columnPair, {yellow, magenta}},
        {"Z cube top edge", 197, 194, rowPair, {red, magenta}},
        {"Z cube right edge", 206, 203, columnPair, {green, magenta}},
        {"Z cube bottom edge", 203, 206, rowPair, {blue, magenta}},
        {"X cube left edge", 354, 196, columnPair, {yellow, magenta}},
        {"X cube right edge", 366, 196, columnPair, {green, magenta}},

        {"X axis as before", 280, 200, rowPair, {red}},
        {"Y axis as before", 200, 120, columnPair, {green}},
        {"corner X axis as before", 90, 320, rowPair, {red}},
    });
}

// llvmpipe draws each smooth corner point as the 2x2 pixels around the vertex, in the
// colour of one of the three faces that meet there.
TEST_F(PolygonModeFrame, F4LightsOnlyTheCubeCorners)
{
    specialKey(GLUT_KEY_F4, 0, 0);
    drawFrame();
    expectProbes({
        {"front face left empty", 190, 190, pixel, {black}},
        {"front face left empty, lower right", 212, 212, pixel, {black}},
        {"top edge left empty, upper row", 190, 179, pixel, {black}},
        {"top edge left empty, lower row", 190, 180, pixel, {black}},
        {"left edge left empty, left column", 179, 190, pixel, {black}},
        {"left edge left empty, right column", 180, 190, pixel, {black}},

        {"upper left corner", 180, 180, corner, {red, yellow, magenta}},
        {"upper right corner", 220, 180, corner, {red, green, magenta}},
        {"lower left corner", 180, 220, corner, {yellow, blue, magenta}},
        {"lower right corner", 220, 220, corner, {green, blue, magenta}},
        {"Z cube upper left corner", 194, 194, corner, {red, yellow, magenta}},
        {"Z cube lower right corner", 206, 206, corner, {green, blue, magenta}},
        {"X cube upper left corner", 354, 194, corner, {red, yellow, magenta}},
        {"X cube lower right corner", 366, 206, corner, {green, blue, magenta}},

        {"X axis as before", 280, 200, rowPair, {red}},
        {"Y axis as before", 200, 120, columnPair, {green}},
        {"corner Y axis as before", 80, 310, columnPair, {green}},
    });
}

TEST_F(PolygonModeFrame, F2FillsTheFacesAgainAfterF3OrF4)
{
    for (int key : {GLUT_KEY_F3, GLUT_KEY_F4}) {
        SCOPED_TRACE(key == GLUT_KEY_F3 ? "after F3" : "after F4");
        specialKey(key, 0, 0);
        drawFrame();
        expectProbes({{"front face left empty", 190, 190, pixel, {black}}});

        specialKey(GLUT_KEY_F2, 0, 0);
        drawFrame();
        expectProbes(defaultFrameProbes());
    }
}

TEST_F(PolygonModeFrame, ResetLeavesTheOutlines)
{
    specialKey(GLUT_KEY_F3, 0, 0);
    keyboard('+', 0, 0);
    sceneState.rotationAngles[2] = 90.0f;
    resetState();

    drawFrame();
    expectProbes({
        {"front face still empty", 190, 190, pixel, {black}},
        {"left edge back at one unit", 180, 190, columnPair, {yellow, magenta}},
        {"X axis back in place", 280, 200, rowPair, {red}},
    });
}

TEST_F(PolygonModeFrame, F1LeavesThePoints)
{
    specialKey(GLUT_KEY_F4, 0, 0);
    keyboard('+', 0, 0);
    specialKey(GLUT_KEY_F1, 0, 0);

    drawFrame();
    expectProbes({
        {"front face still empty", 190, 190, pixel, {black}},
        {"upper left corner back at one unit", 180, 180, corner, {red, yellow, magenta}},
        {"lower right corner back at one unit", 220, 220, corner, {green, blue, magenta}},
    });
}
