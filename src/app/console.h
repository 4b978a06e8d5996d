// The console: how standard output is set up, and the help text.
#pragma once

// Line-buffers standard output and takes the character set (LC_CTYPE only) from the
// environment, so the help's accented letters suit the terminal.
void configureConsole();

void printHelp();
