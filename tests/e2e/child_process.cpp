// Starting, reading and stopping the child processes of an end-to-end test.
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

// The test process's own environment, which is copied into the program's environment except for
// the variables the test sets itself.
extern char **environ;

// Xvfb is killed, and the constructor throws, if it has not reported a display number within this
// time.
static const Milliseconds serverStartTimeout{20000};
// How long a child gets to end on a polite signal before it is killed.
static const Milliseconds stopGrace{5000};

// Reads errno, so it must be built right after the failing call, before any other call can change
// errno.
static std::runtime_error systemError(const std::string &what)
{
    return std::runtime_error(what + ": " + std::strerror(errno));
}

static void makePipe(int fds[2])
{
    // With O_CLOEXEC, neither end of the pipe survives into a child started later; a pipe end left
    // open in another process would keep reads from ever reaching end of file.
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw systemError("pipe2");
}

// Runs in the child between fork and exec. If the test process dies (a crash, a ctest
// timeout), the child goes with it instead of lingering with a display or a window.
static void dieWithParent()
{
    // SIGKILL cannot be caught or ignored, so the child ends even if it installs its own handlers.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

static void redirect(int fd, int target)
{
    // When the descriptor already is the target, nothing is done; in both cases the source
    // descriptor stays open as well.
    if (fd != target)
        dup2(fd, target);
}

static void redirectToNull(int target)
{
    // The extra descriptor closes at exec, while the dup2 copy does not; if /dev/null cannot be
    // opened, the target keeps what the child inherited.
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0)
        redirect(null, target);
}

static bool waitForPid(pid_t pid, int &status, Milliseconds timeout)
{
    // Polls without blocking; status is filled in only once waitpid has reaped the child.
    return waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout);
}

