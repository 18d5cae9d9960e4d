#pragma once

#include <cstdint>

#include "Controls/Merra_CustomOptionMenu.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/fx/CFXGenericEditor.h"

namespace Merra {

// The look of an effect editor's value boxes on a menu: transparent, the shared label font at
// the item's size, the item's colour and text style.
void styleFXMenu(CCustomOptionMenu& menu, const CSkinFile::textbox_item_t& item);

// A plain menu (never the modulation-aware one, so it takes no dropped sources) over the key's
// text box item, bound to the parameter, with the given choices (kept, not copied) and its frame
// under it, added to the editor.
CCustomOptionMenu* addPlainFXOptionMenu(CFXGenericEditor& editor, const char* key, Ostra::IPluginParameter* parameter,
                                        const char* const* choices, int32_t count);

// The oversampling choices, added at the end of the menu.
void addOversampleEntries(CCustomOptionMenu& menu);

}  // namespace Merra
