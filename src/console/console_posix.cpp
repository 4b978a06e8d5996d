// The console on Unix: a terminal in the character set of the environment's locale, or a file
// or a pipe; the standard streams the program was started without are opened on /dev/null.
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/console_platform.h"
#include "console/text_encoding.h"

static ConsoleEncoding consoleEncoding = ConsoleEncoding::windows1252;

// The conversion to the terminal's character set, for the sets that only it can write; none
// where iconv has no conversion to that set.
static std::optional<iconv_t> toTerminalCharset;

// iconv_open's and iconv's way of saying they failed: (iconv_t)-1 and (size_t)-1.
static bool failed(iconv_t conversion)
{
    return reinterpret_cast<std::intptr_t>(conversion) == -1;
}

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
    // "C" is always there: this cannot fail.
    static_cast<void>(std::setlocale(LC_CTYPE, "C"));
    const ConsoleEncoding encoding = encodingForCodeset(codeset.c_str());
    if (encoding == ConsoleEncoding::localeCharset) {
        if (toTerminalCharset)
            iconv_close(*toTerminalCharset);
        // From UTF-8, which needs no locale: from WCHAR_T, GNU libiconv (the iconv of the other
        // Unix systems) would convert through the program's locale, "C" by now, and only ASCII
        // would come out.
        const iconv_t conversion = iconv_open(codeset.c_str(), "UTF-8");
        toTerminalCharset = failed(conversion) ? std::nullopt : std::optional<iconv_t>(conversion);
    }
    return encoding;
}

static std::optional<std::string> inTerminalCharset(char32_t character)
{
    if (!toTerminalCharset)
        return std::nullopt;
    std::string utf8 = utf8Text(character);
    char bytes[16];
    char *from = utf8.data();
    char *to = bytes;
    std::size_t fromLeft = utf8.size();
    std::size_t toLeft = sizeof bytes;
    const auto conversionFailed = static_cast<std::size_t>(-1);
    // From the initial shift state, and back to it after the character.
    iconv(*toTerminalCharset, nullptr, nullptr, nullptr, nullptr);
    if (iconv(*toTerminalCharset, &from, &fromLeft, &to, &toLeft) == conversionFailed ||
        iconv(*toTerminalCharset, nullptr, nullptr, &to, &toLeft) == conversionFailed)
        return std::nullopt;
    return std::string(bytes, sizeof bytes - toLeft);
}

int formatConsoleLine(char *line, std::size_t size, const char *format, std::va_list values)
{
    return std::vsnprintf(line, size, format, values);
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
    // A console that takes no more (a pipe closed at its other end) loses the text; the program
    // goes on as before.
    static_cast<void>(std::fwrite(bytes.data(), 1, bytes.size(), stdout));
}
