// The ways the program ends: ESC, the window being closed, and no display to open.
#include <X11/keysym.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "exemplo_fixture.h"

using Ending = ExemploTest;

static int exitCode(const std::optional<int> &status)
{
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

TEST_F(Ending, EscapeEndsWithStatusOneAndNoEcho)
{
    typeAndExpect(XK_a, keyEcho('a'));
    type(XK_Escape);
    const auto status = program_->waitForExit(eventTimeout);
    ASSERT_TRUE(status) << "the program did not end on ESC";
    EXPECT_EQ(1, exitCode(status));
    EXPECT_EQ("", program_->unreadOutput());
}

// Keys typed just before the close are not waited for: their echoes must still all arrive.
TEST_F(Ending, ClosingTheWindowEndsWithStatusZeroAndEveryLineWrittenBefore)
{
    type(XK_x);
    type(XK_y);
    type(XK_z);
    if (underWine()) {
        // Wine hands a window manager's close straight to the window, ahead of key events
        // still queued in its server (on Windows both would go through the one input queue),
        // so here the keys must have arrived first. The lines are then checked as before.
        ASSERT_TRUE(waitUntil([&] { return program_->unreadOutput().size() >= 3 * keyEcho('x').size(); }));
    }
    x_->requestClose(window_);
    const auto status = program_->waitForExit(eventTimeout);
    ASSERT_TRUE(status) << "the program did not end when its window was closed";
    EXPECT_EQ(0, exitCode(status));
    EXPECT_EQ(keyEcho('x') + keyEcho('y') + keyEcho('z'), program_->unreadOutput());
}

// A display number nobody serves: neither its socket nor its lock file exists.
static std::string unusedDisplay()
{
    for (int number = 4000;; ++number) {
        struct stat info;
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        if (stat(socket.c_str(), &info) != 0 && stat(lock.c_str(), &info) != 0)
            return ":" + std::to_string(number);
    }
}

struct NoDisplayCase {
    const char *name;
    bool displaySet;
};

class WithoutADisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(WithoutADisplay, FailsWithGlutsMessageAndNoHelp)
{
    if (underWine())
        GTEST_SKIP() << "a Windows program always has its desktop; without an X display it is Wine that fails";
    const std::optional<std::string> display =
        GetParam().displaySet ? std::optional<std::string>(unusedDisplay()) : std::nullopt;
    const auto program = startProgram({{"DISPLAY", display}, {"LC_ALL", "C.UTF-8"}});
    const auto status = program->waitForExit(eventTimeout);
    ASSERT_TRUE(status) << "the program did not end without a display";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << "wait status " << *status;
    EXPECT_NE(std::string::npos, program->standardError().find("failed to open display")) << program->standardError();
    EXPECT_EQ("", program->standardOutput());
}

INSTANTIATE_TEST_SUITE_P(Displays, WithoutADisplay,
                         ::testing::Values(NoDisplayCase{"Unset", false},
                                           NoDisplayCase{"NobodyServes", true}),
                         [](const ::testing::TestParamInfo<NoDisplayCase> &info) { return info.param.name; });
