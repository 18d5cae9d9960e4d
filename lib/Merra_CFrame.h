#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "CORE/Lock.h"
#include "lib/Merra_CViewContainer.h"

namespace Ostra {
class IPluginParameter;
}

namespace Merra {

class CAggRenderer;
class CDirtyRectHelper;
class CDrawContext;
class CMerrabelEditor;
class IFrame;
class IOSBitmap;
class IOSOptionMenu;
class IOSTextEdit;
class ITextEditCallback;

// The root view of one editor window. It holds the view tree, owns the platform window, keeps
// the modal and focus views and the last mouse state, collects dirty rectangles and paints them
// under its frame lock, and passes parameter edits, hint texts and unhandled messages on to the
// editor. Everything is in GUI units; the platform window converts to window pixels.
//
// The frame lock is re-entrant. Painting, view-tree changes and dirty-rectangle collection take
// it, so views may mark themselves dirty from the timer thread while the GUI thread paints.
// Events and focus changes run on the GUI thread without it.
class CFrame : public CViewContainer {
public:
    // Creates and opens the platform window; the first paint repaints everything.
    explicit CFrame(const CRect& size = CRect(), void* parentWindow = nullptr, CMerrabelEditor* editor = nullptr);
    // A fresh frame on the same rectangle, parent and editor, with copies of the children and
    // a window, lists and lock of its own.
    CFrame(const CFrame& other);
    ~CFrame() override;

    CMessageResult notify(CBaseObject* sender, const char* message) override;
    // Sends the notice once the notice the frame delivers now has reached every view; asked for
    // again before then, by any view, it still goes out once, from the first sender. Outside a
    // delivery it goes out at once. For a follow-up that every view of a kind raises from one
    // broadcast: one walk of the tree instead of one per view.
    void notifyAfterDelivery(CBaseObject* sender, const char* message);
    // Repaints the collected rectangles, or everything when the frame is dirty.
    void draw(CDrawContext* context) override;
    // Paints one rectangle without the lock; without a context, through a new OpenGL context
    // of its own, which draws nothing until bound to a nanovg context.
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    // Only stores the flag: a dirty frame is repainted whole at the next draw.
    void setDirty(bool dirty = true) override;
    void invalidRect(CRect rect) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool onWheelAxis(const CPoint& where, int32_t axis, float distance, const CButtonState& buttons) override;
    CButtonState getMouseButtons() override;
    int32_t onKeyDown(CKeyCode& key) override;
    int32_t onKeyUp(CKeyCode& key) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    CMerrabelEditor* getEditor() const override { return editor_; }
    bool isTypeOf(const char* className) const override;
    CView* newCopy() const override { return new CFrame(*this); }
    const char* getClassName() const override { return "CFrame"; }
    bool removeView(CView* view, bool withForget = true) override;
    bool removeAll(bool withForget = true) override;
    bool advanceNextFocusView(CView* focusView, bool reverse = false) override;

    // The platform window's software paint (the OpenGL window does nothing there).
    virtual void paintNow();
    virtual uint32_t getTicks();
    // The window's top-left corner; (0, 0) without a window.
    virtual void getPosition(double& x, double& y);
    // Sizes the window to width x height (GUI units, zoomed for the window) from the frame's
    // origin; the view rectangle keeps its size but is invalidated.
    virtual bool setSize(double width, double height);
    virtual bool getSize(CRect& rect) { return getPlatformSize(rect); }
    // In window pixels; false without a window.
    virtual bool getPlatformSize(CRect& rect);
    // Refused while another modal view is set or when the view is attached already; null
    // removes the current one without releasing it.
    virtual bool setModalView(CView* view);
    virtual CView* getModalView() const { return modalView_; }
    // Dropped without an editor or without a parameter.
    virtual void beginEdit(Ostra::IPluginParameter* parameter);
    virtual void endEdit(Ostra::IPluginParameter* parameter);
    virtual void performEdit(Ostra::IPluginParameter* parameter);
    // Of the last mouse or wheel event; (-1, -1) before the first.
    virtual CPoint getCurrentMouseLocation() const { return mouseLocation_; }
    virtual bool getCurrentMouseLocationOut(CPoint& where) const;
    virtual void setCursor(int32_t kind);
    virtual void setCustomCursor(CBitmap* bitmap, uint8_t hotSpotX, uint8_t hotSpotY);
    // Calls made while another focus change is running are ignored. The new view's takeFocus
    // is not called; the old one gets looseFocus.
    virtual void setFocusView(CView* view);
    virtual CView* getFocusView() const { return focusView_; }
    // Forgets the view as mouse-over, focus and modal view; views call it as they detach.
    virtual void onViewRemoved(CView* view);
    virtual IOSOptionMenu* createOptionMenu();
    virtual IOSTextEdit* createTextEdit(ITextEditCallback* callback);
    virtual void setHintText(const char* text);

