// The console: how standard output is set up, and the help text, written at start-up
// (src/app) and again by the h key (src/input).
#pragma once

// Makes every line reach standard output at once, and chooses the encoding of the help's
// accented letters: on Unix from the character set (LC_CTYPE only) of the environment, on
// Windows from the console's output code page, or Windows-1252 when output is redirected.
void configureConsole();

void printHelp();
