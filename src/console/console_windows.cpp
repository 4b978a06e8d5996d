// The console on Windows: the console's own code page, or the Windows-1252 bytes to a file or a
// pipe; text for a console is written to it directly, as its code page or as wide characters.
#include <windows.h>

#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/console_platform.h"
#include "console/text_encoding.h"

static ConsoleEncoding consoleEncoding = ConsoleEncoding::windows1252;

// A console gets the text from us directly, in its own code page or as wide characters.
// Through the C library the bytes would meet a conversion of its own on the way (Wine's
// reads them as Latin-1), and on code page 850 or 65001 a letter would come out wrong.
static bool textGoesToConsole = false;

void openClosedStandardStreams()
{
    // A handle Windows did not give the program is no number another file could take.
}

// Windows' C library has no line buffering (_IOLBF buffers fully there), so standard
// output goes unbuffered: every line still reaches a pipe as soon as it is written.
int formatConsoleLine(char *line, std::size_t size, const char *format, std::va_list values)
{
    return std::vsnprintf(line, size, format, values);
}

int lineBufferingMode()
{
    return _IONBF;
}

void chooseConsoleEncoding()
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    textGoesToConsole = GetConsoleMode(output, &mode) != 0;
    consoleEncoding = encodingForWindows(textGoesToConsole, textGoesToConsole ? GetConsoleOutputCP() : 0);
}

// The console gets the CR LF that the C library's text mode gives every other line.
template <typename Text>
static Text withCarriageReturns(const Text &text)
{
    Text out;
    for (const auto character : text) {
        if (character == '\n')
            out += '\r';
        out += character;
    }
    return out;
}

void writeConsoleText(std::string_view windows1252Text)
{
    if (!textGoesToConsole) {
        const std::string bytes = encodeText(windows1252Text, consoleEncoding);
        // A pipe closed at its other end loses the text; the program goes on as before.
        static_cast<void>(std::fwrite(bytes.data(), 1, bytes.size(), stdout));
        return;
    }
    const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (consoleEncoding == ConsoleEncoding::wideCharacters) {
        const std::wstring wide = withCarriageReturns(widenText(windows1252Text));
        WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
        const std::string bytes = withCarriageReturns(encodeText(windows1252Text, consoleEncoding));
        WriteConsoleA(console, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
}
