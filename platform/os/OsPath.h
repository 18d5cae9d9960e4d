#pragma once

#include <string>

namespace os {

// The system's form of a path: '\' separates folders like '/', as it does everywhere in the
// program, so it becomes '/' before Linux sees the path.
std::string nativePath(const char* path);

}  // namespace os
