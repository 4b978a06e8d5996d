// The frame as drawn: the cube, the two triads and the small cubes where the view puts
// them, at the defaults, with the cubes grown to their largest, and with the figure turned.
#include <ostream>
#include <string>
#include <vector>

#include "input/keyboard.h"
#include "offscreen_frame.h"
#include "scene/scene_state.h"

// The tables below name the colours alone.
using namespace colour;

using SceneFrame = OffscreenFrame;

TEST_F(SceneFrame, DefaultsShowTheFigureAtFortyPixelsAUnitAroundTheCentre)
{
    drawFrame();
    expectProbes(defaultFrameProbes());
}

TEST_F(SceneFrame, TenPlusPressesDoubleTheCubes)
{
    for (int press = 0; press < 10; ++press)
        keyboard('+', 0, 0);
    ASSERT_FLOAT_EQ(sceneState.cubeSize, 2.0000002f);

    drawFrame();
    expectProbes({
        // Two units: pixels 160..239 both ways.
        {"front face", 170, 170, pixel, {magenta}},
        {"front face, inside its left edge", 161, 170, pixel, {magenta}},
        {"left of the cube", 158, 170, pixel, {black}},
        {"front face, inside its right edge", 238, 170, pixel, {magenta}},
        {"right of the cube", 241, 170, pixel, {black}},
        {"front face, inside its top edge", 170, 161, pixel, {magenta}},
        {"above the cube", 170, 158, pixel, {black}},
        {"front face, inside its bottom edge", 170, 238, pixel, {magenta}},
        {"below the cube", 170, 241, pixel, {black}},
        // The small cubes grow with it to 0.6 units, 24 pixels, and stay at distance 4.
        {"X cube, inside its left edge", 349, 194, pixel, {magenta}},
        {"left of the X cube", 346, 194, pixel, {black}},
        {"X cube, inside its right edge", 370, 194, pixel, {magenta}},
        {"right of the X cube", 373, 194, pixel, {black}},
        {"X cube, inside its top edge", 364, 189, pixel, {magenta}},
        {"above the X cube", 364, 186, pixel, {black}},
        {"X cube, inside its bottom edge", 364, 210, pixel, {magenta}},
        {"below the X cube", 364, 213, pixel, {black}},
        {"Y cube, inside its left edge", 189, 36, pixel, {magenta}},
        {"left of the Y cube", 186, 36, pixel, {black}},
        {"Y cube, inside its right edge", 210, 36, pixel, {magenta}},
        {"right of the Y cube", 213, 36, pixel, {black}},
        {"Y cube, inside its top edge", 196, 29, pixel, {magenta}},
        {"above the Y cube", 196, 26, pixel, {black}},
        {"Y cube, inside its bottom edge", 196, 50, pixel, {magenta}},
        {"below the Y cube", 196, 53, pixel, {black}},
        // The triads keep their lengths.
        {"X axis between the cubes", 300, 200, rowPair, {red}},
        {"corner X axis", 90, 320, rowPair, {red}},
        {"past the corner X axis", 103, 320, pixel, {black}},
    });
}

// Six ticks in, the small cubes stand at 3.4 and have spun back 30 degrees about their own
// axes (spin 330): the X cube, turned about X, shows the lower two thirds of its front face
// and its blue bottom below it, and the Y cube, turned about Y, its green right side to the
// right of its front face. A turn the other way would show the top and the left side instead,
// and a turn about another axis neither.
TEST_F(SceneFrame, SixTicksInTheSmallCubesHaveSpunBackAboutTheirOwnAxes)
{
    sceneState.smallCubeOffset = 3.4f;
    sceneState.smallCubeSpin = 330.0f;

    drawFrame();
    expectProbes({
        // The X cube: columns 330..342, its front face 0.205 up to 0.055 down, its bottom to 0.205 down.
        {"X cube's front face, above the axis", 336, 194, pixel, {magenta}},
        {"X cube's bottom, below the axis", 336, 205, pixel, {blue}},
        {"above the X cube", 336, 189, pixel, {black}},
        {"below the X cube", 336, 211, pixel, {black}},
        // The Y cube: rows 58..70, its front face 0.205 left to 0.055 right, its right side to 0.205 right.
        {"Y cube's front face, left of the axis", 194, 64, pixel, {magenta}},
        {"Y cube's right side, right of the axis", 205, 64, pixel, {green}},
        {"left of the Y cube", 189, 64, pixel, {black}},
        {"right of the Y cube", 211, 64, pixel, {black}},
    });
}

// The figure turned a quarter about one axis, or about each: which face looks at the viewer,
// where the big triad and its small cubes go, and the corner triad turning alike.
struct QuarterTurn {
    const char *name;
    float angles[3];
    std::vector<Probe> probes;
};

void PrintTo(const QuarterTurn &turn, std::ostream *out)
{
    *out << turn.name;
}

class TurnedFrame : public OffscreenFrame, public ::testing::WithParamInterface<QuarterTurn> {};

TEST_P(TurnedFrame, ShowsTheFigureTurnedAndTheCornerTriadAlike)
{
    for (int axis = 0; axis < 3; ++axis)
        sceneState.rotationAngles[axis] = GetParam().angles[axis];
    drawFrame();
    expectProbes(GetParam().probes);
}

