#include "source/editor/midi/CMidi_MCA_View.h"

namespace Merra {

CMidi_MCA_View::CMidi_MCA_View(const CRect& size, CFrame* frame, CQuorvel* core) : CView(size, frame), core_(core)
{
    setTransparency(true);
}

}  // namespace Merra
