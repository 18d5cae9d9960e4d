#pragma once

// The list of what goes into one archive: one entry per line, "<source> <entry name>", where the
// name is the rest of the line and may hold spaces. Blank lines and lines starting with '#' are
// skipped. Sources:
//   file:<path>            an authored file, relative to the manifest's folder
//   font:<file>            a file of the font folder given to the packer
//   png:<w>x<h>:<rrggbb>   a one-colour placeholder image
//   wav:tone:<hz>          a one-second sine placeholder
//   wav:noise:<seed>       a half-second quiet noise placeholder
//   shaper:N               waveshaper transfer table N (0..9)
//   zip:<name>,<name>...   a zip archive of empty entries (nothing after ':' for none); an
//                          item <name>=<source> takes its bytes from that source instead, and
//                          an item <folder>/=tree:<folder> adds every file below a folder that
//                          a build-time tool wrote, as <folder>/<its path there>, in name order
//                          (none when the packer is given no such folder). A name written in
//                          the line holds no blank, as the line's first blank ends the source;
//                          a tree's names may hold blanks.
//   generated:<file>       a file a build-time tool wrote into the folder given to the packer;
//                          an empty file when the packer is given none
//   empty                  an empty file

#include <string>
#include <vector>

namespace pack {

struct ManifestEntry {
    int line;
    std::string source;
    std::string name;
};

struct PackSettings {
    std::string manifestFolder;
    std::string fontFolder;
    std::string stagingFolder;  // generated placeholders are written here
    std::string generatedFolder;  // files written by the build's generators; empty: none yet
};

// False with a message naming the line when the manifest cannot be read or a line has no name.
bool readManifest(const std::string& path, std::vector<ManifestEntry>& entries, std::string& error);

// The file that holds the entry's content, generated first when the source asks for it; an
// empty text with a message when the source is unknown or cannot be made.
std::string materialize(const ManifestEntry& entry, const PackSettings& settings, std::string& error);

}  // namespace pack
