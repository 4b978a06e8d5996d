// Every mouse button, the wheel included, is echoed on press and on release with the
// pointer's position in the window.
#include "exemplo_fixture.h"

struct Click {
    unsigned int xButton;
    int glutButton;
    int x;
    int y;
};

using MouseEcho = ExemploTest;

TEST_F(MouseEcho, EachOfTheFiveButtonsIsEchoedOnPressAndReleaseWithThePointerPosition)
{
    // X numbers the wheel 4 (up) and 5 (down); GLUT passes them on as buttons 3 and 4.
    const Click clicks[] = {
        {1, 0, 10, 20}, {2, 1, 123, 45}, {3, 2, 399, 0}, {4, 3, 0, 399}, {5, 4, 200, 200},
    };
    for (const Click &click : clicks) {
        SCOPED_TRACE("X button " + std::to_string(click.xButton));
        clickAndExpectEcho(click.xButton, click.glutButton, click.x, click.y);
    }
    expectNoFurtherOutput();
}

TEST_F(MouseEcho, TheWheelIsEchoedButLeavesTheFigureAtRest)
{
    clickAndExpectEcho(4, 3, 250, 150);
    clickAndExpectEcho(5, 4, 250, 150);
    const Capture still = waitUntilStill();
    ASSERT_FALSE(still.empty()) << "the wheel set the figure moving";
    EXPECT_EQ(std::vector<std::string>{}, failedProbes(still, defaultFrameProbes(view())));
    expectNoFurtherOutput();
}
