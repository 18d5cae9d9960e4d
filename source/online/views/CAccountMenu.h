#pragma once

#include "lib/Merra_CView.h"

namespace Merra {

class CBitmap;

// The account button of the content manager's main page: a press opens its one-entry menu,
// whose "Logout" tells the frame that the user logs out.
class CAccountMenu : public CView {
public:
    CAccountMenu(const CRect& size, CFrame* frame);
    ~CAccountMenu() override;

    void draw(CDrawContext* context) override;
    // Opens the menu at the view's bottom-left corner.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

private:
    CBitmap* picture_;  // "account.png"; null when the archive lacks it
};

}  // namespace Merra
