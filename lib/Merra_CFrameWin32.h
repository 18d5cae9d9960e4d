#pragma once

#include <atomic>
#include <cstdint>

#include "CORE/CTaskThread.h"
#include "framework/CKeyCode.h"
#include "lib/Merra_IFrame.h"
#include "platform/gui/window/GuiEvent.h"
#include "platform/os/OsWindow.h"

namespace gui {
class NativeWindow;
}

namespace Merra {

// The frame's window on the window platform: a child of the host's window whose events reach
// the frame in GUI units (window pixels divided by the editor's zoom), whose unhandled keys go
// on to the host's top-level window, and which answers the frame's questions about position,
// size, pointer, cursors and invalidation. Created, used and closed on the GUI thread; paint,
// drawSoftware and onRepaintTimer take the frame lock.
class CFrameWin32 : public IFrame {
public:
    CFrameWin32(CFrame* frame, const CRect& rect, void* parentWindow);
    ~CFrameWin32() override;

    int32_t open() override;
    void close() override;
    bool updateSizeFromEditor() override;
    bool getPosition(CPoint& point) override;
    // Window pixels.
    bool setSize(const CRect& rect) override;
    bool getSize(CRect& rect) override;
    bool getCurrentMousePosition(CPoint& point) override;
    bool getCurrentMouseButtons(CButtonState& buttons) override;
    bool setCursor(int32_t kind) override;
    // False: bitmaps hand out no pixels yet, so no cursor can be made from one.
    bool setCustomCursor(CBitmap* bitmap, uint8_t hotSpotX, uint8_t hotSpotY) override;
    // GUI units: zoomed, left and top truncated, right and bottom rounded up.
    bool invalidRect(const CRect& rect) override;
    // The same, remembered as the collected area's request until the next paint.
    bool invalidCollectedRect(const CRect& rect) override;
    // Null without a callback or when the window platform cannot make the field.
    IOSTextEdit* createTextEdit(CFrame* frame, ITextEditCallback* callback) override;
    IOSOptionMenu* createOptionMenu(CFrame* frame) override;
    void* getWindowHandle() override { return window_; }
    void drawSoftware() override;
    void setFrameRate(int32_t framesPerSecond) override;
    bool isShown() override;

    // Copies the frame's back buffer onto the window, only the damaged part for a paint that
    // damage asked for; the handle only says whether a paint message asked for it.
    virtual void paint(os::WindowHandle window);
    virtual void onRepaintTimer();

    // The window's event procedure: the object is the window's user data.
    static intptr_t windowProc(os::WindowHandle window, const gui::GuiEvent& event);
    // Windows virtual key to the framework's key code; 0 for keys the views never see.
    static uint8_t translateVirtualKey(uint32_t virtualKey);

    // For the OpenGL window's own open and close.
    bool registerWindowClass();
    void unregisterWindowClass();
    // Stops and deletes the repaint timer; waits for it unless called on its own thread.
    void releaseRepaintTimer();

    const char16_t* getClassName() const { return className_; }
    int32_t getFrameRate() const { return frameRate_; }
    bool getPaintedFlag() const { return painted_; }
    // The repaint timer's interval in ms; 0 without a timer.
    int32_t getRepaintInterval() const;
    // Windows of this kind open in the process.
    static int32_t getInstanceCount();

protected:
    // The window's damage (window pixels) that asked for the paint running now; false for a
    // paint that no damage asked for (paintDefault, a size change).
    bool getPaintDamage(CRect& pixels) const
    {
        pixels = paintDamage_;
        return hasPaintDamage_;
    }
    // True when the paint's damage is exactly what the idle pass asked for (the collected
    // rectangles cover it); the request is forgotten either way.
    bool takeCollectedDamage(const CRect& damage);
    // A software-painting window starts this: a thread calling onRepaintTimer every interval.
    bool startRepaintTimer();
    gui::NativeWindow* nativeWindow() const { return native_; }
    CFrame* getFrame() const { return frame_; }
    void* getParentWindow() const { return parentWindow_; }
    const CRect& getWindowRect() const { return windowRect_; }
    // The editor's zoomed size becomes the window's size rectangle.
    void takeEditorSize();
    // The child window of the size rectangle with its native window of the visual (0: the
    // system's own), wired to windowProc; false when it cannot be made.
    bool createChildWindow(uintptr_t visual);
    void destroyChildWindow();
    // Frees the software buffer and unregisters the window class.
    void closeWindowClass();

private:
    friend class CDropTarget;  // hands drags to the frame

    struct RepaintTimer {
        Core::Threads::CTaskThread* task = nullptr;
        std::atomic<bool> running{false};
        std::atomic<int32_t> intervalMs{40};
        std::atomic<bool> orphaned{false};
    };

    intptr_t handleEvent(const gui::GuiEvent& event);
    // GUI units of a window point.
    CPoint toGui(int32_t x, int32_t y) const;
    // Zooms and rounds outwards to whole pixels.
    void invalidatePixels(const CRect& guiRect);
    // Cuts a back-buffer copy down to the damage of the paint running now, if it has one.
    void damagedPart(CRect& destination, CRect& source) const;
    void mouseDown(const gui::GuiEvent& event, CButtonState buttons);
    intptr_t key(const gui::GuiEvent& event);

    CFrame* frame_;  // the owner; not counted
    void* parentWindow_;
    os::WindowHandle window_ = nullptr;
    char16_t className_[256] = {};
    bool swappedButtons_ = false;
    bool leaveTracking_ = false;
    bool focused_ = false;
    uint8_t* softwareBuffer_ = nullptr;
    CRect windowRect_;
    CRect sourceRect_;
    int32_t frameRate_ = 25;
    std::atomic<bool> painted_{true};
    RepaintTimer* repaintTimer_ = nullptr;
    gui::NativeWindow* native_ = nullptr;  // the window's native window; null on a record only
    CRect paintDamage_;
    bool hasPaintDamage_ = false;
    CRect collectedDamage_;  // window pixels; empty without a request
    // Zoomed and rounded outwards to whole pixels, as the window's damage takes it.
    CRect toDamagePixels(const CRect& guiRect) const;
};

}  // namespace Merra
