#pragma once

// The content-folder menus of the editor's file conversions.

#include <cstdint>
#include <string>
#include <vector>

namespace Merra {
class CMenuItem;
class COptionMenu;
}

// Empties folders and fills the menu with the content folders of a kind; each entry's tag is
// its index in folders | kind << 24, each folder ends in '/'. For every expansion kept as a
// folder on disk: its content folder of the kind as "<title><expansion>/[root]" and each folder
// in it as "<title><expansion>/<sub-folder>" ('/' shown as '|', so the entries nest). Kinds 1
// and 2 list the samples folder ("Convert multisample|"), 4 the shapes ("Convert shape|"), 7 the
// resampler folder ("Convert resampler file|"), 8 and 9 the granular folder ("Convert granular
// file|"), one level deep in natural order; 5 the shapes with every folder below them ("Create
// shape|"). A message replaces the title. Kind 3 is the single entry "Trim Multisamples".
// Nothing happens without a menu.
void buildSampleConversionMenu(int32_t kind, Merra::COptionMenu* menu, std::vector<std::string>& folders,
                               const char* message = nullptr);

// The conversion kind in an entry's tag (its top 8 bits); 0 for no entry.
int32_t getViewTagKind(const Merra::CMenuItem* item);
