#pragma once

// The window system on an X11 display: one connection per process (Xlib made thread-safe, but
// called only from the GUI thread), child windows of the host's window, input translated to
// event records, cursors from the cursor font and Xcursor, images in the visual's byte order.

#include <functional>
#include <memory>

#include "platform/gui/window/InputTranslator.h"
#include "platform/gui/window/WindowSystem.h"

union _XEvent;

namespace gui {

class X11Clipboard;

class X11WindowSystem : public WindowSystem {
public:
    // Null when no display opens.
    static std::unique_ptr<X11WindowSystem> open(const char* displayName = nullptr);
    ~X11WindowSystem() override;

    const char* name() const override { return "x11"; }
    std::unique_ptr<NativeWindow> createChild(uintptr_t parent, int width, int height, uintptr_t visual = 0) override;
    // The last X error code seen on the connection (0 for none), kept until read again.
    unsigned long lastError() const override;
    // Override-redirect, with save-under: pop-up menus.
    std::unique_ptr<NativeWindow> createPopup(int x, int y, int width, int height) override;
    bool canMakePopups() const override { return true; }
    std::unique_ptr<NativeWindow> createDialog(uintptr_t owner, int width, int height,
                                               const std::string& title) override;
    bool screenSize(int& width, int& height) override;
    uintptr_t topLevelOf(uintptr_t window) override;
    int makeProcessWindowsTransient(int processId, uintptr_t owner) override;
    void wake() override;
    std::vector<int> eventDescriptors() const override;

    void* display() const;  // the Display, for the GL layer

    // Events of one window of ours that the event records do not carry (key strings, focus
    // details, selection traffic), handed over as they come, after the input method saw them;
    // true when taken. The handler may remove itself. GUI thread.
    using RawHandler = std::function<bool(union _XEvent&)>;
    void addRawHandler(unsigned long window, RawHandler handler);
    void removeRawHandler(unsigned long window);
    // The connection's input method (an XIM), opened on first use; null when none opens.
    void* inputMethod();
    // The PRIMARY selection, which text fields offer their selections on. GUI thread.
    X11Clipboard& primarySelection() { return *primary_; }

protected:
    int drainEvents() override;
    void waitForEvents(int timeoutMs) override;
    int endPump() override;

private:
    friend class X11Window;
    struct Connection;
    explicit X11WindowSystem(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> x_;
    InputTranslator translator_;
    std::unique_ptr<X11Clipboard> clipboard_;  // the os clipboard while this system is pumped
    std::unique_ptr<X11Clipboard> primary_;
};

// Windows virtual key back to an X keysym (lower-case letters), 0 for none.
uint32_t keysymOfVirtualKey(uint8_t virtualKey);

}  // namespace gui
