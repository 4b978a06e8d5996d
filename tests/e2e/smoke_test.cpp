// A quick look that the program starts, shows its window and help, and quits on ESC.
#include <X11/keysym.h>
#include <sys/wait.h>

#include "exemplo_fixture.h"

using Smoke = ExemploTest;

TEST_F(Smoke, StartsWithHelpOnceAndItsWindowThenEscapeEndsItWithStatusOne)
{
    const auto geometry = x_->geometry(window_);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(400, geometry->width);
    EXPECT_EQ(400, geometry->height);

    type(XK_Escape);
    const auto status = program_->waitForExit(eventTimeout);
    ASSERT_TRUE(status) << "the program did not end on ESC";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(1, WEXITSTATUS(*status));
    EXPECT_EQ(helpAsWritten(true), program_->standardOutput());
    EXPECT_EQ("", standardErrorOtherThanWarnings(*program_));
}
