#pragma once

#include "source/editor/fx/CFXGenericEditor.h"

class CFXTranceGate;
class CQuorvel;

namespace Merra {

// The trance-gate effect's editor: the mix dial and a menu of the active gates, one of which
// the effect follows (headless here: it records the calls the effect makes).
class CFXTranceGateEditor : public CFXGenericEditor {
public:
    CFXTranceGateEditor(CFXTranceGate* effect, CQuorvel* core);

    // Rebuilds the gate menu from the active gates; recorded as "refreshPatternMenu".
    void refreshPatternMenu();

    CQuorvel* getCore() const { return core_; }

private:
    CQuorvel* core_;
};

}  // namespace Merra
