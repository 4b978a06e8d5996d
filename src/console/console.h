// The console: how the standard streams are set up, the help text, written at start-up
// (src/app) and again by the h key (src/input), and the one way all text beyond ASCII is written.
#pragma once

#include <string_view>

// Opens any of the standard streams 0, 1 and 2 that the program was started without on
// /dev/null, so that no file the program opens later (the X connection) takes its number and
// receives what is written there. Called before anything else; Windows and the web need nothing.
void openClosedStandardStreams();

// Makes every line reach standard output at once, and chooses the encoding of the text beyond
// ASCII: on Unix from the character set (LC_CTYPE only) of the environment, after which the
// program's own locale is "C" again; on Windows from the console's output code page, or
// Windows-1252 when output is redirected; in the web page UTF-8.
void configureConsole();

// Every line the program writes goes through here. Writes Windows-1252 text (the help's lines,
// a key's echo) to standard output in the console's encoding.
void writeConsoleText(std::string_view windows1252Text);

// Formats a line as printf does (the program's locale is "C": numbers keep their decimal point)
// and writes it as writeConsoleText does.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void printToConsole(const char *format, ...);

void printHelp();
