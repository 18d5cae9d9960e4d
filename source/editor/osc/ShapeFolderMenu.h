#pragma once

// The content-folder menus of the editor's file conversions.

#include <cstdint>
#include <string>
#include <vector>

namespace Merra {
class COptionMenu;
}

// Empties folders and fills the menu with the content folders of a kind; each entry's tag is
// its index in folders | kind << 24. Kind 5: for every expansion kept as a folder on disk, its
// shape folder and each folder under it, as "Create shape|<expansion>/<sub-folder>" with the
// folder itself as "/[root]" ('/' shown as '|', so the entries nest). Other kinds add nothing.
// Nothing happens without a menu.
void buildSampleConversionMenu(int32_t kind, Merra::COptionMenu* menu, std::vector<std::string>& folders,
                               const char* message = nullptr);
