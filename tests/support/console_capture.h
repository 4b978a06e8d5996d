// Catches what the program writes to standard output, byte for byte, for the tests.
#pragma once

#include <cstdio>
#include <string>

// Points file descriptor 1 at a temporary file while it lives, so even bytes written
// past stdio would be caught.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    // Everything written since the capture began.
    std::string text();

private:
    std::FILE *file;
    int savedStdout;
};

// Reads a whole file; the tests use it for what a child process left behind.
std::string readFile(const std::string &path);
