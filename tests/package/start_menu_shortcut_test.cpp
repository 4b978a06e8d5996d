// The Start-menu shortcut that the Windows Installer package made in the Wine prefix
// (WINEPREFIX, where check-msi.sh installed it): named Exemplo, with the program's icon and a
// line of description, it opens the installed program in a console window that stays open,
// its help and echoes still there, once the program has ended.
#include <X11/keysym.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exemplo_fixture.h"

namespace fs = std::filesystem;

// Where the package installs the program, as Windows names it.
static const std::string installedProgram = R"(C:\Program Files\Exemplo\exemplo.exe)";

// What a shell link (.lnk) holds: the path it starts, the arguments it gives it, the folder it
// starts in, its icon and its description.
struct ShellLink {
    std::string target;
    std::string description;
    std::string workingDirectory;
    std::string arguments;
    std::string iconLocation;
};

static std::string fileBytes(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A little-endian number of `size` bytes at `at`, 0 past the end.
static std::uint32_t littleEndian(const std::string &bytes, std::size_t at, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = (value << 8U) | (at + i < bytes.size() ? static_cast<unsigned char>(bytes[at + i]) : 0U);
    return value;
}

// Reads a shell link as Windows writes it ([MS-SHLLINK]): a 76-byte header with the flags that
// say which parts follow, the target's item list, the target's local path, then counted
// strings (description, relative path, working folder, arguments, icon), in UTF-16 here.
static std::optional<ShellLink> readShellLink(const fs::path &path)
{
    const std::string bytes = fileBytes(path);
    const std::size_t headerSize = 0x4C;
    if (bytes.size() < headerSize || littleEndian(bytes, 0, 4) != headerSize)
        return std::nullopt;
    const std::uint32_t flags = littleEndian(bytes, 0x14, 4);
    const auto has = [flags](std::uint32_t flag) { return (flags & flag) != 0; };
    ShellLink link;
    std::size_t at = headerSize;
    if (has(0x01))
        at += 2 + littleEndian(bytes, at, 2);
    if (has(0x02)) {
        const std::size_t localPath = at + littleEndian(bytes, at + 16, 4);
        if ((littleEndian(bytes, at + 8, 4) & 1U) != 0 && localPath < bytes.size())
            link.target = bytes.c_str() + localPath;
        at += littleEndian(bytes, at, 4);
    }
    const bool unicode = has(0x80);
    const std::vector<std::pair<std::uint32_t, std::string *>> strings = {
        {0x04, &link.description},  {0x08, nullptr}, {0x10, &link.workingDirectory}, {0x20, &link.arguments},
        {0x40, &link.iconLocation},
    };
    for (const auto &[flag, into] : strings) {
        if (!has(flag))
            continue;
        const std::size_t count = littleEndian(bytes, at, 2);
        const std::size_t width = unicode ? 2 : 1;
        at += 2;
        if (at + count * width > bytes.size())
            return std::nullopt;
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t character = littleEndian(bytes, at + i * width, width);
            text += character < 0x80 ? static_cast<char>(character) : '?';
        }
        // Wine counts the string's terminating null too.
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        if (into != nullptr)
            *into = text;
        at += count * width;
    }
    return link;
}

static fs::path prefix()
{
    const char *value = std::getenv("WINEPREFIX");
    return value != nullptr ? value : "";
}

// A path on drive C: as a file of the prefix.
static fs::path inPrefix(std::string windowsPath)
{
    if (windowsPath.size() < 3 || windowsPath.compare(1, 2, ":\\") != 0)
        return {};
    for (char &c : windowsPath) {
        if (c == '\\')
            c = '/';
    }
    return prefix() / "drive_c" / windowsPath.substr(3);
}

// The shortcuts named Exemplo in the Start menu: all users' (where Windows puts a per-machine
// install's) and each user's (where Wine puts it).
static std::vector<fs::path> startMenuShortcuts()
{
    const fs::path programs = fs::path("Microsoft") / "Windows" / "Start Menu" / "Programs" / "Exemplo.lnk";
    std::vector<fs::path> candidates = {prefix() / "drive_c" / "ProgramData" / programs};
    std::error_code error;
    for (const fs::directory_entry &user : fs::directory_iterator(prefix() / "drive_c" / "users", error))
        candidates.push_back(user.path() / "AppData" / "Roaming" / programs);
    std::vector<fs::path> found;
    for (const fs::path &candidate : candidates) {
        if (fs::is_regular_file(candidate))
            found.push_back(candidate);
    }
    return found;
}

