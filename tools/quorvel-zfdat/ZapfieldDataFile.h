#pragma once

// The game's data file "zf.dat": every asset of the name table drawn or synthesised, the game
// font copied from a TrueType file, stored in a compressed and scrambled data store under
// "/" + the asset's path.

#include <string>

namespace zfdat {

// The store's bytes; empty, with the reason in error, when an asset cannot be made or the
// font not read.
std::string buildDataFile(const std::string& fontFile, std::string& error);

}  // namespace zfdat
