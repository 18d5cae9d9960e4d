#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

class CFXPhaser;

namespace Merra {

// The phaser's editor over the generic effect editor (headless here: it records the calls the
// effect makes).
class CFXPhaserEditor : public CFXGenericEditor {
public:
    explicit CFXPhaserEditor(CFXPhaser* effect);

    // Recorded as "setDirty:1" or "setDirty:0".
    void setDirty(bool dirty = true) override;
};

}  // namespace Merra
