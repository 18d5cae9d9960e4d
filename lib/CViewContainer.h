#pragma once

#include <cstdint>
#include <vector>

#include "lib/CView.h"

namespace Merra {

// A view that holds child views. Adding takes over the caller's reference; removing either
// releases the child or hands it back. Showing or hiding the container does the same to its
// children.
class CViewContainer : public CView {
public:
    CViewContainer() = default;
    explicit CViewContainer(const CRect& size) : CView(size) {}
    ~CViewContainer() override;

    void addView(CView* view);
    // False when the view is not a child.
    bool removeView(CView* view, bool withForget);
    // Under the frame lock when the container is in a frame.
    virtual void removeAll(bool withForget);
    void setVisible(bool visible) override;

    int32_t getNumViews() const { return int32_t(children_.size()); }
    CView* getView(int32_t index) const;
    bool isChild(const CView* view) const;

private:
    std::vector<CView*> children_;
};

}  // namespace Merra
