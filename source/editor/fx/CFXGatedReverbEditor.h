#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

class CFXGatedReverb;

namespace Merra {

// The gated reverb's editor: the note menu and three dials over the generic effect editor (headless here).
class CFXGatedReverbEditor : public CFXGenericEditor {
public:
    explicit CFXGatedReverbEditor(CFXGatedReverb* effect);
};

}  // namespace Merra
