// Starting Exemplo in its own X server and the common steps and expectations of the
// end-to-end tests.
#include "exemplo_fixture.h"

#include "case_tables.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

static const char *const windowTitle = "Exemplo";

// Eight ticks of the program's 50 ms clock.
static const Milliseconds stillnessSpan{400};

// The tests' own key, typed to learn when the program has handled everything sent before it:
// Insert, which every keyboard layout has in the same place and which the program only
// echoes, as GLUT's special key 108.
static const KeySymbol markerKey = XK_Insert;
static const int glutInsert = 108;

static std::string environmentValue(const char *name)
{
    const char *value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::vector<std::string> programCommand()
{
    std::vector<std::string> command;
    const std::string launcher = environmentValue("EXEMPLO_LAUNCHER");
    if (!launcher.empty())
        command.push_back(launcher);
    const std::string program = environmentValue("EXEMPLO_PROGRAM");
    command.push_back(program.empty() ? EXEMPLO_PATH : program);
    return command;
}

bool underWine()
{
    return environmentValue("EXEMPLO_PLATFORM") == "windows";
}

int wineMajorVersion()
{
    static const int version = [] {
        if (!underWine())
            return 0;
        const std::string command = "'" + environmentValue("EXEMPLO_LAUNCHER") + "' --version 2>/dev/null";
        FILE *pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return 0;
        int major = 0;
        // "wine-10.0 (Debian 10.0~repack-6)"
        if (std::fscanf(pipe, "wine-%d", &major) != 1)
            major = 0;
        pclose(pipe);
        return major;
    }();
    return version;
}

std::string lineEnd()
{
    return underWine() ? "\r\n" : "\n";
}

static std::string withLineEnds(const std::string &text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? lineEnd() : std::string(1, c);
    return out;
}

std::string helpAsWritten(bool utf8Terminal)
{
    return withLineEnds(expectedHelp(utf8Terminal && !underWine()));
}

std::unique_ptr<RunningProgram> startProgram(const std::vector<EnvironmentSetting> &settings,
                                             const std::vector<std::string> &arguments,
                                             const std::vector<int> &closedStreams)
{
    return std::make_unique<RunningProgram>(programCommand(), settings, arguments, lineEnd(), OutputTo::pipe,
                                            closedStreams);
}

std::string pathAsWindowsSeesIt(std::string path)
{
    for (char &c : path) {
        if (c == '/')
            c = '\\';
    }
    return "Z:" + path;
}

std::string standardErrorOtherThanWarnings(RunningProgram &program)
{
    std::string text = program.standardError();
    if (!underWine())
        return text;
    const std::string warning = "freeglut (" + pathAsWindowsSeesIt(programCommand().back()) +
                                "): fgPlatformInitialize: CreateDC failed, Screen size info may be incorrect" +
                                lineEnd() + "This is quite likely caused by a bad '-display' parameter" + lineEnd();
    const std::size_t at = text.find(warning);
    return at == std::string::npos ? text : text.erase(at, warning.size());
}

// Text as a terminal shows it: without spaces at the ends of lines, which it draws as blank
// cells like the rest of the line and so does not send.
std::string withoutTrailingSpaces(const std::string &text)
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
std::string terminalText(const std::string &written)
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
        // A window title (escape, ']', text, BEL), which the terminal shows in its title bar.
        if (written[at] == '\x1b' && at + 1 < written.size() && written[at + 1] == ']') {
            at = std::min(written.find('\a', at), written.size());
            continue;
        }
        text += written[at];
    }
    return withoutTrailingSpaces(text);
}

std::string keyEcho(char key)
{
    const auto byte = static_cast<unsigned char>(key);
    std::string letter(1, key);
    if (byte >= 0x80 && !underWine())
        letter = {static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
    return "Carregou na tecla " + letter + lineEnd();
}

std::string specialKeyEcho(int glutCode)
{
    return "Carregou na tecla especial " + std::to_string(glutCode) + lineEnd();
}

ControlEvent controlEventOf(KeySymbol keysym)
{
    if (keysym >= XK_F1 && keysym <= XK_F12)
        return {ControlEvent::Kind::special, static_cast<int>(keysym - XK_F1) + 1};
    if (keysym >= XK_Left && keysym <= XK_Down)
        return {ControlEvent::Kind::special, 100 + static_cast<int>(keysym - XK_Left)};
    switch (keysym) {
    case XK_Escape:
        return {ControlEvent::Kind::key, 27};
    case XK_Tab:
        return {ControlEvent::Kind::key, 9};
    case XK_Return:
        return {ControlEvent::Kind::key, 13};
    case XK_BackSpace:
        return {ControlEvent::Kind::key, 8};
    default:
        // A Latin-1 keysym is its character's byte; any other is none of the table's.
        return {ControlEvent::Kind::key, keysym <= 0xff ? static_cast<int>(keysym) : -1};
    }
}

std::string mouseEcho(int glutButton, int state, int x, int y)
{
    char line[96];
    std::snprintf(line, sizeof line, "Mouse button:%d state:%d coord:%d %d", glutButton, state, x, y);
    return line + lineEnd();
}

std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const bool crlf = end > start && text[end - 1] == '\r';
        lines.push_back(text.substr(start, end - start - (crlf ? 1 : 0)));
    }
    return lines;
}

