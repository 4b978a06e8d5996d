// Standard output redirected to a temporary file and read back.
#include "console_capture.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

ConsoleCapture::ConsoleCapture() : file(std::tmpfile()), savedStdout(dup(STDOUT_FILENO))
{
    // Flushed first, so output buffered before the capture goes to the real standard output rather
    // than into the file.
    std::fflush(stdout);
    dup2(fileno(file), STDOUT_FILENO);
}

ConsoleCapture::~ConsoleCapture()
{
    // Pending stdio output is flushed into the file before descriptor 1 is restored.
    std::fflush(stdout);
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);
    std::fclose(file);
}

std::string ConsoleCapture::text()
{
    std::fflush(stdout);
    std::string bytes;
    char buffer[4096];
    off_t offset = 0;
    ssize_t count;
    // pread leaves the shared file position alone, so later writes still append and text can be
    // called more than once.
    while ((count = pread(fileno(file), buffer, sizeof buffer, offset)) > 0) {
        bytes.append(buffer, static_cast<size_t>(count));
        offset += count;
    }
    return bytes;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
