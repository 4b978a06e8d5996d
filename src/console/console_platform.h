// What each platform's console file (console_posix.cpp, console_windows.cpp, console_web.cpp)
// gives the part they share (console.cpp); each also defines openClosedStandardStreams and
// writeConsoleText of console.h.
#pragma once

#include <cstdarg>
#include <cstddef>

// The buffering of standard output that gets each line to a pipe or a file at once.
int lineBufferingMode();

// Reads the encoding the console shows, which writeConsoleText then writes in.
void chooseConsoleEncoding();

// vsnprintf, as each platform's C library has it for the program's values (ints and doubles).
int formatConsoleLine(char *line, std::size_t size, const char *format, std::va_list values);
