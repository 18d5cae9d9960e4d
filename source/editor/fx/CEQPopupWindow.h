#pragma once

#include "lib/Merra_CViewContainer.h"

namespace Merra {

class CFXSmallEqEditor;

// The EQ window on the EQ tab's page: a container with the window's background that holds the
// EQ window's editor while it is open. GUI thread.
class CEQPopupWindow : public CViewContainer {
public:
    CEQPopupWindow(const CRect& rect, CFrame* frame, CFXSmallEqEditor* owner);
    // Takes its children out without releasing them and tells the owner it is gone.
    ~CEQPopupWindow() override;

    // As the container's, over a snapshot of the children: a child's answer may close the
    // window, which takes the window editor out during the round.
    CMessageResult notify(CBaseObject* sender, const char* message) override;

    CFXSmallEqEditor* getOwner() const { return owner_; }
    void clearOwner() { owner_ = nullptr; }

private:
    CFXSmallEqEditor* owner_;
};

}  // namespace Merra
