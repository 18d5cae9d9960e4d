#pragma once

// A child window of a host's window (or of another of ours), as the GUI framework's platform
// window needs it. Only the GUI thread calls it, except invalidate, which any thread may call.

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/gui/window/GuiEvent.h"

namespace gui {

class WindowSystem;

// Cursor shapes by the framework's kinds: 1 wait, 2 size west-east, 3 size north-south,
// 4 size all, 5 size north-east/south-west, 6 size north-west/south-east, 8 no, 9 hand;
// every other kind is the arrow.
constexpr int kCursorKinds = 10;

class NativeWindow {
public:
    using EventHandler = std::function<void(const GuiEvent&)>;

    virtual ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    // The native id (an X11 window id); what a host or a child takes as its parent.
    virtual uintptr_t handle() const = 0;
    virtual uintptr_t parentHandle() const = 0;
    int width() const { return width_; }
    int height() const { return height_; }
    // Resizes this window only; the host is told by the caller.
    virtual bool setSize(int width, int height) = 0;

    void setEventHandler(EventHandler handler) { handler_ = std::move(handler); }
    void deliver(const GuiEvent& event)
    {
        if (handler_)
            handler_(event);
    }

    // Any thread: merges the rectangle (window pixels, right and bottom exclusive) into the
    // damage the next pump paints, and wakes the loop.
    void invalidate(int left, int top, int right, int bottom);
    // GUI thread: takes the merged damage; false when there is none.
    bool takeDamage(int& left, int& top, int& right, int& bottom);

    // False while the window cannot be seen because it or a parent is unmapped (a host that
    // hides the editor's window without closing it).
    virtual bool isViewable() { return true; }
    // The window's top-left corner in screen pixels.
    virtual bool screenOrigin(int& x, int& y) = 0;
    // Pointer position in this window's pixels and the held buttons and modifiers.
    virtual bool pointerState(int& x, int& y, uint32_t& buttons) = 0;
    virtual bool buttonsSwapped() = 0;
    // Capture: an active grab of the pointer.
    virtual bool grabPointer() = 0;
    virtual void ungrabPointer() = 0;
    virtual bool hasGrab() const = 0;
    // Keys of the whole display to this window, for pop-ups; false where there is none.
    virtual bool grabKeyboard() { return false; }
    virtual void ungrabKeyboard() {}
    virtual void takeFocus() = 0;
    virtual bool setCursor(int kind) = 0;
    // A cursor from premultiplied RGBA pixels with its hot spot.
    virtual bool setCustomCursor(const uint8_t* rgba, int width, int height, int hotX, int hotY) = 0;
    // Sends a key event to the top-most ancestor below the root (the host's top-level window).
    virtual bool postKeyToTopLevel(const GuiEvent& key) = 0;
    // Copies RGBA pixels (stride in bytes, top row first) to (x, y) of the window.
    virtual bool putImage(int x, int y, int width, int height, const uint8_t* rgba, int stride) = 0;

protected:
    NativeWindow(WindowSystem& system, int width, int height);

    WindowSystem& system_;
    int width_, height_;

private:
    EventHandler handler_;
    // left, top, right, bottom as four signed 16-bit values; left > right when empty.
    std::atomic<uint64_t> damage_;
};

}  // namespace gui
