#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

class CFXFlanger;

namespace Merra {

// The flanger's editor over the generic effect editor (headless here: it records the calls the
// effect makes).
class CFXFlangerEditor : public CFXGenericEditor {
public:
    explicit CFXFlangerEditor(CFXFlanger* effect);

    // Recorded as "setDirty:1" or "setDirty:0".
    void setDirty(bool dirty = true) override;
};

}  // namespace Merra
