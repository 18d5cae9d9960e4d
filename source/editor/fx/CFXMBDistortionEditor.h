#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

class CFXMBDistortion;

namespace Merra {

// The multiband distortion's editor: the two split dials, per band a distortion and a gain
// dial with mute and solo switches, and the mix, over the generic effect editor (headless
// here: it records the calls the effect makes).
class CFXMBDistortionEditor : public CFXGenericEditor {
public:
    explicit CFXMBDistortionEditor(CFXMBDistortion* effect);

    // Recorded as "setDirty:1" or "setDirty:0".
    void setDirty(bool dirty = true) override;
};

}  // namespace Merra
