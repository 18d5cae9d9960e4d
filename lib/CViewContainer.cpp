/*
 * Keeps the child list and the children's parent pointers in step, which is what lets a view find
 * its frame. The container holds one reference per child, dropped on removal with forget and
 * otherwise left to the caller.
 */
#include "lib/CViewContainer.h"

#include <algorithm>

#include "lib/CFrame.h"

namespace Merra {

CViewContainer::~CViewContainer() { removeAll(true); }

void CViewContainer::addView(CView* view)
{
    // For a null or repeated view nothing changes, and the reference stays with the caller.
    if (!view || isChild(view))
        return;
    view->parent_ = this;
    children_.push_back(view);
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    auto found = std::find(children_.begin(), children_.end(), view);
    if (found == children_.end())
        return false;
    children_.erase(found);
    view->parent_ = nullptr;
    if (withForget)
        view->forget();
    return true;
}

void CViewContainer::removeAll(bool withForget)
{
    CFrameLock guard(getFrame());
    std::vector<CView*> removed;
    // Emptied before the first forget, so a child's destructor cannot disturb the loop.
    removed.swap(children_);
    for (CView* view : removed) {
        view->parent_ = nullptr;
        if (withForget)
            view->forget();
    }
}

void CViewContainer::setVisible(bool visible)
{
    CView::setVisible(visible);
    for (CView* view : children_)
        view->setVisible(visible);
}

CView* CViewContainer::getView(int32_t index) const
{
    return index >= 0 && index < getNumViews() ? children_[size_t(index)] : nullptr;
}

bool CViewContainer::isChild(const CView* view) const
{
    return std::find(children_.begin(), children_.end(), view) != children_.end();
}

}  // namespace Merra
