#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

class CFXChorus;

namespace Merra {

// The chorus's editor: dials for time, offset, LFO speed, depth and mix and the stages menu,
// over the generic effect editor (headless here: it records the calls the effect makes).
class CFXChorusEditor : public CFXGenericEditor {
public:
    explicit CFXChorusEditor(CFXChorus* effect);

    // Recorded as "setDirty:1" or "setDirty:0".
    void setDirty(bool dirty = true) override;
};

}  // namespace Merra