std::optional<TracePoint> tracePoint(const std::string &line)
{
    const bool outward = line.rfind("###", 0) == 0;
    const std::string number = outward ? line.substr(3) : line;
    double offset = 0;
    char rest = 0;
    if (std::sscanf(number.c_str(), "%lf%c", &offset, &rest) != 1)
        return std::nullopt;
    return TracePoint{offset, outward};
}

std::vector<EnvironmentSetting> localeSettings(const ConsoleLocale &locale)
{
    std::vector<EnvironmentSetting> settings = {{locale.variable, std::nullopt}};
    if (locale.value != nullptr)
        settings.front().value = locale.value;
    if (locale.generated)
        settings.push_back({"LOCPATH", EXEMPLO_TEST_LOCALES});
    return settings;
}

// ---- X server only ----

// Whether a Wine desktop (explorer.exe) of the prefix still runs: a process not yet ended (a
// zombie has) whose command is explorer.exe and whose environment names the prefix.
static bool wineDesktopRunsIn(const std::string &prefix)
{
    const auto read = [](const std::filesystem::path &file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    std::error_code ignored;
    for (const auto &entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::string stat = read(entry.path() / "stat");
        const std::size_t state = stat.rfind(") ");
        if (state == std::string::npos || stat.compare(state + 2, 1, "Z") == 0)
            continue;
        if (read(entry.path() / "cmdline").find("explorer.exe") == std::string::npos)
            continue;
        if (read(entry.path() / "environ").find(std::string("WINEPREFIX=") + prefix + '\0') != std::string::npos)
            return true;
    }
    return false;
}

void XServerTest::SetUp()
{
    // Wine's desktop of the test before, tied to that test's X server, ends a moment after it; a
    // program started meanwhile can meet the desktop on its way out and fail to make its window
    // (freeglut's "Failed to create a window"). Each test of the prefix starts once it has gone.
    if (const std::string prefix = environmentValue("WINEPREFIX"); underWine() && !prefix.empty()) {
        EXPECT_TRUE(waitUntil([&] { return !wineDesktopRunsIn(prefix); }))
            << "the Wine desktop of the test before in " << prefix << " did not end";
    }
    server_ = std::make_unique<XvfbServer>();
    x_ = std::make_unique<XDisplay>(server_->displayName());
}

std::unique_ptr<RunningProgram> XServerTest::launchExemplo(const std::vector<EnvironmentSetting> &localeSettings,
                                                           const std::vector<int> &closedStreams)
{
    std::vector<EnvironmentSetting> settings = {{"DISPLAY", server_->displayName()}};
    settings.insert(settings.end(), localeSettings.begin(), localeSettings.end());
    return startProgram(settings, {}, closedStreams);
}

// ---- the program running ----

void ExemploTest::SetUp()
{
    XServerTest::SetUp();
    if (HasFatalFailure())
        return;
    startExemplo({{"LC_ALL", "C.UTF-8"}});
    if (HasFatalFailure())
        return;
    expectHelpAtStart(helpAsWritten(true));
}

void ExemploStartedByEachTest::startOnLayout(const std::string &layout, const std::string &variant)
{
    x_->loadLayout(layout, variant);
    startExemplo({{"LC_ALL", "C.UTF-8"}});
    if (HasFatalFailure())
        return;
    expectHelpAtStart(helpAsWritten(true));
}

void ExemploTest::TearDown()
{
    if (!HasFailure() || !program_ || window_ == 0 || !program_->isRunning())
        return;
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char &c : name) {
        if (c == '/')
            c = '_';
    }
    const Capture last = capture();
    if (!last.empty())
        saveAsPpm(last, name + ".ppm");
}

void ExemploTest::startExemplo(const std::vector<EnvironmentSetting> &localeSettings,
                               const std::vector<int> &closedStreams)
{
    program_ = launchExemplo(localeSettings, closedStreams);
    ASSERT_TRUE(waitUntil([&] {
        program_->readAvailable();
        if (auto found = x_->findTopLevelWindow(windowTitle))
            window_ = *found;
        return window_ != 0;
    })) << "no window titled "
        << windowTitle << "; the program wrote to stderr: " << program_->standardError();
    const std::vector<std::string> failures = waitForProbes(defaultFrameProbes(view()));
    ASSERT_TRUE(failures.empty()) << "the first frame is not the default one: " << ::testing::PrintToString(failures);
    x_->focus(window_);
}

