#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

class CFXClipper;

namespace Merra {

// The clipper's editor: threshold, filter, gain and mix dials over the generic effect editor
// (headless here).
class CFXClipperEditor : public CFXGenericEditor {
public:
    explicit CFXClipperEditor(CFXClipper* effect);
};

}  // namespace Merra
