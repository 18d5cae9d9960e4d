#pragma once

#include "lib/Merra_CViewContainer.h"

namespace Merra {

class CMGRBase;

// The content manager's account page, shown once the user is logged in: its background with
// the account's details and expansions over it.
class CMGRMain : public CViewContainer {
public:
    CMGRMain(const CRect& size, CFrame* frame, CMGRBase* window);

    // The page's own visibility only; the children keep theirs.
    void setVisible(bool visible) override;

    CMGRBase* getWindow() const { return window_; }

private:
    CMGRBase* window_;  // the owner
};

}  // namespace Merra
