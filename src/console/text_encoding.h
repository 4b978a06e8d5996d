// How the help's accented letters reach a console that shows them correctly: the choice of
// encoding for each kind of console, and the help's Windows-1252 lines in that encoding.
#pragma once

#include <string>

enum class HelpEncoding {
    windows1252,     // the bytes as the help keeps them
    utf8,            // a UTF-8 terminal, or a Windows console on code page 65001
    codePage850,     // a Windows console on the Portuguese default, 850
    wideCharacters,  // any other Windows console: written through its wide-character output
};

// On Windows: a console gets its output code page, or wide characters where the help's
// letters have no single-byte form we know; a file or a pipe gets the Windows-1252 bytes.
HelpEncoding helpEncodingForWindows(bool outputIsConsole, unsigned int consoleOutputCodePage);

// The bytes of a Windows-1252 line in that encoding; wide characters, which have no bytes
// of their own, come out as UTF-8.
std::string encodeLine(const char *windows1252Line, HelpEncoding encoding);

// The same line as wide characters, for a console's wide-character output.
std::wstring widenLine(const char *windows1252Line);
