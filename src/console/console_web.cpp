// The console in the web build: the page's console, which decodes every line the program
// writes as UTF-8.
#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/console_platform.h"
#include "console/text_encoding.h"

void openClosedStandardStreams()
{
    // The page's console is no file descriptor that anything else could take.
}

int lineBufferingMode()
{
    return _IOLBF;
}

void chooseConsoleEncoding()
{
}

void writeConsoleText(std::string_view windows1252Text)
{
    const std::string bytes = encodeText(windows1252Text, ConsoleEncoding::utf8);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}