INSTANTIATE_TEST_SUITE_P(
    QuarterTurns, TurnedFrame,
    ::testing::Values(
        // A positive angle about Z turns counter-clockwise as seen: X goes up, Y goes left.
        QuarterTurn{"AboutZ",
                    {0.0f, 0.0f, 90.0f},
                    {
                        {"front face still towards the viewer", 190, 190, pixel, {magenta}},
                        {"X axis pointing up", 200, 120, columnPair, {red}},
                        {"X axis near its tip", 200, 55, columnPair, {red}},
                        {"X cube at (0, 4)", 196, 40, pixel, {magenta}},
                        {"Y axis pointing left", 120, 200, rowPair, {green}},
                        {"Y cube at (-4, 0)", 40, 196, pixel, {magenta}},
                        {"nothing left on the right, upper row", 280, 199, pixel, {black}},
                        {"nothing left on the right, lower row", 280, 200, pixel, {black}},
                        {"nothing left at (4, 0)", 360, 196, pixel, {black}},
                        {"corner X axis pointing up", 80, 310, columnPair, {red}},
                        {"corner Y axis pointing left", 70, 320, rowPair, {green}},
                        {"nothing right of the corner, upper row", 90, 319, pixel, {black}},
                        {"nothing right of the corner, lower row", 90, 320, pixel, {black}},
                    }},
        // About Y the left face comes round to the front and Z points right.
        QuarterTurn{"AboutY",
                    {0.0f, 90.0f, 0.0f},
                    {
                        {"left face towards the viewer", 190, 190, pixel, {yellow}},
                        {"left face, lower right", 212, 212, pixel, {yellow}},
                        {"Z axis pointing right", 280, 200, rowPair, {blue}},
                        {"Z cube at (4, 0), its left face towards the viewer", 363, 196, pixel, {yellow}},
                        {"Y axis still up", 200, 120, columnPair, {green}},
                        {"Y cube turned alike", 196, 40, pixel, {yellow}},
                        {"corner Z axis pointing right", 90, 320, rowPair, {blue}},
                        {"corner Y axis still up", 80, 310, columnPair, {green}},
                    }},
        // About X the top face comes to the front and Z points down; the bottom face,
        // drawn last, lies behind the top one and must stay hidden.
        QuarterTurn{"AboutX",
                    {90.0f, 0.0f, 0.0f},
                    {
                        {"top face towards the viewer", 190, 190, pixel, {red}},
                        {"top face, lower right", 212, 212, pixel, {red}},
                        {"Z axis pointing down", 200, 280, columnPair, {blue}},
                        {"Z cube at (0, -4), its top face towards the viewer", 196, 356, pixel, {red}},
                        {"X axis still right", 280, 200, rowPair, {red}},
                        {"X cube turned alike", 363, 196, pixel, {red}},
                        {"nothing left above, left column", 199, 120, pixel, {black}},
                        {"nothing left above, right column", 200, 120, pixel, {black}},
                        {"corner X axis still right", 90, 320, rowPair, {red}},
                        {"corner Z axis pointing down", 80, 330, columnPair, {blue}},
                        {"nothing above the corner, left column", 79, 310, pixel, {black}},
                        {"nothing above the corner, right column", 80, 310, pixel, {black}},
                    }},
        // A quarter about each axis, taken in the order X, Y, Z about the figure's own axes: X
        // comes towards the viewer, Y points down and Z right, and the right face is in front.
        // Taken in any other order, X or Z would point elsewhere.
        QuarterTurn{"AboutEachAxis",
                    {90.0f, 90.0f, 90.0f},
                    {
                        {"right face towards the viewer", 190, 190, pixel, {green}},
                        {"right face, lower right", 212, 212, pixel, {green}},
                        {"Z axis pointing right", 280, 200, rowPair, {blue}},
                        {"Z cube at (4, 0), its right face towards the viewer", 363, 196, pixel, {green}},
                        {"Y axis pointing down", 200, 280, columnPair, {green}},
                        {"Y cube at (0, -4), its right face towards the viewer", 196, 356, pixel, {green}},
                        {"nothing above, left column", 199, 120, pixel, {black}},
                        {"nothing above, right column", 200, 120, pixel, {black}},
                        {"nothing on the left, upper row", 120, 199, pixel, {black}},
                        {"nothing on the left, lower row", 120, 200, pixel, {black}},
                        {"corner Z axis pointing right", 90, 320, rowPair, {blue}},
                        {"corner Y axis pointing down", 80, 330, columnPair, {green}},
                    }},
        // Turned part of the way, three faces at once: the three nearer the viewer hide the
        // three behind them, some of which are drawn after them, so the depth test must.
        // Between the two turns every face is seen from outside.
        QuarterTurn{"ThirtyAboutXFortyAboutY",
                    {30.0f, 40.0f, 0.0f},
                    {
                        {"top face, tilted towards the viewer", 190, 182, pixel, {red}},
                        {"top face, right of the Y axis", 208, 184, pixel, {red}},
                        {"left face, turned towards the viewer", 185, 205, pixel, {yellow}},
                        {"front face, turned right", 215, 205, pixel, {magenta}},
                    }},
        QuarterTurn{"TwoHundredTenAboutXFortyAboutY",
                    {210.0f, 40.0f, 0.0f},
                    {
                        {"bottom face, tilted towards the viewer", 190, 182, pixel, {blue}},
                        {"bottom face, right of the Y axis", 208, 184, pixel, {blue}},
                        {"back face, turned towards the viewer", 185, 205, pixel, {cyan}},
                        {"right face, turned right", 215, 205, pixel, {green}},
                    }}),
    [](const ::testing::TestParamInfo<QuarterTurn> &tested) { return std::string(tested.param.name); });