static ShellLink theShortcut()
{
    const std::vector<fs::path> shortcuts = startMenuShortcuts();
    EXPECT_EQ(1U, shortcuts.size()) << "Start-menu shortcuts named Exemplo in " << prefix() << ": "
                                    << ::testing::PrintToString(shortcuts);
    if (shortcuts.size() != 1)
        return {};
    const std::optional<ShellLink> link = readShellLink(shortcuts.front());
    EXPECT_TRUE(link) << shortcuts.front() << " is no shell link";
    return link.value_or(ShellLink{});
}

static bool sameIgnoringCase(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

TEST(StartMenuShortcut, IsNamedExemploWithTheProgramsIconAndALineOfDescription)
{
    const ShellLink link = theShortcut();
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(link.description.empty());
    EXPECT_EQ(std::string::npos, link.description.find_first_of("\r\n")) << link.description;
    const fs::path icon = inPrefix(link.iconLocation);
    ASSERT_TRUE(fs::is_regular_file(icon)) << "no icon at " << link.iconLocation;
    EXPECT_EQ(fileBytes(EXEMPLO_ICON), fileBytes(icon)) << link.iconLocation << " is not exemplo.ico";
    // It starts in the program's folder, which Windows Installer names with a backslash at its end.
    EXPECT_EQ(R"(C:\Program Files\Exemplo\)", link.workingDirectory);
}

using ConsoleOfTheShortcut = XServerTest;

// cmd /k runs the program and stays: after ESC, the help and the echo are still on the console,
// under them cmd's prompt, which takes a command, here the program's exit status.
TEST_F(ConsoleOfTheShortcut, ShowsTheHelpAndEchoesAndStaysOpenOnceTheProgramEnds)
{
    const ShellLink link = theShortcut();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(sameIgnoringCase(R"(C:\windows\system32\cmd.exe)", link.target)) << link.target;
    ASSERT_EQ("/k \"" + installedProgram + "\"", link.arguments);
    ASSERT_TRUE(fs::is_regular_file(inPrefix(installedProgram))) << installedProgram << " is not installed";

    // Wine joins the words into cmd's command line, quoting the program's path as the shortcut does.
    RunningProgram console({programCommand().front(), link.target, "/k", installedProgram},
                           {{"DISPLAY", server_->displayName()}, {"LANG", "C.UTF-8"}}, {}, "\n",
                           OutputTo::terminalAsInputToo);
    const auto shows = [&](const std::string &expected) {
        waitUntil([&] { return terminalText(console.standardOutput()).rfind(expected, 0) == 0; });
        return terminalText(console.standardOutput()).substr(0, expected.size());
    };
    std::optional<WindowId> window;
    ASSERT_TRUE(waitUntil([&] {
        window = x_->findTopLevelWindow("Exemplo");
        return window.has_value();
    })) << "no window; stderr: "
        << console.standardError();
    std::string lines = withoutTrailingSpaces(expectedHelp(true));
    ASSERT_EQ(lines, shows(lines));

    x_->focus(*window);
    x_->typeKey(XK_a);
    lines += "Carregou na tecla a\n";
    ASSERT_EQ(lines, shows(lines));

    x_->typeKey(XK_Escape);
    EXPECT_TRUE(waitUntil([&] { return !x_->findTopLevelWindow("Exemplo"); })) << "ESC did not end the program";
    // The prompt: the folder it is in, then ">".
    EXPECT_TRUE(waitUntil([&] {
        const std::string text = terminalText(console.standardOutput());
        return text.size() > lines.size() && text.back() == '>';
    })) << "no prompt after the program: "
        << terminalText(console.standardOutput());
    ASSERT_EQ(lines, shows(lines)) << "the program's lines went";

    // Wine's console takes the terminal over from its line mode when cmd first reads it, and
    // what was typed before is lost.
    ASSERT_TRUE(waitUntil([&] { return !console.terminalGathersLines(); })) << "cmd never read its console";
    console.typeOnTerminal("echo status %errorlevel%\r");
    EXPECT_TRUE(waitUntil([&] {
        return terminalText(console.standardOutput()).find("\nstatus 1\n") != std::string::npos;
    })) << "the console took no command after the program, or its status was not 1: "
        << terminalText(console.standardOutput());
    EXPECT_TRUE(console.isRunning());
}
