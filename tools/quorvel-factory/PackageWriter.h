#pragma once

// Packs an expansion folder into one content package with the instrument's container writer:
// every file of the tree, by its path relative to the tree, sorted, so the same tree always
// gives the same bytes.

#include <string>

namespace factory {

// Written to output + ".part" first and moved over output at the end, so a failed run leaves no
// half package behind; false with the reason in error.
bool writeContentPackage(const std::string& tree, const std::string& output, std::string& error);

}  // namespace factory
