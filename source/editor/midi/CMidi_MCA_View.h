#pragma once

#include "lib/Merra_CView.h"

class CQuorvel;

namespace Merra {

// The MIDI controller assignment list of the system page's "MIDI" tab. For now a plain view of
// its rectangle that keeps its core: the list itself, its reload and its menu come later.
class CMidi_MCA_View : public CView {
public:
    CMidi_MCA_View(const CRect& size, CFrame* frame, CQuorvel* core);

    CQuorvel* getCore() const { return core_; }

private:
    CQuorvel* core_;
};

}  // namespace Merra
