#include "lib/Merra_CFrame.h"

#include <cstring>

#include "lib/CMerrabelEditor.h"

namespace Merra {

CFrame::CFrame(const CRect& size, CMerrabelEditor* editor) : CViewContainer(size), editor_(editor)
{
    // The frame is its own frame (uncounted) and the attached root of its tree.
    CView::setFrame(this);
    attached_ = true;
}

// The children leave while the frame part still exists: they tell it they are gone.
CFrame::~CFrame()
{
    CFrameLock lock(this);
    removeAll(true);
    modalView_ = focusView_ = mouseOverFrameView_ = nullptr;
}

bool CFrame::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CFrame") == 0 || CViewContainer::isTypeOf(className));
}

CMessageResult CFrame::notify(CBaseObject* sender, const char* message)
{
    const CMessageResult result = CViewContainer::notify(sender, message);
    if (result == kMessageUnknown && editor_ && message)
        editor_->notify(message);
    return result;
}

void CFrame::setDirty(bool dirty)
{
    dirty_ = dirty;
    if (dirty)
        fullRedraw_ = true;
}

void CFrame::invalidRect(CRect rect) { invalidatedRects_.push_back(rect); }

bool CFrame::setModalView(CView* view)
{
    if (view) {
        if (modalView_)
            return false;
        modalView_ = view;
        addView(view);
        return true;
    }
    if (modalView_) {
        CView* leaving = modalView_;
        modalView_ = nullptr;
        removeView(leaving, false);
    }
    return true;
}

void CFrame::setFocusView(CView* view)
{
    if (view == focusView_)
        return;
    CView* previous = focusView_;
    focusView_ = view;
    if (previous) {
        previous->looseFocus();
        if (previous->getWantsFocus())
            previous->setDirty(true);
    }
    if (view) {
        view->takeFocus();
        if (view->getWantsFocus())
            view->setDirty(true);
    }
}

void CFrame::onViewRemoved(CView* view)
{
    if (mouseOverFrameView_ == view)
        mouseOverFrameView_ = nullptr;
    if (focusView_ == view)
        focusView_ = nullptr;
    if (modalView_ == view)
        modalView_ = nullptr;
}

void CFrame::addDirtyRect(const CRect& rect)
{
    if (fullRedraw_)
        return;
    for (const CRect& queued : dirtyRects_)
        if (queued.left <= rect.left && queued.top <= rect.top && queued.right >= rect.right &&
            queued.bottom >= rect.bottom)
            return;
    if (dirtyRects_.size() >= kMaxDirtyRects) {
        fullRedraw_ = true;
        return;
    }
    dirtyRects_.push_back(rect);
}

void CFrame::clearDirtyRects()
{
    dirtyRects_.clear();
    fullRedraw_ = false;
}

void CFrame::setHintText(const char* text) { hintTexts_.emplace_back(text ? text : ""); }

void CFrame::setCursor(int32_t kind)
{
    const bool known = (kind >= 0 && kind <= 6) || kind == 8 || kind == 9;
    cursors_.push_back(known ? kind : 0);
}

void CFrame::beginEdit(Ostra::IPluginParameter* parameter)
{
    if (editor_)
        editor_->beginEdit(parameter);
}

void CFrame::endEdit(Ostra::IPluginParameter* parameter)
{
    if (editor_)
        editor_->endEdit(parameter);
}

void CFrame::performEdit(Ostra::IPluginParameter* parameter)
{
    if (editor_)
        editor_->performEdit(parameter);
}

}  // namespace Merra