static void stopProcess(pid_t pid, int signal, Milliseconds grace)
{
    int status = 0;
    // A polite signal first, then SIGKILL and a blocking wait, so the child is always reaped.
    // Called with SIGKILL itself, the grace period is just a wait.
    kill(pid, signal);
    if (!waitForPid(pid, status, grace)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}

// ---- Xvfb ----

XvfbServer::XvfbServer(const std::vector<std::string> &extraArguments)
{
    int displayPipe[2];
    makePipe(displayPipe);

    pid_ = fork();
    if (pid_ < 0)
        throw systemError("fork");
    if (pid_ == 0) {
        dieWithParent();
        // dup, unlike the pipe's own end, does not close on exec.
        const int displayFd = dup(displayPipe[1]);
        redirectToNull(STDIN_FILENO);
        redirectToNull(STDOUT_FILENO);
        redirectToNull(STDERR_FILENO);
        // The number of the duplicated write end, given to Xvfb after -displayfd.
        const std::string fdText = std::to_string(displayFd);
        // Room for a 400 by 800 window: pixels off the screen cannot be read back. -noreset:
        // a keyboard layout a test loads stays when the client that loaded it leaves.
        std::vector<const char *> argv = {XVFB_PATH,      "-displayfd", fdText.c_str(), "-screen", "0",
                                          "1280x1024x24", "-nolisten",  "tcp",          "-noreset"};
        for (const std::string &argument : extraArguments)
            argv.push_back(argument.c_str());
        argv.push_back(nullptr);
        execv(XVFB_PATH, const_cast<char *const *>(argv.data()));
        // If exec fails, the child exits and its write ends close, so the parent reads end of file
        // and throws.
        _exit(127);
    }
    // The parent's write end must be closed here: otherwise a read would never see end of file
    // when Xvfb exits without writing.
    close(displayPipe[1]);

    // Xvfb writes the display number once it accepts connections: that is the event to
    // wait for, and end of file means it gave up.
    std::string number;
    pollfd reader{displayPipe[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + serverStartTimeout;
    // The number may arrive in pieces, so reading goes on until a newline. Each poll waits only
    // for the time left before the deadline: with 300 ms left, it waits at most 300 ms.
    while (number.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<Milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || poll(&reader, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[32];
        const ssize_t got = read(displayPipe[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(displayPipe[0]);

    if (number.find('\n') == std::string::npos) {
        stopProcess(pid_, SIGKILL, stopGrace);
        throw std::runtime_error("Xvfb did not report a display number");
    }
    // For example, "99\n" gives the display name ":99".
    displayName_ = ":" + number.substr(0, number.find('\n'));
}

XvfbServer::~XvfbServer()
{
    // SIGTERM, then SIGKILL if Xvfb has not ended after stopGrace.
    stopProcess(pid_, SIGTERM, stopGrace);
}

// ---- the program ----

// The variables each test sets itself. XCOMPOSEFILE is one: otherwise X's input method reads
// the compose rules of the user running the tests (~/.XCompose), and a dead key gives theirs.
static bool isSetByTheTest(const std::string &entry)
{
    // "LC_ALL=C" gives the name "LC_ALL"; an entry without '=' is its own name.
    const std::string name = entry.substr(0, entry.find('='));
    // rfind with position 0 tests for the prefix: LC_ALL, LC_CTYPE and every other LC_ name match.
    return name == "LANG" || name == "LANGUAGE" || name.rfind("LC_", 0) == 0 || name == "DISPLAY" ||
           name == "XCOMPOSEFILE";
}

static std::vector<std::string> programEnvironment(const std::vector<EnvironmentSetting> &settings)
{
    std::vector<std::string> environment;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        if (!isSetByTheTest(*entry))
            environment.emplace_back(*entry);
    }
    // Set for every program, before the settings are added.
    environment.emplace_back(std::string("XCOMPOSEFILE=") + COMPOSE_FILE_PATH);
    for (const EnvironmentSetting &setting : settings) {
        // A setting without a value adds nothing: its variable is absent only if the loop above
        // has already dropped it.
        if (setting.value)
            environment.push_back(setting.name + "=" + *setting.value);
    }
    return environment;
}

// The master side of a new pseudo-terminal, and the name of its other side for the child.
static int openTerminal(std::string &terminalName)
{
    // O_NOCTTY keeps the test process from taking this terminal as its own controlling terminal.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        throw systemError("posix_openpt");
    // The other side is named only after both grantpt and unlockpt succeed; otherwise the child
    // could not open it.
    const char *name = grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
    if (name == nullptr) {
        close(master);
        throw systemError("pseudo-terminal");
    }
    terminalName = name;
    return master;
}

// Runs in the child: a session of its own, whose controlling terminal becomes its output.
static void redirectToTerminal(const std::string &terminalName, int target)
{
    // After setsid the child has no controlling terminal, so the open below, made without
    // O_NOCTTY, makes this terminal its controlling one.
    setsid();
    const int terminal = open(terminalName.c_str(), O_RDWR);
    if (terminal >= 0)
        redirect(terminal, target);
}

RunningProgram::RunningProgram(const std::vector<std::string> &command, const std::vector<EnvironmentSetting> &settings,
                               const std::vector<std::string> &arguments, std::string lineEnd, OutputTo outputTo,
                               const std::vector<int> &closedStreams)
    : lineEnd_(std::move(lineEnd))
{
    if (command.empty())
        throw std::invalid_argument("no program to run");
    // argv and envp point into these strings and into `command`, all of which stay alive in the
    // child until execvpe.
    const std::vector<std::string> environment = programEnvironment(settings);
    std::vector<char *> envp;
    for (const std::string &entry : environment)
        envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);
    std::vector<char *> argv;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    // On a terminal, outPipe[1] stays -1, so the parent has no write end to close.
    int outPipe[2] = {-1, -1};
    int errPipe[2];
    std::string terminalName;
    // True for both terminal kinds.
    const bool onTerminal = outputTo != OutputTo::pipe;
    if (onTerminal)
        outPipe[0] = openTerminal(terminalName);
    else
        makePipe(outPipe);
    makePipe(errPipe);

    pid_ = fork();
    if (pid_ < 0)
        throw systemError("fork");
    if (pid_ == 0) {
        dieWithParent();
        redirectToNull(STDIN_FILENO);
        if (onTerminal)
            redirectToTerminal(terminalName, STDOUT_FILENO);
        else
            redirect(outPipe[1], STDOUT_FILENO);
        if (outputTo == OutputTo::terminalAsInputToo)
            redirect(STDOUT_FILENO, STDIN_FILENO);
        redirect(errPipe[1], STDERR_FILENO);
        // Closed after the redirections, so closing 1 or 2 also drops the pipe or terminal placed
        // there.
        for (const int stream : closedStreams)
            close(stream);
        // When argv[0] has no slash, execvpe looks for it on PATH.
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // The parent's write ends must be closed, or reads would never reach end of file after the
    // child exits.
    if (outPipe[1] >= 0)
        close(outPipe[1]);
    close(errPipe[1]);
    stdoutFd_ = outPipe[0];
    stderrFd_ = errPipe[0];
    // Non-blocking, so drain stops when nothing is waiting instead of blocking.
    fcntl(stdoutFd_, F_SETFL, O_NONBLOCK);
    fcntl(stderrFd_, F_SETFL, O_NONBLOCK);
}

RunningProgram::~RunningProgram()
{
    // Only a child that has not been reaped is killed; once status_ is set, the pid is no longer
    // the child's.
    if (!status_)
        stopProcess(pid_, SIGKILL, stopGrace);
    close(stdoutFd_);
    close(stderrFd_);
}

static void drain(int fd, std::string &into)
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // 0 is end of file, and -1 covers both an empty non-blocking descriptor and an error;
        // reading stops in every one of these cases.
        if (got <= 0)
            return;
        into.append(buffer, static_cast<std::size_t>(got));
    }
}

void RunningProgram::readAvailable()
{
    drain(stdoutFd_, stdout_);
    drain(stderrFd_, stderr_);
}

void RunningProgram::reap(bool block)
{
    // Once reaped, the status is kept; a second waitpid would find no child.
    if (status_)
        return;
    int status = 0;
    if (waitpid(pid_, &status, block ? 0 : WNOHANG) == pid_)
        status_ = status;
}

const std::string &RunningProgram::standardOutput()
{
    readAvailable();
    return stdout_;
}

const std::string &RunningProgram::standardError()
{
    readAvailable();
    return stderr_;
}

std::string RunningProgram::unreadOutput()
{
    readAvailable();
    // Everything after the cursor; the cursor does not move.
    return stdout_.substr(consumed_);
}

void RunningProgram::typeOnTerminal(const std::string &text)
{
    for (std::size_t written = 0; written < text.size();) {
        // Writing to the master is typing on the terminal. Since the descriptor is non-blocking,
        // EAGAIN means retrying until the terminal takes the bytes.
        const ssize_t count = write(stdoutFd_, text.data() + written, text.size() - written);
        if (count < 0 && errno != EAGAIN && errno != EINTR)
            throw systemError("typing on the terminal");
        // A failed write adds nothing and the loop tries again.
        written += count > 0 ? static_cast<std::size_t>(count) : 0;
    }
}

bool RunningProgram::terminalGathersLines()
{
    termios settings{};
    // ICANON is read from the terminal's local modes through the master side.
    return tcgetattr(stdoutFd_, &settings) == 0 && (settings.c_lflag & static_cast<tcflag_t>(ICANON)) != 0;
}

void RunningProgram::sendSignal(int signal)
{
    // Only a child not yet reaped is signalled.
    if (isRunning())
        kill(pid_, signal);
}

bool RunningProgram::isRunning()
{
    reap(false);
    return !status_;
}

std::string RunningProgram::takeOutput(std::size_t count, Milliseconds timeout)
{
    // After the program ends, one last read picks up what it wrote just before.
    waitUntil(
        [&] {
            const bool running = isRunning();
            readAvailable();
            // The difference is the number of unread bytes.
            return stdout_.size() - consumed_ >= count || !running;
        },
        timeout);
    // substr stops at the end of the buffer, so fewer bytes are returned when time runs out.
    const std::string taken = stdout_.substr(consumed_, count);
    consumed_ += taken.size();
    return taken;
}

static std::size_t countLines(const std::string &text, std::size_t from, const std::string &lineEnd)
{
    std::size_t lines = 0;
    // Counts the line ends after `from` that do not overlap: "a\r\nb\r\n" with "\r\n" gives 2.
    for (std::size_t at = text.find(lineEnd, from); at != std::string::npos;
         at = text.find(lineEnd, at + lineEnd.size()))
        ++lines;
    return lines;
}

std::vector<std::string> RunningProgram::takeLines(std::size_t count, Milliseconds timeout)
{
    waitUntil(
        [&] {
            const bool running = isRunning();
            readAvailable();
            return countLines(stdout_, consumed_, lineEnd_) >= count || !running;
        },
        timeout);
    std::vector<std::string> lines;
    // Only complete lines are taken; a partial last line stays unread.
    while (lines.size() < count) {
        const std::size_t end = stdout_.find(lineEnd_, consumed_);
        if (end == std::string::npos)
            break;
        lines.push_back(stdout_.substr(consumed_, end - consumed_));
        consumed_ = end + lineEnd_.size();
    }
    return lines;
}

std::optional<std::vector<std::string>> RunningProgram::takeLinesUntil(const std::string &line, Milliseconds timeout)
{
    std::vector<std::string> before;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<Milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        // Each round waits with the time left. Lines already taken stay consumed even when
        // std::nullopt is returned.
        const std::vector<std::string> next = takeLines(1, left);
        if (next.empty())
            return std::nullopt;
        if (next.front() == line)
            return before;
        before.push_back(next.front());
    }
}

bool RunningProgram::takeLineOutOfTurn(const std::string &line, Milliseconds timeout)
{
    const std::string wanted = line + lineEnd_;
    std::size_t at = std::string::npos;
    const auto find = [&] {
        // A match in the middle of a line, such as "xabc\n" when looking for "abc", is skipped,
        // and the search resumes one byte further on.
        for (std::size_t from = consumed_; (at = stdout_.find(wanted, from)) != std::string::npos; from = at + 1) {
            const bool startsALine =
                at == consumed_ || (at >= consumed_ + lineEnd_.size() &&
                                    stdout_.compare(at - lineEnd_.size(), lineEnd_.size(), lineEnd_) == 0);
            if (startsALine)
                return true;
        }
        return false;
    };
    waitUntil(
        [&] {
            const bool running = isRunning();
            readAvailable();
            return find() || !running;
        },
        timeout);
    // The wait may have ended because the program ended or time ran out, so the search is
    // repeated; it also sets `at`.
    if (!find())
        return false;
    // The erased text lies after the cursor, so consumed_ stays valid.
    stdout_.erase(at, wanted.size());
    return true;
}

std::optional<int> RunningProgram::waitForExit(Milliseconds timeout)
{
    // Keep the pipes empty meanwhile, so a chatty program never blocks on a full one.
    waitUntil(
        [&] {
            readAvailable();
            return !isRunning();
        },
        timeout);
    // This last read picks up whatever the program wrote just before it ended.
    readAvailable();
    // std::nullopt if the program was still running at the timeout.
    return status_;
}
