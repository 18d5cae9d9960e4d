#pragma once

namespace Merra {

class CFrame;
struct CRect;

// What a view needs of the context menu it shows on request: the menu is a counted view that
// takes the view's frame, is placed at a point and opens its list there.
class IContextMenu {
public:
    virtual void setFrame(CFrame* frame) = 0;
    virtual void setViewSize(const CRect& rect, bool invalidate) = 0;
    virtual void popup() = 0;
    virtual void remember() = 0;
    virtual void forget() = 0;

protected:
    ~IContextMenu() = default;
};

}  // namespace Merra
