// The view follows the window: a wider or taller window shows more of the scene at the
// same 40 pixels a unit, centred, and a side of zero changes nothing.
#include <ostream>
#include <string>
#include <utility>

#include "offscreen_frame.h"
#include "render/projection.h"

struct WindowShape {
    const char *name;
    int width;
    int height;
};

void PrintTo(const WindowShape &shape, std::ostream *out)
{
    *out << shape.width << "x" << shape.height;
}

class ResizedFrame : public OffscreenFrame, public ::testing::WithParamInterface<WindowShape> {};

TEST_P(ResizedFrame, KeepsFortyPixelsAUnitAroundTheWindowCentre)
{
    openWindow(GetParam().width, GetParam().height);
    drawFrame();
    expectProbes(defaultFrameProbes());
}

INSTANTIATE_TEST_SUITE_P(WiderAndTaller, ResizedFrame,
                         ::testing::Values(WindowShape{"Wide800x400", 800, 400}, WindowShape{"Tall400x800", 400, 800}),
                         [](const ::testing::TestParamInfo<WindowShape> &tested) {
                             return std::string(tested.param.name);
                         });

using ReshapeFrame = OffscreenFrame;

// Starting from a wide window tells a kept view from one put back to the square default.
TEST_F(ReshapeFrame, ZeroWidthOrHeightKeepsTheViewportAndProjection)
{
    openWindow(800, 400);
    GLint viewportBefore[4];
    GLdouble projectionBefore[16];
    glGetIntegerv(GL_VIEWPORT, viewportBefore);
    glGetDoublev(GL_PROJECTION_MATRIX, projectionBefore);

    for (const auto &[w, h] : {std::pair{0, 400}, std::pair{800, 0}, std::pair{0, 0}})
        reshape(w, h);

    GLint viewportAfter[4];
    GLdouble projectionAfter[16];
    glGetIntegerv(GL_VIEWPORT, viewportAfter);
    glGetDoublev(GL_PROJECTION_MATRIX, projectionAfter);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(viewportAfter[i], viewportBefore[i]) << "viewport entry " << i;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(projectionAfter[i], projectionBefore[i]) << "projection entry " << i;

    drawFrame();
    expectProbes(defaultFrameProbes());
}
