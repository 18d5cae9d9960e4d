#include "source/editor/CToolTipWindow.h"

#include "lib/Merra_CViewContainer.h"

CToolTipWindow::CToolTipWindow() : CView(Merra::CRect(0, 0, 1, 1))
{
    Core::Threads::create_lock(lock_);
    CView::setVisible(false);
}

CToolTipWindow::~CToolTipWindow()
{
    clearTarget();
    Core::Threads::destroy_lock(lock_);
}

void CToolTipWindow::clearTarget()
{
    if (target_)
        target_->forget();
    target_ = nullptr;
}

void CToolTipWindow::setTarget(Merra::CView* view, bool /*byClick*/)
{
    Core::Threads::ScopedLock guard(&lock_);
    if (!view || !isAttached()) {
        clearTarget();
        if (isVisibleInHierarchy() || showing_)
            setVisible(false);
        return;
    }
    if (!view->isTypeOf("CControl") || view == target_)
        return;
    view->remember();
    clearTarget();
    target_ = view;
    setVisible(true);
    if (Merra::CView* parent = getParentView()) {
        parent->setDirty(true);
        if (parent->isTypeOf("CViewContainer"))
            static_cast<Merra::CViewContainer*>(parent)->bringToFront(this);
    }
}

void CToolTipWindow::refresh()
{
    Core::Threads::ScopedLock guard(&lock_);
    if (!target_)
        return;
    if (!target_->isVisibleInHierarchy()) {
        setTarget(nullptr, false);
        return;
    }
    setDirty(true);
}

void CToolTipWindow::setVisible(bool visible)
{
    if (visible == showing_)
        return;
    showing_ = visible;
    CView::setVisible(visible);
}
