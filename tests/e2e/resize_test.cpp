// A resized window keeps the scene at 40 pixels a unit, centred, widened along the
// longer side; going back to 400 by 400 gives the first view again.
#include "exemplo_fixture.h"

struct WindowSize {
    int width;
    int height;
};

class Resize : public ExemploTest, public ::testing::WithParamInterface<WindowSize> {
protected:
    void resizeTo(int width, int height)
    {
        x_->resize(window_, width, height);
        ASSERT_TRUE(waitUntil([&] {
            const auto geometry = x_->geometry(window_);
            return geometry && geometry->width == width && geometry->height == height;
        })) << "the window did not take the size "
            << width << "x" << height;
        EXPECT_EQ(std::vector<std::string>{}, waitForProbes(defaultFrameProbes(ViewMap(width, height))));
    }
};

TEST_P(Resize, KeepsFortyPixelsAUnitAroundTheWindowCentre)
{
    // Wine 8 passes a size that another X client gives its window on to the program, as a
    // window manager's would be. From Wine 10 on, with no window manager, Wine keeps the
    // window's Windows size: the program never hears of the new one (a click beyond the old
    // width does not reach it) and its frame stays as it was, so nothing of the program's is
    // left to check.
    if (underWine() && wineMajorVersion() >= 10)
        GTEST_SKIP() << "Wine " << wineMajorVersion() << " does not pass on a resize made by another X client";
    resizeTo(GetParam().width, GetParam().height);
    ASSERT_FALSE(HasFatalFailure());
    resizeTo(400, 400);
    expectNoFurtherOutput();
}

INSTANTIATE_TEST_SUITE_P(Sizes, Resize, ::testing::Values(WindowSize{800, 400}, WindowSize{400, 800}),
                         [](const ::testing::TestParamInfo<WindowSize> &tested) {
                             return std::to_string(tested.param.width) + "x" + std::to_string(tested.param.height);
                         });
