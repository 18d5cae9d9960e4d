#pragma once

// Zips a folder tree reproducibly: entries sorted by name, one fixed date, no extra fields.

#include <string>

namespace skintool {

// False, with the reason in `error`, when a file cannot be read or the archive written.
bool zipTree(const std::string& root, const std::string& zipPath, std::string& error);

}  // namespace skintool