void ExemploTest::expectHelpAtStart(const std::string &help)
{
    ASSERT_EQ(help, program_->takeOutput(help.size(), eventTimeout));
}

void ExemploTest::type(KeySymbol keysym, const std::vector<KeySymbol> &modifiers)
{
    x_->typeKey(keysym, modifiers);
}

void ExemploTest::expectOutput(const std::string &output)
{
    EXPECT_EQ(output, program_->takeOutput(output.size(), eventTimeout));
}

void ExemploTest::typeAndExpect(KeySymbol keysym, const std::string &output, const std::vector<KeySymbol> &modifiers)
{
    type(keysym, modifiers);
    expectOutput(output);
}

void ExemploTest::click(unsigned int xButton, int x, int y)
{
    x_->click(window_, xButton, x, y);
}

void ExemploTest::clickAndExpectEcho(unsigned int xButton, int glutButton, int x, int y)
{
    click(xButton, x, y);
    expectOutput(mouseEcho(glutButton, 0, x, y) + mouseEcho(glutButton, 1, x, y));
}

bool ExemploTest::typeMarkerAndExpectOnlyItsEcho()
{
    const std::string echo = specialKeyEcho(glutInsert);
    type(markerKey);
    const std::string written = program_->takeOutput(echo.size(), eventTimeout);
    EXPECT_EQ(echo, written) << "the program wrote something else before the echo of the tests' marker key (Insert)";
    return written == echo;
}

bool ExemploTest::typeMarkerAndWaitForItsEcho()
{
    const std::string echo = specialKeyEcho(glutInsert);
    type(markerKey);
    const bool echoed = program_->takeLineOutOfTurn(echo.substr(0, echo.size() - lineEnd().size()), eventTimeout);
    EXPECT_TRUE(echoed) << "the program did not echo the tests' marker key (Insert)";
    return echoed;
}

void ExemploTest::expectNoFurtherOutput()
{
    // A program that has ended writes nothing more: what it wrote is all in the pipe by now.
    if (!program_->isRunning()) {
        EXPECT_EQ("", program_->unreadOutput());
        return;
    }
    // Silence has no event of its own, and a pause proves nothing on a busy machine. The
    // program handles its events in the order they come, so once the marker key's echo is
    // there, everything sent before it has been handled, and whatever that wrote came first.
    typeMarkerAndExpectOnlyItsEcho();
}

Capture ExemploTest::capture()
{
    return x_->capture(window_);
}

ViewMap ExemploTest::view()
{
    const auto geometry = x_->geometry(window_);
    return geometry ? ViewMap(geometry->width, geometry->height) : ViewMap(0, 0);
}

Capture ExemploTest::waitForCapture(const std::function<bool(const Capture &)> &condition)
{
    Capture found;
    waitUntil([&] {
        program_->readAvailable();
        Capture now = capture();
        if (now.empty() || !condition(now))
            return false;
        found = std::move(now);
        return true;
    });
    return found;
}

std::vector<std::string> ExemploTest::waitForProbes(const std::vector<Probe> &probes)
{
    std::vector<std::string> failures;
    waitUntil([&] {
        program_->readAvailable();
        failures = failedProbes(capture(), probes);
        return failures.empty();
    });
    return failures;
}

Capture ExemploTest::waitForUnchangedFrame(Milliseconds timeout)
{
    Capture unchanged;
    std::vector<Rgb> signature;
    auto sameSince = std::chrono::steady_clock::now();
    waitUntil(
        [&] {
            program_->readAvailable();
            Capture now = capture();
            std::vector<Rgb> nowSignature = figureSignature(now, view());
            const auto time = std::chrono::steady_clock::now();
            if (now.empty() || nowSignature != signature) {
                signature = std::move(nowSignature);
                sameSince = time;
                return false;
            }
            if (time - sameSince < stillnessSpan)
                return false;
            unchanged = std::move(now);
            return true;
        },
        timeout, Milliseconds(25));
    return unchanged;
}

Capture ExemploTest::waitUntilStill()
{
    const auto deadline = std::chrono::steady_clock::now() + eventTimeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<Milliseconds>(deadline - std::chrono::steady_clock::now());
        const Capture unchanged = left.count() > 0 ? waitForUnchangedFrame(left) : Capture();
        if (unchanged.empty())
            return {};
        // A program that has stopped answering keeps its last frame too. The first marker key's
        // echo shows its loop going again, and in the same turn of it the tick that came due
        // meanwhile runs and asks for its frame; the second key is taken only after that frame
        // has been drawn. The frame must still be the same.
        if (!typeMarkerAndWaitForItsEcho() || !typeMarkerAndWaitForItsEcho())
            return {};
        Capture after = capture();
        if (!after.empty() && figureSignature(after, view()) == figureSignature(unchanged, view()))
            return after;
    }
}