    // In frame coordinates; any thread. Equal and contained rectangles are dropped; from 512
    // collected on, the frame is marked dirty instead.
    void addDirtyRect(const CRect& rect);
    // True when a collected rectangle equals or contains the rectangle.
    bool isRectCovered(const CRect& rect);
    // What the next draw repaints: the union of the collected rectangles, or the whole view
    // when the frame is dirty; false when nothing waits.
    bool getDirtyArea(CRect& area);
    // Hands that area to the window for its next paint; false (and no paint asked for) when
    // nothing waits. The idle pass calls it.
    bool invalidateDirtyArea();
    // The rectangles a paint draws now, taken from the collected ones: the whole view when the
    // frame is dirty, else the collected rectangles merged and grown to whole window pixels;
    // empty when nothing waits. Both lists start empty again. Under the frame lock.
    const std::vector<CRect>& takePaintAreas();
    // What the last takePaintAreas handed out: the areas the last paint drew.
    const std::vector<CRect>& getPaintedAreas() const { return paintAreas_; }
    // Paints made since the frame opened (draws that found something to paint).
    int64_t getDrawCount() const { return drawCount_.load(std::memory_order_relaxed); }
    // Not counted; null once the editor's close has closed it.
    IFrame* getPlatformFrame() const { return platformFrame_; }
    // A new OpenGL context on this frame and its window, unbound; the caller owns it.
    CDrawContext* createDrawContext();
    void updateSizeFromEditor();
    // Between GUI units and window pixels with the editor's zoom; unchanged without an editor.
    void toGuiPoint(CPoint& out, CPoint& point) const;
    void toGuiRect(CRect& out, CRect& rect) const;
    void toPlatformRect(CRect& out, CRect& rect) const;

    // The software paint's renderer and back buffer; the frame owns what it is given and
    // releases and destroys it with itself or when it is replaced.
    void setSoftwareBuffers(CAggRenderer* renderer, IOSBitmap* backBuffer);
    CAggRenderer* getSoftwareRenderer() const { return softwareRenderer_; }
    IOSBitmap* getBackBuffer() const { return backBuffer_; }
    // The collected rectangles; read under the frame lock when other threads add.
    const CDirtyRectHelper& getDirtyRects() const { return *collecting_; }
    void* getParentWindow() const { return parentWindow_; }
    // Closes and releases the window; the editor's close does this before it lets go of a
    // frame that may still have other holders. Later window calls do nothing.
    void closePlatformFrame();
    void setEditor(CMerrabelEditor* editor) { editor_ = editor; }
    // Its views' thread until a window system's loop pumps (a copy: the thread that copied).
    std::thread::id getMadeOnThread() const { return madeOn_; }

    void lock() { Core::Threads::lock(frameLock_); }
    void unlock() { Core::Threads::unlock(frameLock_); }
    bool tryLock() { return Core::Threads::try_lock(frameLock_); }
    // A view marked dirty while another thread held the lock queues its area at the next idle
    // pass instead: the audio thread (a parameter the host or MIDI moves) must never wait here.
    void noteMissedDirtyView() { missedDirtyViews_.store(true, std::memory_order_release); }
    bool takeMissedDirtyViews() { return missedDirtyViews_.exchange(false, std::memory_order_acq_rel); }

    static constexpr int32_t kMaxDirtyRects = 512;

private:
    void construct();
    // The rectangle grown to whole pixels of what is painted (the back buffer of a software paint,
    // the window otherwise), within the view.
    CRect toWholePixels(const CRect& rect) const;
    // Unites areas that share pixels until none do.
    static void mergeOverlappingAreas(std::vector<CRect>& areas);
    // Draws one rectangle clipped to the context's clip, then restores the clip.
    void paintRect(CDrawContext* context, const CRect& rect, bool rememberContext);
    CPoint toChildPoint(const CPoint& where) const;
    bool takesEvent(CView* view, const CPoint& local, const CButtonState& buttons) const;
    void deliverWaitingNotices();

    struct waiting_notice_t {
        CBaseObject* sender;  // remembered while the notice waits
        const char* message;
    };

    void* parentWindow_;
    CMerrabelEditor* editor_;
    CView* modalView_ = nullptr;
    CView* focusView_ = nullptr;
    CAggRenderer* softwareRenderer_ = nullptr;
    IOSBitmap* backBuffer_ = nullptr;
    IOSBitmap* secondBitmap_ = nullptr;
    CDirtyRectHelper* collecting_ = nullptr;
    CDirtyRectHelper* painting_ = nullptr;
    IFrame* platformFrame_ = nullptr;
    CPoint mouseLocation_{-1.0, -1.0};
    CButtonState mouseButtons_ = 0;
    Core::Threads::Lock frameLock_;
    std::atomic<bool> missedDirtyViews_{false};
    std::atomic<bool> wholeRepaintAsked_{false};
    std::atomic<int64_t> drawCount_{0};
    std::vector<CRect> paintAreas_;
    int32_t deliveries_ = 0;
    bool deliveringWaiting_ = false;
    std::vector<waiting_notice_t> waitingNotices_;
    const std::thread::id madeOn_ = std::this_thread::get_id();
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
