#include "source/editor/fx/CEQPopupWindow.h"

#include <vector>

#include "source/editor/fx/CFXSmallEqEditor.h"

namespace Merra {

CEQPopupWindow::CEQPopupWindow(const CRect& rect, CFrame* frame, CFXSmallEqEditor* owner)
    : CViewContainer(rect, frame, nullptr), owner_(owner)
{
}

CEQPopupWindow::~CEQPopupWindow()
{
    // The window editor belongs to the small editor.
    removeAll(false);
    if (owner_ && owner_->getPopupWindow() == this)
        owner_->clearPopupWindow();
}

CMessageResult CEQPopupWindow::notify(CBaseObject* sender, const char* message)
{
    if (message == kMsgCheckIfViewContainer)
        return kMessageNotified;
    std::vector<CView*> round;
    round.reserve(size_t(getNbViews()));
    for (int32_t i = 0; i < getNbViews(); ++i)
        round.push_back(getView(i));
    // Held through the round: a child taken out meanwhile stays alive until it ends.
    remember();
    for (CView* child : round)
        child->remember();
    CMessageResult last = kMessageUnknown;
    for (CView* child : round) {
        last = child->notify(sender, message);
        if (last == kMessageNotified)
            break;
    }
    for (CView* child : round)
        child->forget();
    if (last == kMessageUnknown)
        last = CView::notify(sender, message);
    forget();
    return last;
}

}  // namespace Merra
