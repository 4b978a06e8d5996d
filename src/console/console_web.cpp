// The console in the web build: the page's console, which decodes every line the program
// writes as UTF-8. Every line reaches it through the page's own writer
// (src/web/web_library.js), which keeps a NUL within its line.
#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/console_platform.h"
#include "console/text_encoding.h"

extern "C" void exemploWebWriteLines(const char *bytes, int length);

// Emscripten's C library formats without long double here, as its printf does for a call whose
// values have none: the program formats ints and doubles alone, and its download is a kilobyte
// smaller than with the general vsnprintf.
extern "C" int __small_vsnprintf(char *line, std::size_t size, const char *format, std::va_list values);  // NOLINT

void openClosedStandardStreams()
{
    // The page's console is no file descriptor that anything else could take.
}

int formatConsoleLine(char *line, std::size_t size, const char *format, std::va_list values)
{
    return __small_vsnprintf(line, size, format, values);
}

int lineBufferingMode()
{
    return _IOLBF;
}

void chooseConsoleEncoding() {}

void writeConsoleText(std::string_view windows1252Text)
{
    const std::string bytes = encodeText(windows1252Text, ConsoleEncoding::utf8);
    exemploWebWriteLines(bytes.data(), static_cast<int>(bytes.size()));
}
