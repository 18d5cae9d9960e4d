#include "platform/gui/window/WindowSystem.h"

#include <algorithm>
#include <atomic>

#include "CORE/TraceLines.h"
#include "platform/gui/dialogs/NativeMessageBox.h"
#include "platform/gui/window/ActiveGuiThread.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/gui/window/X11WindowSystem.h"
#include "platform/os/OsTimer.h"

namespace gui {

namespace {

constexpr uint64_t kNoDamage = 0x7FFF7FFF'80008000ull;  // left and top 32767, right and bottom -32768

uint64_t pack(int left, int top, int right, int bottom)
{
    const auto u = [](int v) { return uint64_t(uint16_t(int16_t(std::clamp(v, -32768, 32767)))); };
    return (u(left) << 48) | (u(top) << 32) | (u(right) << 16) | u(bottom);
}

void unpack(uint64_t packed, int& left, int& top, int& right, int& bottom)
{
    left = int16_t(packed >> 48);
    top = int16_t(packed >> 32);
    right = int16_t(packed >> 16);
    bottom = int16_t(packed);
}

std::mutex activeMutex;
std::unique_ptr<WindowSystem> active;
// The active system's GUI thread, for checks that must not take the mutex.
std::atomic<std::thread::id> activeGuiThreadId{};

}  // namespace

NativeWindow::NativeWindow(WindowSystem& system, int width, int height)
    : system_(system), width_(width), height_(height), damage_(kNoDamage)
{
}

NativeWindow::~NativeWindow() = default;

void NativeWindow::invalidate(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    uint64_t current = damage_.load(std::memory_order_relaxed);
    for (;;) {
        int l, t, r, b;
        unpack(current, l, t, r, b);
        const uint64_t merged = l > r ? pack(left, top, right, bottom)
                                      : pack(std::min(l, left), std::min(t, top), std::max(r, right), std::max(b, bottom));
        if (damage_.compare_exchange_weak(current, merged, std::memory_order_acq_rel))
            break;
    }
    system_.wake();
}

bool NativeWindow::takeDamage(int& left, int& top, int& right, int& bottom)
{
    unpack(damage_.exchange(kNoDamage, std::memory_order_acq_rel), left, top, right, bottom);
    return left <= right;
}

WindowSystem::~WindowSystem() = default;

void WindowSystem::attach(NativeWindow* window)
{
    windows_.push_back(window);
}

void WindowSystem::detach(NativeWindow* window)
{
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
    // Held input of a window that is gone is dropped with it.
    held_.erase(std::remove_if(held_.begin(), held_.end(), [window](const Held& h) { return h.window == window; }),
                held_.end());
}

void WindowSystem::deliverInput(NativeWindow* window, const GuiEvent& event)
{
    if (!modal_.empty() && !(*modal_.back())(window)) {
        held_.push_back({window, event});
        return;
    }
    if (modal_.empty())
        releaseHeld();
    window->deliver(event);
}

void WindowSystem::releaseHeld()
{
    if (held_.empty())
        return;
    std::vector<Held> held;
    held.swap(held_);
    for (size_t i = 0; i < held.size(); ++i) {
        // An earlier handler may have closed the window.
        if (std::find(windows_.begin(), windows_.end(), held[i].window) == windows_.end())
            continue;
        held[i].window->deliver(held[i].event);
        // A handler that opened another modal loop leaves the rest waiting for its end.
        if (!modal_.empty()) {
            held_.insert(held_.begin(), held.begin() + long(i) + 1, held.end());
            return;
        }
    }
}

void WindowSystem::runModal(const std::function<bool()>& done, std::function<bool(NativeWindow*)> accepts)
{
    modal_.push_back(&accepts);
    while (!done())
        pumpWaiting(20);
    modal_.pop_back();
}

bool WindowSystem::claimGuiThread()
{
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id owner{};
    if (guiThread_.compare_exchange_strong(owner, self)) {
        std::lock_guard<std::mutex> lock(activeMutex);
        if (active.get() == this)
            activeGuiThreadId.store(self);
        return true;
    }
    if (owner == self)
        return true;
    ++refusedPumps_;
    Core::Trace::errorLine("%s window system: a pump from a second thread was refused; the GUI thread pumps it",
                           name());
    return false;
}

int WindowSystem::idleFromHost()
{
    if (hasGuiThread() && !onGuiThread()) {
        wake();
        return 0;
    }
    return pump();
}

int WindowSystem::pump()
{
    if (!claimGuiThread())
        return 0;
    if (modal_.empty())
        releaseHeld();
    int done = drainEvents();
    // A local list: posted work may run a nested modal loop, which pumps again.
    std::vector<std::function<void()>> running;
    {
        std::lock_guard<std::mutex> lock(workMutex_);
        running.swap(work_);
    }
    for (std::function<void()>& work : running) {
        work();
        ++done;
    }
    recycleWorkBuffer(running);
    done += os::dispatchTimers();
    // Paints last: what input, posted work and the idle pass changed shows in this pump.
    // Copied: a paint may open or close windows.
    const std::vector<NativeWindow*> windows = windows_;
    for (NativeWindow* window : windows) {
        if (std::find(windows_.begin(), windows_.end(), window) == windows_.end())
            continue;
        GuiEvent paint;
        paint.kind = EventKind::kPaint;
        if (window->takeDamage(paint.left, paint.top, paint.right, paint.bottom)) {
            window->deliver(paint);
            ++done;
        }
    }
    done += endPump();
    return done;
}

void WindowSystem::recycleWorkBuffer(std::vector<std::function<void()>>& buffer)
{
    // The list's memory goes back to the queue, so that a small post from another thread (the
    // audio thread's) takes none.
    buffer.clear();
    if (buffer.capacity() < kWorkReserve)
        buffer.reserve(kWorkReserve);
    std::lock_guard<std::mutex> lock(workMutex_);
    if (work_.empty() && work_.capacity() < buffer.capacity())
        work_.swap(buffer);
}

int WindowSystem::pumpWaiting(int timeoutMs)
{
    if (!claimGuiThread())
        return 0;
    waitForEvents(timeoutMs);
    return pump();
}

void WindowSystem::post(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> lock(workMutex_);
        work_.push_back(std::move(work));
    }
    wake();
}

WindowSystem& activeWindowSystem()
{
    std::lock_guard<std::mutex> lock(activeMutex);
    if (!active) {
        active = X11WindowSystem::open();
        // On a display, message boxes are shown there (unless a test answers them); headless
        // runs keep their answers.
        if (active)
            installNativeMessageBoxes(*active, false);
        else
            active = std::make_unique<FakeWindowSystem>();
    }
    return *active;
}

void installWindowSystem(std::unique_ptr<WindowSystem> system)
{
    std::lock_guard<std::mutex> lock(activeMutex);
    active = std::move(system);
    // A system bound on another thread before it came here is not known by its thread.
    activeGuiThreadId.store(active && active->onGuiThread() ? std::this_thread::get_id() : std::thread::id());
}

std::thread::id activeGuiThread() { return activeGuiThreadId.load(); }

WindowSystem* existingWindowSystem()
{
    std::lock_guard<std::mutex> lock(activeMutex);
    return active.get();
}

}  // namespace gui
