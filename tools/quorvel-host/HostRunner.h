#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quorvelhost {

// One run of the test host over its arguments (without the program name): loads the module,
// prints its description, renders and reports. Returns the exit code: 0 done, 1 a failure
// (module, entry point, files), 2 bad arguments.
int runHost(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace quorvelhost
