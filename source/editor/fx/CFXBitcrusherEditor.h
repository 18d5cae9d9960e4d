#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

class CFXBitcrusher;

namespace Merra {

// The bit crusher's editor: dials for bits, rate, jitter, jitter speed and mix over the generic
// effect editor (headless here: it records the calls the effect makes).
class CFXBitcrusherEditor : public CFXGenericEditor {
public:
    explicit CFXBitcrusherEditor(CFXBitcrusher* effect);

    // Recorded as "setDirty:1" or "setDirty:0".
    void setDirty(bool dirty = true) override;
};

}  // namespace Merra
