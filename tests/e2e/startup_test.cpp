// Start-up as a person sees it: the help on the console once, in the terminal's character
// set (on Windows: on a console as its code page reads, redirected to our pipe in
// Windows-1252 whatever the locale), then the 400 by 400 window titled "Exemplo" with the
// scene at rest.
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include <X11/keysym.h>
#include <sys/wait.h>

#include "exemplo_fixture.h"

// The program is started by each test itself, with the environment the test chooses.
class Startup : public ExemploTest {
protected:
    void SetUp() override { XServerTest::SetUp(); }
};

struct LocaleCase {
    const char *name;
    EnvironmentSetting setting;
    bool utf8;
};

class HelpAtStart : public Startup, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(HelpAtStart, IsWrittenExactlyOnceInTheTerminalsCharacterSet)
{
    startExemplo(GetParam().setting);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(waitUntilStill().empty());

    EXPECT_EQ(helpAsWritten(GetParam().utf8), program_->standardOutput());
    type(XK_Escape);
    ASSERT_TRUE(program_->waitForExit(eventTimeout));
    EXPECT_EQ(helpAsWritten(GetParam().utf8), program_->standardOutput());
}

INSTANTIATE_TEST_SUITE_P(Locales, HelpAtStart,
                         ::testing::Values(LocaleCase{"AllUtf8", {"LC_ALL", "C.UTF-8"}, true},
                                           LocaleCase{"CharacterSetUtf8", {"LC_CTYPE", "C.UTF-8"}, true},
                                           LocaleCase{"LangUtf8", {"LANG", "C.UTF-8"}, true},
                                           LocaleCase{"AllC", {"LC_ALL", "C"}, false},
                                           LocaleCase{"NoLocaleSet", {"LC_ALL", std::nullopt}, false}),
                         [](const ::testing::TestParamInfo<LocaleCase> &info) { return info.param.name; });

TEST_F(Startup, OpensA400By400WindowTitledExemploAtTheTopLeft)
{
    startExemplo({"LC_ALL", "C.UTF-8"});
    ASSERT_FALSE(HasFatalFailure());
    const auto geometry = x_->geometry(window_);
    ASSERT_TRUE(geometry);
    if (underWine()) {
        // On Windows (0, 0) is where the window's frame starts; the drawing area, which is
        // what X shows us, sits inside it: past the left border and below the title bar.
        EXPECT_GT(geometry->x, 0);
        EXPECT_LT(geometry->x, 16);
        EXPECT_GT(geometry->y, geometry->x);
        EXPECT_LT(geometry->y, 64);
    } else {
        EXPECT_EQ(0, geometry->x);
        EXPECT_EQ(0, geometry->y);
    }
    EXPECT_EQ(400, geometry->width);
    EXPECT_EQ(400, geometry->height);
}

TEST_F(Startup, FirstFrameShowsTheSceneAtItsDefaultsAndAtRest)
{
    startExemplo({"LC_ALL", "C.UTF-8"});
    ASSERT_FALSE(HasFatalFailure());
    const Capture still = waitUntilStill();
    ASSERT_FALSE(still.empty()) << "the figure moves although nothing was pressed";
    EXPECT_EQ(std::vector<std::string>{}, failedProbes(still, defaultFrameProbes(view())));
}

// The command line goes to GLUT untouched: its own options act, anything else is ignored.
struct CommandLineCase {
    const char *name;
    bool displayInEnvironment;
    std::vector<std::string> arguments;  // "DISPLAY" stands for the test server's name
};

class CommandLine : public XServerTest, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLine, OpensTheWindowAndWritesTheHelpOnce)
{
    if (underWine() && !GetParam().displayInEnvironment)
        GTEST_SKIP() << "-display is GLUT's X11 option; a Windows program has no display to choose";
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string &argument : arguments) {
        if (argument == "DISPLAY")
            argument = server_->displayName();
    }
    std::optional<std::string> display;
    if (GetParam().displayInEnvironment)
        display = server_->displayName();
    const auto program = startProgram({{"DISPLAY", display}, {"LC_ALL", "C.UTF-8"}}, arguments);

    EXPECT_TRUE(waitUntil([&] {
        program->readAvailable();
        return x_->findTopLevelWindow("Exemplo").has_value();
    })) << "no window; the program wrote to stderr: " << program->standardError();
    EXPECT_EQ(helpAsWritten(true), program->takeOutput(helpAsWritten(true).size(), eventTimeout));
    EXPECT_TRUE(program->isRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    ::testing::Values(CommandLineCase{"GlutDisplayOption", false, {"-display", "DISPLAY"}},
                      CommandLineCase{"WordsOfNoMeaning", true, {"extra", "--words", "-x", ""}}),
    [](const ::testing::TestParamInfo<CommandLineCase> &info) { return info.param.name; });

// Text as a terminal shows it: without spaces at the ends of lines, which it draws as blank
// cells like the rest of the line and so does not send.
static std::string withoutTrailingSpaces(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            while (!out.empty() && out.back() == ' ')
                out.pop_back();
        }
        out += c;
    }
    return out;
}

// What a terminal shows of what was written to it: without control sequences (escape, '[',
// parameters, a final letter) and carriage returns.
static std::string terminalText(const std::string &written)
{
    std::string text;
    for (std::size_t at = 0; at < written.size(); ++at) {
        if (written[at] == '\r')
            continue;
        if (written[at] == '\x1b' && at + 1 < written.size() && written[at + 1] == '[') {
            at += 2;
            while (at < written.size() && !std::isalpha(static_cast<unsigned char>(written[at])))
                ++at;
            continue;
        }
        text += written[at];
    }
    return withoutTrailingSpaces(text);
}

// A Windows console shows the help right only if the program writes it as the console's
// output code page reads bytes, or as wide characters. Wine's console here is a terminal
// in a UTF-8 locale: what the program writes to it reaches the terminal as UTF-8, so the
// help must read there exactly as on a UTF-8 terminal, on each code page chosen with chcp.
class HelpOnAConsole : public XServerTest, public ::testing::WithParamInterface<unsigned int> {};

TEST_P(HelpOnAConsole, ReadsRightInTheConsolesCodePage)
{
    if (!underWine())
        GTEST_SKIP() << "code pages are the Windows console's; on Unix the locale chooses, as tested above";
    const std::vector<std::string> program = programCommand();
    // Wine joins the words into cmd's command line, quoting the path if it holds a space.
    RunningProgram console({program.front(), "cmd", "/c", "chcp", std::to_string(GetParam()), ">nul", "&",
                            pathAsWindowsSeesIt(program.back())},
                           {{"DISPLAY", server_->displayName()}, {"LANG", "C.UTF-8"}}, {}, "\n", OutputTo::terminal);

    std::optional<WindowId> window;
    ASSERT_TRUE(waitUntil([&] {
        console.readAvailable();
        window = x_->findTopLevelWindow("Exemplo");
        return window.has_value();
    })) << "no window; the program wrote to stderr: " << console.standardError();
    const std::string help = withoutTrailingSpaces(expectedHelp(true));
    waitUntil([&] { return terminalText(console.standardOutput()).size() >= help.size(); });
    EXPECT_EQ(help, terminalText(console.standardOutput()));

    x_->requestClose(*window);
    EXPECT_TRUE(console.waitForExit(eventTimeout)) << "the program did not end when its window was closed";
}

INSTANTIATE_TEST_SUITE_P(CodePages, HelpOnAConsole,
                         ::testing::Values(437u, 850u, 1252u, 65001u),
                         [](const ::testing::TestParamInfo<unsigned int> &info) {
                             return "CodePage" + std::to_string(info.param);
                         });
