#pragma once

#include "Controls/Merra_ActionButton.h"

namespace Merra {

// A button without a picture of its own, over one drawn in its page's background: it only
// shades its area, lighter under the mouse and darker when disabled.
class CMGRSingleActionButton : public Merra_ActionButton {
public:
    CMGRSingleActionButton(const CRect& size, CFrame* frame, int32_t tag);

    void draw(CDrawContext* context) override;
};

}  // namespace Merra
