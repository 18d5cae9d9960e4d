#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "lib/Merra_CViewContainer.h"

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CMerrabelEditor;

// The root of an editor's view tree, without a window yet: it owns the frame lock (painting and
// changes of the tree; the holder may take it again), the modal and focus views and the last
// mouse state, and collects what it would hand to the window (dirty and invalidated
// rectangles, hint texts, cursors) so that callers can read it back. Edits go to the editor.
class CFrame : public CViewContainer {
public:
    explicit CFrame(const CRect& size = CRect(), CMerrabelEditor* editor = nullptr);
    ~CFrame() override;

    bool isTypeOf(const char* className) const override;
    const char* getClassName() const override { return "CFrame"; }
    CMessageResult notify(CBaseObject* sender, const char* message) override;
    // Marks the whole frame for the next paint.
    void setDirty(bool dirty = true) override;
    // In frame coordinates; goes to the window at once.
    void invalidRect(CRect rect) override;

    void lock() { frameLock_.lock(); }
    void unlock() { frameLock_.unlock(); }
    bool tryLock() { return frameLock_.try_lock(); }

    // Refused while another modal view is set; null removes the current one without releasing it.
    bool setModalView(CView* view);
    CView* getModalView() const { return modalView_; }
    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView_; }
    void setMouseOverView(CView* view) { mouseOverFrameView_ = view; }
    CView* getFrameMouseOverView() const { return mouseOverFrameView_; }
    // Forgets the view as mouse-over and focus view.
    void onViewRemoved(CView* view);

    void setCurrentMouseLocation(const CPoint& where) { mouseLocation_ = where; }
    void getCurrentMouseLocation(CPoint& where) const { where = mouseLocation_; }
    void setMouseButtons(CButtonState buttons) { mouseButtons_ = buttons; }
    CButtonState getMouseButtons() override { return mouseButtons_; }

    CMerrabelEditor* getEditor() const override { return editor_; }
    void setEditor(CMerrabelEditor* editor) { editor_ = editor; }

    // Queued unless an equal or containing rectangle is; from 512 on, the whole frame instead.
    void addDirtyRect(const CRect& rect);
    const std::vector<CRect>& getDirtyRects() const { return dirtyRects_; }
    bool isFullRedrawPending() const { return fullRedraw_; }
    void clearDirtyRects();
    const std::vector<CRect>& getInvalidatedRects() const { return invalidatedRects_; }
    void clearInvalidatedRects() { invalidatedRects_.clear(); }

    void setHintText(const char* text);
    const std::vector<std::string>& getHintTexts() const { return hintTexts_; }
    void setCursor(int32_t kind);
    // The cursor kinds set so far; unknown kinds are stored as the arrow (0).
    const std::vector<int32_t>& getCursors() const { return cursors_; }

    void beginEdit(Ostra::IPluginParameter* parameter);
    void endEdit(Ostra::IPluginParameter* parameter);
    void performEdit(Ostra::IPluginParameter* parameter);

    static constexpr size_t kMaxDirtyRects = 512;

private:
    std::recursive_mutex frameLock_;
    CMerrabelEditor* editor_;
    CView* modalView_ = nullptr;
    CView* focusView_ = nullptr;
    CView* mouseOverFrameView_ = nullptr;
    CPoint mouseLocation_;
    CButtonState mouseButtons_ = 0;
    std::vector<CRect> dirtyRects_;
    bool fullRedraw_ = false;
    std::vector<CRect> invalidatedRects_;
    std::vector<std::string> hintTexts_;
    std::vector<int32_t> cursors_;
};

// Holds a frame's lock for one scope. A null frame, or a view outside any frame, takes none.
class CFrameLock {
public:
    explicit CFrameLock(CFrame* frame) : frame_(frame)
    {
        if (frame_)
            frame_->lock();
    }
    explicit CFrameLock(const CView* view) : CFrameLock(view ? view->getFrame() : nullptr) {}
    ~CFrameLock()
    {
        if (frame_)
            frame_->unlock();
    }
    CFrameLock(const CFrameLock&) = delete;
    CFrameLock& operator=(const CFrameLock&) = delete;

    bool holdsLock() const { return frame_ != nullptr; }

private:
    CFrame* frame_;
};

}  // namespace Merra
