#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

class CFXFuzzbox;

namespace Merra {

// The fuzz box's editor: dials for fuzz, the two equaliser bands, output gain and mix, and the
// oversampling menu, over the generic effect editor (headless here: it records the calls the
// effect makes).
class CFXFuzzboxEditor : public CFXGenericEditor {
public:
    explicit CFXFuzzboxEditor(CFXFuzzbox* effect);

    // Recorded as "setDirty:1" or "setDirty:0".
    void setDirty(bool dirty = true) override;
};

}  // namespace Merra
