// The console on Unix: a terminal in the character set of the environment's locale, or a file
// or a pipe; the standard streams the program was started without are opened on /dev/null.
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/console_platform.h"
#include "console/text_encoding.h"

static ConsoleEncoding consoleEncoding = ConsoleEncoding::windows1252;

// The conversion to the terminal's character set, for the sets that only it can write.
static iconv_t toTerminalCharset = reinterpret_cast<iconv_t>(-1);

void openClosedStandardStreams()
{
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
        if (fcntl(stream, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number: this one, the ones below being open by now.
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0 && null != stream) {
            dup2(null, stream);
            close(null);
        }
    }
}

static ConsoleEncoding terminalEncoding()
{
    // The environment's character type is taken only to read the terminal's character set.
    // The program's locale goes back to "C" before GLUT starts: freeglut reads a key with
    // X's XLookupString, which gives its text in the program's locale, and hands over its
    // first byte. In "C" that is the key's Latin-1 letter; in a UTF-8 locale it would be the
    // first byte of its UTF-8 text, and in EUC-JP or KOI8-R there would be none. Numbers keep
    // their decimal point too.
    if (std::setlocale(LC_CTYPE, "") == nullptr)
        return encodingForLocaleName(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    const std::string codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, "C");
    const ConsoleEncoding encoding = encodingForCodeset(codeset.c_str());
    if (encoding == ConsoleEncoding::localeCharset) {
        if (toTerminalCharset != reinterpret_cast<iconv_t>(-1))
            iconv_close(toTerminalCharset);
        toTerminalCharset = iconv_open(codeset.c_str(), "WCHAR_T");
    }
    return encoding;
}

static std::optional<std::string> inTerminalCharset(char32_t character)
{
    if (toTerminalCharset == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    wchar_t wide = static_cast<wchar_t>(character);
    char bytes[16];
    char *from = reinterpret_cast<char *>(&wide);
    char *to = bytes;
    std::size_t fromLeft = sizeof wide;
    std::size_t toLeft = sizeof bytes;
    // From the initial shift state, and back to it after the character.
    iconv(toTerminalCharset, nullptr, nullptr, nullptr, nullptr);
    if (iconv(toTerminalCharset, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1) ||
        iconv(toTerminalCharset, nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    return std::string(bytes, sizeof bytes - toLeft);
}

int lineBufferingMode()
{
    return _IOLBF;
}

void chooseConsoleEncoding()
{
    consoleEncoding = terminalEncoding();
}

void writeConsoleText(std::string_view windows1252Text)
{
    const std::string bytes = encodeText(windows1252Text, consoleEncoding, inTerminalCharset);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}
