#pragma once

#include <functional>
#include <string>
#include <vector>

namespace os {

// Starts a program with an argument vector, never through a shell, and does not wait for it.
// arguments[0] names the program (searched in PATH when it has no '/'). True when the program
// was started; false for an empty vector, a program that cannot be found or run, or a failed
// start. The started program is not a child of this process afterwards, so nothing has to
// reap it.
bool startProcess(const std::vector<std::string>& arguments);

// Replaceable: the starter receives every argument vector in place of the real start. An empty
// function restores the real one.
using ProcessStarter = std::function<bool(const std::vector<std::string>& arguments)>;
void installProcessStarter(ProcessStarter starter);

// Runs a program with an argument vector, never through a shell, and waits for it, reading
// its standard output into output; pump runs every few ms meanwhile (the GUI thread keeps its
// windows answering). Standard input is empty. True when the program ran to its end, with its
// exit code; false when it could not be started or did not end normally. A child id is set to
// the program's process id before the first pump.
using ProcessPump = std::function<void()>;
bool runProcessForOutput(const std::vector<std::string>& arguments, std::string& output, int& exitCode,
                         const ProcessPump& pump = {}, int* childId = nullptr);

// Replaceable: the runner receives every argument vector in place of the real run. An empty
// function restores the real one.
using ProcessRunner = std::function<bool(const std::vector<std::string>& arguments, std::string& output, int& exitCode)>;
void installProcessRunner(ProcessRunner runner);

// True when the program can be run: a name with '/' as given, else found in PATH.
bool findProgram(const std::string& program);

}  // namespace os
