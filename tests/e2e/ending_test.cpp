// The ways the program ends: ESC, the window being closed, a signal, and no display or
// no GLX to open a window on. Whatever ends it, every line it wrote arrives whole.
#include <X11/keysym.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>

#include "exemplo_fixture.h"

using Ending = ExemploTest;

static int exitCode(const std::optional<int> &status)
{
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

// The console's last words: whole lines only, the expected echoes in order, and between
// them the small cubes' trace with no line missing (each point one step from the last).
static void expectEchoesAmongAnUnbrokenTrace(const std::string &output, const std::vector<std::string> &echoes)
{
    EXPECT_TRUE(output.empty() || output.back() == '\n') << "a line was cut short: " << output;
    std::vector<std::string> echoed;
    std::optional<TracePoint> last;
    for (const std::string &line : splitLines(output)) {
        const std::optional<TracePoint> point = tracePoint(line);
        if (!point) {
            echoed.push_back(line);
            continue;
        }
        if (last) {
            EXPECT_NEAR(0.1, std::fabs(point->offset - last->offset), 1e-3)
                << "a trace line is missing before " << line;
        }
        last = point;
    }
    EXPECT_EQ(echoes, echoed);
}

// The small X cube has left its first place, two ticks in at least: proof on screen that
// "p" was handled, without reading the console.
static bool smallCubesHaveMoved(const Capture &capture, const ViewMap &view)
{
    return isNear(capture.at(view.column(4), view.row(0.1)), colour::black);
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

TEST_F(Ending, EscapeWhileTheCubesSlideEndsAtOnceWithWholeLinesAndNoEcho)
{
    typeAndExpect(XK_p, keyEcho('p'));
    ASSERT_EQ(3u, program_->takeLines(3, eventTimeout).size()) << "the small cubes did not start";
    type(XK_Escape);
    const auto status = program_->waitForExit(eventTimeout);
    ASSERT_TRUE(status) << "the program did not end on ESC";
    EXPECT_EQ(1, exitCode(status));
    expectEchoesAmongAnUnbrokenTrace(program_->unreadOutput(), {});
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

TEST_F(Ending, ClosingTheWindowWhileTheCubesSlideDeliversEveryLine)
{
    type(XK_p);
    type(XK_x);
    ASSERT_FALSE(waitForCapture([&](const Capture &capture) { return smallCubesHaveMoved(capture, view()); }).empty())
        << "the small cubes did not start";
    if (underWine()) {
        // As above: under Wine the close would overtake a key still queued in its server.
        ASSERT_TRUE(waitUntil([&] { return program_->unreadOutput().find(keyEcho('x')) != std::string::npos; }));
    }
    x_->requestClose(window_);
    const auto status = program_->waitForExit(eventTimeout);
    ASSERT_TRUE(status) << "the program did not end when its window was closed";
    EXPECT_EQ(0, exitCode(status));
    expectEchoesAmongAnUnbrokenTrace(program_->unreadOutput(), {"Carregou na tecla p", "Carregou na tecla x"});
}

// Signals end the program by their default action, which flushes nothing: only what has
// already reached the pipe survives. Kept in a suite of their own, for platforms without
// POSIX signals to leave out.
struct SignalCase {
    const char *name;
    int signal;
};

class EndingOnASignal : public ExemploTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(EndingOnASignal, LosesNoLineWrittenBeforeIt)
{
    if (underWine())
        GTEST_SKIP() << "Windows has no Unix signals: a signal sent to Wine's process is not one the program sees";
    type(XK_x);
    type(XK_p);
    // The console is not read before the signal: the screen shows that both keys were
    // handled, so both echoes and the first trace lines have been written.
    ASSERT_FALSE(waitForCapture([&](const Capture &capture) { return smallCubesHaveMoved(capture, view()); }).empty())
        << "the small cubes did not start";
    program_->sendSignal(GetParam().signal);
    const auto status = program_->waitForExit(eventTimeout);
    ASSERT_TRUE(status) << "the program did not end on the signal";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == GetParam().signal) << "wait status " << *status;
    const std::string output = program_->unreadOutput();
    expectEchoesAmongAnUnbrokenTrace(output, {"Carregou na tecla x", "Carregou na tecla p"});
    EXPECT_NE(std::string::npos, output.find("Carregou na tecla p\n4.000000\n3.900000\n")) << output;
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingOnASignal,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGINT", SIGINT}),
                         [](const ::testing::TestParamInfo<SignalCase> &tested) { return tested.param.name; });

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

// With no display named at all (DISPLAY unset or empty, no -display option), the program says
// in one line that it needs one; any other display it cannot open, GLUT names in its message.
static const std::string noDisplayLine =
    "exemplo: no X display (DISPLAY is not set): Exemplo needs a desktop session, or a virtual X server such as Xvfb\n";

struct NoDisplayCase {
    const char *name;
    std::optional<std::string> display;  // "UNUSED" stands for a display nobody serves
    std::vector<std::string> arguments;
    bool named;  // a display is named, and GLUT tries it
};

class WithoutADisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(WithoutADisplay, FailsWithStatusOneAPlainMessageAndNoHelp)
{
    if (underWine())
        GTEST_SKIP() << "a Windows program always has its desktop; without an X display it is Wine that fails";
    std::optional<std::string> display = GetParam().display;
    std::vector<std::string> arguments = GetParam().arguments;
    const std::string unused = unusedDisplay();
    if (display == "UNUSED")
        display = unused;
    for (std::string &argument : arguments) {
        if (argument == "UNUSED")
            argument = unused;
    }
    const auto program = startProgram({{"DISPLAY", display}, {"LC_ALL", "C.UTF-8"}}, arguments);
    const auto status = program->waitForExit(eventTimeout);
    ASSERT_TRUE(status) << "the program did not end without a display";
    EXPECT_EQ(1, exitCode(status)) << "wait status " << *status;
    if (GetParam().named)
        EXPECT_NE(std::string::npos, program->standardError().find("failed to open display"))
            << program->standardError();
    else
        EXPECT_EQ(noDisplayLine, program->standardError());
    EXPECT_EQ("", program->standardOutput());
}

INSTANTIATE_TEST_SUITE_P(
    Displays, WithoutADisplay,
    ::testing::Values(NoDisplayCase{"Unset", std::nullopt, {}, false}, NoDisplayCase{"Empty", "", {}, false},
                      NoDisplayCase{"NobodyServes", "UNUSED", {}, true},
                      NoDisplayCase{"OptionNamesOneNobodyServes", std::nullopt, {"-display", "UNUSED"}, true}),
    [](const ::testing::TestParamInfo<NoDisplayCase> &tested) { return tested.param.name; });

// The server is there but offers no OpenGL: GLUT says why and ends the program before
// the window, and so before the help.
TEST(WithoutGlx, FailsWithGlutsReasonAndNoHelp)
{
    if (underWine())
        GTEST_SKIP() << "GLX is an X11 matter: on Windows, OpenGL comes with the desktop, here through Wine";
    XvfbServer server({"-extension", "GLX"});
    const auto program = startProgram({{"DISPLAY", server.displayName()}, {"LC_ALL", "C.UTF-8"}});
    const auto status = program->waitForExit(eventTimeout);
    ASSERT_TRUE(status) << "the program did not end on a display without GLX";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << "wait status " << *status;
    EXPECT_NE(std::string::npos, program->standardError().find("GLX extension not supported"))
        << program->standardError();
    EXPECT_EQ("", program->standardOutput());
}
