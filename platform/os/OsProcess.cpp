#include "platform/os/OsProcess.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/os/OsInstallable.h"

extern char** environ;

namespace os {

namespace {

InstallableFunction<ProcessStarter>& installedStarter()
{
    static InstallableFunction<ProcessStarter> starter;
    return starter;
}

InstallableFunction<ProcessRunner>& installedRunner()
{
    static InstallableFunction<ProcessRunner> runner;
    return runner;
}

constexpr int kPumpIntervalMs = 15;

// The program's file: a name with '/' as given, else the first executable match in PATH.
std::string resolveProgram(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0 ? program : std::string();
    const char* path = std::getenv("PATH");
    std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

void writeError(int fd, int error)
{
    while (::write(fd, &error, sizeof error) < 0 && errno == EINTR) {
    }
}

// Everything after fork may only call async-signal-safe functions: the host is multi-threaded.
[[noreturn]] void runGrandchild(const char* file, char* const* argv, const sigset_t& emptyMask, int errorFd)
{
    sigprocmask(SIG_SETMASK, &emptyMask, nullptr);
    // The host's descriptors stay with the host.
    syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
    execve(file, argv, environ);
    writeError(errorFd, errno);
    _exit(127);
}

// The arguments as exec takes them, ending in a null; they point into the strings.
std::vector<char*> execArguments(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Forks twice so that the program is adopted by init at once and leaves no zombie; a pipe
// that closes on exec reports whether the exec succeeded.
bool spawnDetached(const std::vector<std::string>& arguments)
{
    const std::string file = resolveProgram(arguments[0]);
    if (file.empty())
        return false;
    std::vector<char*> argv = execArguments(arguments);
    sigset_t emptyMask;
    sigemptyset(&emptyMask);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return false;
    }
    if (child == 0) {
        const pid_t grandchild = fork();
        if (grandchild == 0)
            runGrandchild(file.c_str(), argv.data(), emptyMask, pipeFds[1]);
        if (grandchild < 0)
            writeError(pipeFds[1], errno);
        _exit(0);
    }
    ::close(pipeFds[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    while ((got = ::read(pipeFds[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(pipeFds[0]);
    return got == 0;
}

}  // namespace

bool startProcess(const std::vector<std::string>& arguments)
{
    if (arguments.empty() || arguments[0].empty())
        return false;
    const ProcessStarter starter = installedStarter().get();
    if (starter)
        return starter(arguments);
    return spawnDetached(arguments);
}

void installProcessStarter(ProcessStarter starter) { installedStarter().install(std::move(starter)); }

bool findProgram(const std::string& program) { return !program.empty() && !resolveProgram(program).empty(); }

bool runProcessForOutput(const std::vector<std::string>& arguments, std::string& output, int& exitCode,
                         const ProcessPump& pump, int* childId)
{
    output.clear();
    exitCode = -1;
    if (arguments.empty() || arguments[0].empty())
        return false;
    if (const ProcessRunner runner = installedRunner().get())
        return runner(arguments, output, exitCode);
    const std::string file = resolveProgram(arguments[0]);
    if (file.empty())
        return false;
    std::vector<char*> argv = execArguments(arguments);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    // The host's descriptors stay with the host.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t emptyMask;
    sigemptyset(&emptyMask);
    posix_spawnattr_setsigmask(&attributes, &emptyMask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, file.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return false;
    }
    if (childId)
        *childId = int(child);
    char buffer[4096];
    for (;;) {
        pollfd readable{pipeFds[0], POLLIN, 0};
        const int ready = poll(&readable, 1, kPumpIntervalMs);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0) {
            const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
            if (got == 0)
                break;
            if (got > 0)
                output.append(buffer, size_t(got));
            else if (errno != EINTR && errno != EAGAIN)
                break;
        }
        if (pump)
            pump();
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status))
        return false;
    exitCode = WEXITSTATUS(status);
    return true;
}

void installProcessRunner(ProcessRunner runner) { installedRunner().install(std::move(runner)); }

}  // namespace os
