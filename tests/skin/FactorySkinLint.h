#pragma once

// Checks a skin's text sources the way the reader will see them: the description lines first,
// every include found and none coming back to a file on its own chain, each key once and none
// ending in a blank, and no "@" reference that leads back to itself or to nothing.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Merra {
class ISkinFileContainer;
}

namespace skinlint {

// Files by their name in the skin ("editor/skin.txt"), bytes as stored.
using SkinFiles = std::map<std::string, std::string>;

// Every file under the folder, named relative to it with "/".
SkinFiles readSkinFolder(const std::filesystem::path& root);

// The factory skin's sources in this tree.
std::filesystem::path factorySkinSources();

// One line per fault, each naming the file or key at fault; empty for a clean skin.
std::vector<std::string> lintSkinText(const SkinFiles& files);

// The pictures the text's bitmap items name ("<item>.bitmap_path"): each must decode from the
// container, and a strip must be height_of_one x num_bitmaps high. One line per fault.
std::vector<std::string> lintSkinPictures(const SkinFiles& files, Merra::ISkinFileContainer& pictures);

}  // namespace skinlint
