// The two processes an end-to-end test runs: a private Xvfb and Exemplo itself, with its
// console on pipes (or on a terminal) so that a test can read every byte the program writes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "waiting.h"

// An X server of our own on a display number it picks itself, so that tests run in
// parallel never share one. Stopped when the object goes. `extraArguments` go to Xvfb
// as they are, e.g. {"-extension", "GLX"} for a server without OpenGL.
class XvfbServer {
public:
    explicit XvfbServer(const std::vector<std::string> &extraArguments = {});
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    const std::string &displayName() const { return displayName_; }

private:
    pid_t pid_ = -1;
    std::string displayName_;
};

// One change to the environment the program starts with: a value, or std::nullopt to
// leave the variable out.
struct EnvironmentSetting {
    std::string name;
    std::optional<std::string> value;
};

// Where the program's standard output goes: a pipe, or a terminal of its own (a
// pseudo-terminal whose master side we read) as when a person starts it from a shell; or such
// a terminal as its standard input too, as a console window is, which the test can type into.
enum class OutputTo { pipe, terminal, terminalAsInputToo };

// The program under test, started with a clean environment: the locale and display
// variables of whoever runs the tests are dropped, and only the given settings apply.
// Standard output is read as a stream with a cursor: "take" calls consume from it, and
// its lines end in `lineEnd`.
class RunningProgram {
public:
    // `command` is the program itself, or a launcher (found on PATH) and its arguments
    // followed by the program; `arguments` come after it.
    // `closedStreams`: standard streams (0, 1, 2) the program starts without, as a launcher
    // that closes them starts it; nothing is read from those.
    RunningProgram(const std::vector<std::string> &command, const std::vector<EnvironmentSetting> &settings,
                   const std::vector<std::string> &arguments = {}, std::string lineEnd = "\n",
                   OutputTo outputTo = OutputTo::pipe, const std::vector<int> &closedStreams = {});
    RunningProgram(const std::string &path, const std::vector<EnvironmentSetting> &settings,
                   const std::vector<std::string> &arguments = {})
        : RunningProgram(std::vector<std::string>{path}, settings, arguments)
    {
    }
    ~RunningProgram();
    RunningProgram(const RunningProgram &) = delete;
    RunningProgram &operator=(const RunningProgram &) = delete;

    // Moves whatever the program has written so far from its pipes into our buffers.
    void readAvailable();

    const std::string &standardOutput();
    const std::string &standardError();
    std::string unreadOutput();

    // Waits for `count` unread bytes and consumes exactly that many; returns fewer if
    // the time runs out or the program ends first.
    std::string takeOutput(std::size_t count, Milliseconds timeout);

    // Waits for `count` complete unread lines and consumes them, line ends dropped. A line
    // that ends otherwise than in `lineEnd` runs on into the next one.
    std::vector<std::string> takeLines(std::size_t count, Milliseconds timeout);

    // Consumes lines up to and including `line` (without its line end) and returns
    // the ones before it; std::nullopt if it does not come in time.
    std::optional<std::vector<std::string>> takeLinesUntil(const std::string &line, Milliseconds timeout);

    // Waits for `line` among the unread lines and removes that line alone, leaving the lines
    // before and after it unread; false if it does not come in time.
    bool takeLineOutOfTurn(const std::string &line, Milliseconds timeout);

    // The raw wait status once the program has ended, std::nullopt if it is still running.
    std::optional<int> waitForExit(Milliseconds timeout);
    bool isRunning();

    // Types text on the program's terminal (OutputTo::terminalAsInputToo), as at its keyboard.
    void typeOnTerminal(const std::string &text);
    // Whether its terminal still gathers lines itself (canonical mode, as it starts), rather
    // than passing each key on to a program that has taken it over, as Wine's console does.
    bool terminalGathersLines();

    pid_t pid() const { return pid_; }
    void sendSignal(int signal);

private:
    void reap(bool block);

    pid_t pid_ = -1;
    int stdoutFd_ = -1;
    int stderrFd_ = -1;
    std::string stdout_;
    std::string stderr_;
    std::size_t consumed_ = 0;
    std::optional<int> status_;
    std::string lineEnd_;
};
