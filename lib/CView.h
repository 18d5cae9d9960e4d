#pragma once

#include "lib/CBaseObject.h"
#include "lib/Merra_CRect.h"

namespace Merra {

class CFrame;
class CViewContainer;

// A rectangle of the editor that can be shown, hidden and marked for redrawing. Headless:
// it keeps the state that drawing will read, and hands named messages to its handlers.
class CView : public CBaseObject {
public:
    CView() = default;
    explicit CView(const CRect& size) : viewSize_(size) {}
    ~CView() override = default;

    virtual void setDirty(bool dirty) { dirty_ = dirty; }
    bool isDirty() const { return dirty_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }

    void setViewSize(const CRect& size) { viewSize_ = size; }
    const CRect& getViewSize() const { return viewSize_; }

    CViewContainer* getParentView() const { return parent_; }
    // The frame at the root of the view's tree, null while the view is not in one.
    virtual CFrame* getFrame() const;

private:
    friend class CViewContainer;

    CRect viewSize_;
    CViewContainer* parent_ = nullptr;
    bool visible_ = true;
    bool dirty_ = false;
};

}  // namespace Merra
