#pragma once

// The window system behind the GUI framework: X11 when a display opens, else a fake that
// records. One system is active per process. Only the GUI thread (the one pumping) calls into
// the native system; other threads merge damage into windows or post work, and wake the loop.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/window/NativeWindow.h"

namespace gui {

class WindowSystem {
public:
    virtual ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    virtual const char* name() const = 0;
    // A child of the parent (a host's window id, or one of ours) of the given size, mapped;
    // null on failure (lastError tells). The visual is the system's own choice when 0.
    virtual std::unique_ptr<NativeWindow> createChild(uintptr_t parent, int width, int height, uintptr_t visual = 0) = 0;
    virtual unsigned long lastError() const = 0;
    // A borderless top-level window at (x, y) of the screen that no window manager moves or
    // decorates (a pop-up menu), mapped; null where the system makes none.
    virtual std::unique_ptr<NativeWindow> createPopup(int /*x*/, int /*y*/, int /*width*/, int /*height*/)
    {
        return nullptr;
    }
    virtual bool canMakePopups() const { return false; }
    // A decorated top-level window with the title (UTF-8), transient for the top-level window
    // of the owner (a native id, 0 for none) and centred over it or on the screen; a message
    // box. Its close button sends kClose. Null where the system makes none.
    virtual std::unique_ptr<NativeWindow> createDialog(uintptr_t /*owner*/, int /*width*/, int /*height*/,
                                                       const std::string& /*title*/)
    {
        return nullptr;
    }
    // The top-level window (a child of the screen's root) that holds the native window, for
    // dialogs of other programs to be transient for; 0 where the system cannot tell.
    virtual uintptr_t topLevelOf(uintptr_t /*window*/) { return 0; }
    // Makes the shown top-level windows of another program's process (a dialog program) that
    // are transient for no window transient for the owner; returns how many it marked.
    virtual int makeProcessWindowsTransient(int /*processId*/, uintptr_t /*owner*/) { return 0; }
    // The screen's size in pixels; false when the system cannot tell.
    virtual bool screenSize(int& /*width*/, int& /*height*/) { return false; }

    // GUI thread: delivers pending input, runs posted work and the thread's due timers, then
    // one paint per damaged window (its merged damage). Returns the number of things done. The
    // first thread that pumps becomes the GUI thread: Xlib's connection serves one thread, so
    // a pump from any other is refused with an error line and no native call, and returns 0.
    int pump();
    // Waits up to the time for input or a wake-up, then pumps (refused as pump is).
    int pumpWaiting(int timeoutMs);
    // A host's idle call (a VST2 effEditIdle, a VST3 run-loop tick): pumps on the GUI thread,
    // or before there is one; on any other thread it only wakes the GUI thread's loop, which
    // then does the work for every window.
    int idleFromHost();
    // Pumps refused since the system was made.
    long refusedPumps() const { return refusedPumps_.load(); }
    // Any thread.
    void post(std::function<void()> work);
    virtual void wake() = 0;
    // The file descriptors a host's run loop watches, pumping when one is readable: the
    // display connection and the wake-up, so that input, posted work and damage are handled as
    // they come rather than at the host's next timer. Empty where nothing can be watched (the
    // fake).
    virtual std::vector<int> eventDescriptors() const { return {}; }

    // The thread that pumps; set by the first pump. Any thread may ask.
    bool onGuiThread() const { return guiThread_.load() == std::this_thread::get_id(); }
    bool hasGuiThread() const { return guiThread_.load() != std::thread::id(); }
    // Calls into the native system made off the GUI thread (should stay 0).
    long offThreadCalls() const { return offThreadCalls_.load(); }

    // GUI thread: a nested loop until done() is true. Windows keep painting and posted work and
    // timers run; input for windows that accepts() refuses waits and is delivered, in order,
    // once the outermost such loop has ended.
    void runModal(const std::function<bool()>& done, std::function<bool(NativeWindow*)> accepts);
    bool inModalLoop() const { return !modal_.empty(); }

    void attach(NativeWindow* window);
    void detach(NativeWindow* window);

protected:
    WindowSystem() { work_.reserve(kWorkReserve); }
    // Delivers the pending native input; returns the number of events.
    virtual int drainEvents() = 0;
    virtual void waitForEvents(int timeoutMs) = 0;
    // The end of a pump: requests still buffered go out, and input read meanwhile (which
    // leaves the watched descriptor quiet) is delivered. Returns the number of events.
    virtual int endPump() { return 0; }
    // Every native call goes through this check.
    void noteNativeCall()
    {
        if (hasGuiThread() && !onGuiThread())
            ++offThreadCalls_;
    }

    // Input from drainEvents goes through here, for the modal loops to hold.
    void deliverInput(NativeWindow* window, const GuiEvent& event);

    std::vector<NativeWindow*> windows_;

private:
    struct Held {
        NativeWindow* window;
        GuiEvent event;
    };
    void releaseHeld();

    std::vector<std::function<bool(NativeWindow*)>*> modal_;
    std::vector<Held> held_;
    // The calling thread is, or now becomes, the GUI thread; otherwise the refusal is logged.
    bool claimGuiThread();

    std::atomic<std::thread::id> guiThread_{};
    std::atomic<long> offThreadCalls_{0};
    std::atomic<long> refusedPumps_{0};
    // Room the queue keeps for posts, which then take no memory.
    static constexpr size_t kWorkReserve = 16;
    void recycleWorkBuffer(std::vector<std::function<void()>>& buffer);
    std::mutex workMutex_;
    std::vector<std::function<void()>> work_;
};

// The active system: the installed one, else X11 when a display opens, else the fake.
WindowSystem& activeWindowSystem();
// Tests install their own (or null for the default again).
void installWindowSystem(std::unique_ptr<WindowSystem> system);
// The active system when one is made or installed, else null: never opens a display, so a
// thread that only posts (the audio thread) may ask.
WindowSystem* existingWindowSystem();

}  // namespace gui
