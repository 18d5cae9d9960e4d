#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

class CFXModMaster;

namespace Merra {

// Multi Mod's editor: dials for frequency, strength, the LFO's amounts, phase, rate and offset,
// menus for mode, shape, sync and retrigger, and the mix, over the generic effect editor
// (headless here: it records the calls the effect makes).
class CFXModMasterEditor : public CFXGenericEditor {
public:
    explicit CFXModMasterEditor(CFXModMaster* effect);

    // Recorded as "setDirty:1" or "setDirty:0".
    void setDirty(bool dirty = true) override;
};

}  // namespace Merra
