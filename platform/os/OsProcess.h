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

// Test seam: the starter receives every argument vector in place of the real start. An empty
// function restores the real one.
using ProcessStarter = std::function<bool(const std::vector<std::string>& arguments)>;
void installProcessStarter(ProcessStarter starter);

}  // namespace os
