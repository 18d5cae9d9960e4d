#pragma once

// Checks a skin's text sources the way the reader will see them: the description lines first,
// every include found and none coming back to a file on its own chain, each key once and none
// ending in a blank, and no "@" reference that leads back to itself or to nothing.

#include <filesystem>
#include <map>
#include <set>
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

// A built-in variant skin's text: its own description and changed keys first, then an include
// of the factory skin's text as "editor/factory.txt", where those keys are given once more.
std::vector<std::string> lintVariantSkinText(const SkinFiles& files);
// The lint with the keys that may be given twice.
std::vector<std::string> lintSkinTextOverriding(const SkinFiles& files, const std::set<std::string>& overrides);
// The files the build makes a variant's zip from: the factory skin's sources, its skin text as
// "editor/factory.txt", and the variant's own sources (resources/skins/<variant>) over them.
SkinFiles variantSkinSources(const std::string& variant);
constexpr char kVariantBaseText[] = "editor/factory.txt";

// The pictures the text's bitmap items name ("<item>.bitmap_path"): each must decode from the
// container, and a strip must be height_of_one x num_bitmaps high. One line per fault.
std::vector<std::string> lintSkinPictures(const SkinFiles& files, Merra::ISkinFileContainer& pictures);

}  // namespace skinlint
