// Start-up as a person sees it: the help on the console once, in the terminal's character
// set, its letters as themselves or as their plain letters (on Windows: on a console as its code page reads, redirected
// to our pipe in Windows-1252 whatever the locale), then the 400 by 400 window titled "Exemplo" with the scene at rest.
#include <optional>
#include <string>
#include <vector>

#include <X11/keysym.h>
#include <sys/wait.h>

#include "exemplo_fixture.h"

class Startup : public ExemploStartedByEachTest {};

class HelpAtStart : public Startup, public ::testing::WithParamInterface<ConsoleLocale> {};

// Each console's locale (tests/support/console_locales.h): UTF-8, the C locale's bytes,
// Latin-1, EUC-JP, KOI8-R and Latin-2, and locales named but not installed.
TEST_P(HelpAtStart, IsWrittenExactlyOnceInTheTerminalsCharacterSet)
{
    // A Windows program writes Windows-1252 to a pipe whatever the locale.
    const std::string help = underWine() ? helpAsWritten(false) : GetParam().help();
    startExemplo(localeSettings(GetParam()));
    ASSERT_FALSE(HasFatalFailure());
    expectHelpAtStart(help);
    ASSERT_FALSE(HasFatalFailure());
    // Nothing but the echoes of its marker keys comes while the figure settles.
    ASSERT_FALSE(waitUntilStill().empty());

    type(XK_Escape);
    ASSERT_TRUE(program_->waitForExit(eventTimeout));
    expectNoFurtherOutput();
}

INSTANTIATE_TEST_SUITE_P(Locales, HelpAtStart, ::testing::ValuesIn(consoleLocales()),
                         [](const ::testing::TestParamInfo<ConsoleLocale> &tested) { return tested.param.name; });

TEST_F(Startup, OpensA400By400WindowTitledExemploAtTheTopLeft)
{
    startExemplo({{"LC_ALL", "C.UTF-8"}});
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
    startExemplo({{"LC_ALL", "C.UTF-8"}});
    ASSERT_FALSE(HasFatalFailure());
    expectHelpAtStart(helpAsWritten(true));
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
    })) << "no window; the program wrote to stderr: "
        << program->standardError();
    EXPECT_EQ(helpAsWritten(true), program->takeOutput(helpAsWritten(true).size(), eventTimeout));
    EXPECT_TRUE(program->isRunning());
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLine,
                         ::testing::Values(CommandLineCase{"GlutDisplayOption", false, {"-display", "DISPLAY"}},
                                           CommandLineCase{"WordsOfNoMeaning", true, {"extra", "--words", "-x", ""}}),
                         [](const ::testing::TestParamInfo<CommandLineCase> &tested) { return tested.param.name; });

// A Windows console shows the help and the echoed letters right only if the program writes
// them as the console's output code page reads bytes, or as wide characters. Wine's console
// here is a terminal in a UTF-8 locale: what the program writes to it reaches the terminal as
// UTF-8, so the text must read there exactly as on a UTF-8 terminal, on each code page chosen
// with chcp; where the code page lacks a letter (850 has no €), its plain letter or a question mark.
struct CodePageCase {
    unsigned int codePage;
    const char *euro;  // the euro sign as that console shows it
};

class HelpOnAConsole : public XServerTest, public ::testing::WithParamInterface<CodePageCase> {
protected:
    void SetUp() override
    {
        if (!underWine())
            GTEST_SKIP() << "code pages are the Windows console's; on Unix the locale chooses, as tested above";
        XServerTest::SetUp();
    }

    // Starts the program from cmd on a terminal after chcp, waits for its window and expects
    // the help there.
    void startOnAConsole()
    {
        const std::vector<std::string> program = programCommand();
        // Wine joins the words into cmd's command line, quoting the path if it holds a space.
        console_ = std::make_unique<RunningProgram>(
            std::vector<std::string>{program.front(), "cmd", "/c", "chcp", std::to_string(GetParam().codePage), ">nul",
                                     "&", pathAsWindowsSeesIt(program.back())},
            std::vector<EnvironmentSetting>{{"DISPLAY", server_->displayName()}, {"LANG", "C.UTF-8"}},
            std::vector<std::string>{}, "\n", OutputTo::terminal);
        ASSERT_TRUE(waitUntil([&] {
            console_->readAvailable();
            window_ = x_->findTopLevelWindow("Exemplo");
            return window_.has_value();
        })) << "no window; the program wrote to stderr: "
            << console_->standardError();
        ASSERT_EQ(help_, terminalShows(help_));
    }

    // What the terminal shows once it shows `expected`, or after the time-out.
    std::string terminalShows(const std::string &expected)
    {
        waitUntil([&] { return terminalText(console_->standardOutput()).size() >= expected.size(); });
        return terminalText(console_->standardOutput());
    }

    void closeTheWindow()
    {
        x_->requestClose(*window_);
        EXPECT_TRUE(console_->waitForExit(eventTimeout)) << "the program did not end when its window was closed";
    }

    const std::string help_ = withoutTrailingSpaces(expectedHelp(true));
    std::unique_ptr<RunningProgram> console_;
    std::optional<WindowId> window_;
};

TEST_P(HelpOnAConsole, ReadsRightInTheConsolesCodePage)
{
    startOnAConsole();
    ASSERT_FALSE(HasFatalFailure());
    closeTheWindow();
}

// On a Portuguese keyboard: ç has a key of its own, é and ã are ´ and ~ before the letter, €
// is AltGr+e. Each echo is waited for before the next key: Wine composes a dead key, and reads
// AltGr, when the program takes the key, from the last keys X gave it.
TEST_P(HelpOnAConsole, LettersTypedBeyondAsciiReadRightInTheConsolesCodePage)
{
    x_->loadLayout("pt");
    startOnAConsole();
    ASSERT_FALSE(HasFatalFailure());
    x_->focus(*window_);
    const std::vector<std::pair<std::vector<KeySymbol>, std::string>> letters = {
        {{XK_ccedilla}, "\xC3\xA7"},
        {{XK_dead_acute, XK_e}, "\xC3\xA9"},
        {{XK_dead_tilde, XK_a}, "\xC3\xA3"},
        {{XK_EuroSign}, GetParam().euro},
    };
    std::string echoes = help_;
    for (const auto &[keys, letter] : letters) {
        for (const KeySymbol key : keys)
            x_->typeKey(key);
        echoes += "Carregou na tecla " + letter + "\n";
        ASSERT_EQ(echoes, terminalShows(echoes));
    }
    closeTheWindow();
}

INSTANTIATE_TEST_SUITE_P(CodePages, HelpOnAConsole,
                         ::testing::Values(CodePageCase{437, "\xE2\x82\xAC"}, CodePageCase{850, "?"},
                                           CodePageCase{1252, "\xE2\x82\xAC"}, CodePageCase{65001, "\xE2\x82\xAC"}),
                         [](const ::testing::TestParamInfo<CodePageCase> &tested) {
                             return "CodePage" + std::to_string(tested.param.codePage);
                         });
