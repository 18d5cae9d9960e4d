#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

class CFXVinylSimulator;

namespace Merra {

// The vinyl simulator's editor over the generic effect editor (headless here: it records the
// calls the effect makes).
class CFXVinylSimulatorEditor : public CFXGenericEditor {
public:
    explicit CFXVinylSimulatorEditor(CFXVinylSimulator* effect);

    // Recorded as "setDirty:1" or "setDirty:0".
    void setDirty(bool dirty = true) override;
};

}  // namespace Merra
