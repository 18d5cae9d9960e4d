#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

namespace Merra {

// The vintage reverb's editor over the generic effect editor (headless here).
class CFXYVReverbEditor : public CFXGenericEditor {
public:
    explicit CFXYVReverbEditor(CInsertFX* effect) : CFXGenericEditor(effect) {}
};

}  // namespace Merra
