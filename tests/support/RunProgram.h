#pragma once

// Runs a program of the system or of the build for a test: an argument vector, no shell.

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

struct ProgramRun {
    int status = -1;     // exit code; -1 when the program could not run or did not exit
    std::string output;  // what it wrote to its standard output, through a pipe
    std::string errors;  // and to its standard error
};

// Runs words[0] (looked up in PATH unless it holds a '/') in the folder (empty: the current
// one) and waits for it.
inline ProgramRun runProgram(std::vector<std::string> words, const std::string& folder = "")
{
    ProgramRun run;
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int output[2], errors[2];
    if (pipe(output) != 0 || pipe(errors) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, errors[0]);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    close(errors[1]);
    // Both pipes are drained together, so a program that fills one never waits for the other.
    pollfd pipes[2] = {{output[0], POLLIN, 0}, {errors[0], POLLIN, 0}};
    std::string* texts[2] = {&run.output, &run.errors};
    int open = spawned == 0 ? 2 : 0;
    while (open > 0 && poll(pipes, 2, -1) > 0) {
        for (int k = 0; k < 2; ++k) {
            if (pipes[k].fd < 0 || !pipes[k].revents)
                continue;
            char buffer[4096];
            const ssize_t got = read(pipes[k].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[k]->append(buffer, static_cast<size_t>(got));
            } else {
                pipes[k].fd = -1;
                --open;
            }
        }
    }
    close(output[0]);
    close(errors[0]);
    int waited = 0;
    if (spawned == 0 && waitpid(child, &waited, 0) == child && WIFEXITED(waited))
        run.status = WEXITSTATUS(waited);
    return run;
}

}  // namespace testsupport
