#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

class CFXFilter;

namespace Merra {

// The filter effect's editor: cutoff, resonance, additional and key-track dials, the
// resonance-mode, filter-type, additional-mode and trigger-source menus (headless here: it
// keeps the effect and records the calls made to it).
class CFXFilterEditor : public CFXGenericEditor {
public:
    explicit CFXFilterEditor(CFXFilter* effect);
};

}  // namespace Merra
