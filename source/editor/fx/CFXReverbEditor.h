#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

class CFXReverb;

namespace Merra {

// The trash reverb's editor: seven dials over the generic effect editor (headless here).
class CFXReverbEditor : public CFXGenericEditor {
public:
    explicit CFXReverbEditor(CFXReverb* effect);
};

}  // namespace Merra
