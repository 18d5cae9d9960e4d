#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

class CFXDistortion;

namespace Merra {

// The distortion's editor: dials for level, gain, mix, tone, symmetry and clip filter and the
// algorithm and oversampling menus, over the generic effect editor (headless here: it records
// the calls the effect makes).
class CFXDistortionEditor : public CFXGenericEditor {
public:
    explicit CFXDistortionEditor(CFXDistortion* effect);

    // Recorded as "setDirty:1" or "setDirty:0".
    void setDirty(bool dirty = true) override;
};

}  // namespace Merra
