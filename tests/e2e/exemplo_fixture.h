// The fixtures every end-to-end test starts from: a private X server, and Exemplo running
// in it with its window shown, plus the steps a person takes at that window and what the
// program is then expected to write and show.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture.h"
#include "case_tables.h"
#include "child_process.h"
#include "console_locales.h"
#include "controls_table.h"
#include "expected_help.h"
#include "x_display.h"

// The program under test comes from the environment, so that one suite runs against
// several builds: EXEMPLO_PROGRAM is its path (by default the native build), EXEMPLO_LAUNCHER
// a command that runs it (such as wine; none by default), and EXEMPLO_PLATFORM is "windows"
// for a Windows build.
std::vector<std::string> programCommand();
// True for the Windows program, which runs here under Wine. Tests of what Windows does not
// have (Unix signals, X11 display options) skip themselves with GTEST_SKIP() on it.
bool underWine();
// The major version of the Wine that runs it (wine --version), 0 when not under Wine.
int wineMajorVersion();

// A console program on Windows writes in text mode: every line feed reaches the console,
// a pipe or a file as CR LF.
std::string lineEnd();

// The help as the program writes it to the tests' pipe. On Unix it follows the terminal's
// character set; on Windows a pipe always gets the Windows-1252 bytes, whatever the locale.
std::string helpAsWritten(bool utf8Terminal);

// A Unix path as Wine shows it to a Windows program: on drive Z:, with backslashes.
std::string pathAsWindowsSeesIt(std::string path);

// Starts the program under test with these environment settings and arguments, and without
// the standard streams `closedStreams`.
std::unique_ptr<RunningProgram> startProgram(const std::vector<EnvironmentSetting> &settings,
                                             const std::vector<std::string> &arguments = {},
                                             const std::vector<int> &closedStreams = {});

// What the program wrote on standard error, less freeglut's one harmless warning under Wine
// (it cannot ask Wine's display driver for the screen's size), which is dropped only in its
// exact words.
std::string standardErrorOtherThanWarnings(RunningProgram &program);

// Text as a terminal shows it: without spaces at the ends of lines, which it draws as blank
// cells like the rest of the line and so does not send.
std::string withoutTrailingSpaces(const std::string &text);
// What a terminal shows of what was written to it: without control sequences (escape, '[',
// parameters, a final letter), window titles and carriage returns.
std::string terminalText(const std::string &written);

// The echo of a key's byte as the tests' usual console shows it: a byte beyond ASCII (a
// Latin-1 letter) in UTF-8, or under Wine, whose console here is a pipe, in Windows-1252.
std::string keyEcho(char key);
std::string specialKeyEcho(int glutCode);
std::string mouseEcho(int glutButton, int state, int x, int y);

// The event that a key typed on the US layout hands the program, as the controls' table
// (docs/controls.md) names events: so that a suite can say which of the controls it sent.
ControlEvent controlEventOf(KeySymbol keysym);

// The complete lines of a text, without their line ends (LF, or the CR LF of a Windows
// program); a last line without one is left out.
std::vector<std::string> splitLines(const std::string &text);

// A line of the small cubes' trace: "3.900000" on the way in, "###0.900002" on the way out.
struct TracePoint {
    double offset;
    bool outward;
};

// The point a trace line gives, or std::nullopt for any other line.
std::optional<TracePoint> tracePoint(const std::string &line);

// The environment that starts the program in that console's locale.
std::vector<EnvironmentSetting> localeSettings(const ConsoleLocale &locale);

// GLUT reports the modifier keys themselves as special keys.
inline constexpr int glutShiftLeft = 112;
inline constexpr int glutControlLeft = 114;

// A private Xvfb and a connection to it, with the US keyboard layout until a test loads
// another (x_->loadLayout). No program yet.
class XServerTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Exemplo on this server, in the locale that `localeSettings` give, without the standard
    // streams `closedStreams`.
    std::unique_ptr<RunningProgram> launchExemplo(const std::vector<EnvironmentSetting> &localeSettings,
                                                  const std::vector<int> &closedStreams = {});

    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<XDisplay> x_;
};

// Exemplo started in a UTF-8 locale, its help read, its default frame on screen and its
// window holding the keyboard.
class ExemploTest : public XServerTest {
protected:
    void SetUp() override;
    // A failed test leaves the window's last frame beside it, named after the test, as
    // a PPM image in the working directory.
    void TearDown() override;

    // Starts the program and waits for its window and the first frame; the help text is
    // left unread on the console.
    void startExemplo(const std::vector<EnvironmentSetting> &localeSettings,
                      const std::vector<int> &closedStreams = {});

    void type(KeySymbol keysym, const std::vector<KeySymbol> &modifiers = {});
    // Types the key and expects exactly `output` as the program's next console bytes.
    void typeAndExpect(KeySymbol keysym, const std::string &output, const std::vector<KeySymbol> &modifiers = {});
    void click(unsigned int xButton, int x, int y);
    // Clicks and expects the press and release echo lines for GLUT's button number.
    void clickAndExpectEcho(unsigned int xButton, int glutButton, int x, int y);
    void expectOutput(const std::string &output);
    // The help as the program's first output.
    void expectHelpAtStart(const std::string &help);
    // Nothing more on the console than what the test has read: a marker key of the tests' own
    // is typed, and its echo must be the next thing written. Once the program has ended,
    // nothing more may be left unread.
    void expectNoFurtherOutput();

    Capture capture();
    ViewMap view();
    // The first capture that satisfies `condition`, or an empty one on time-out.
    Capture waitForCapture(const std::function<bool(const Capture &)> &condition);
    // Waits for every probe to hold; returns the failures of the last capture if they never do.
    std::vector<std::string> waitForProbes(const std::vector<Probe> &probes);
    // Waits until the figure has stayed the same for several ticks, and still does after the
    // program has answered marker keys, so that a program that stalled does not pass for one
    // at rest; returns that frame, or an empty capture if it keeps moving. Whatever else the
    // program writes meanwhile stays unread for the test; the markers' echoes are taken out.
    Capture waitUntilStill();

    std::unique_ptr<RunningProgram> program_;
    WindowId window_ = 0;

private:
    // Types the tests' marker key and expects its echo as the next output, and nothing before it.
    bool typeMarkerAndExpectOnlyItsEcho();
    // Types the marker key and takes its echo out of the console, what came before it left unread.
    bool typeMarkerAndWaitForItsEcho();
    // The first frame that stays the same for several ticks, or an empty capture on time-out.
    Capture waitForUnchangedFrame(Milliseconds timeout);
};

// The same, but each test starts the program itself (`startExemplo`), with the environment
// and the streams it chooses.
class ExemploStartedByEachTest : public ExemploTest {
protected:
    void SetUp() override { XServerTest::SetUp(); }

    // Loads that keyboard layout, then starts the program as ExemploTest does, in a UTF-8
    // locale, its help read.
    void startOnLayout(const std::string &layout, const std::string &variant = "");
};
