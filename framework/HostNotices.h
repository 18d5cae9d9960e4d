#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace Ostra {

// The notices a wrapper owes its host (new latency, inputs and outputs, parameter values or
// titles, the program display). The core raises them on any thread, often under a lock of its
// own; a host that calls back into the render from a notice would deadlock against it, and the
// host protocols want their notices on the host's main thread. So a raise only sets a flag, and
// the wrapper hands the notices over on the thread it was bound to, when the outermost call of
// the host into the module ends (no lock of ours is held then) or at the editor's idle.
class HostNotices {
public:
    enum Notice : uint32_t {
        kIoChanged = 1u << 0,
        kLatencyChanged = 1u << 1,
        kValuesChanged = 1u << 2,
        kTitlesChanged = 1u << 3,
        kDisplayChanged = 1u << 4,
    };

    // Any thread.
    void raise(uint32_t notices) { pending_.fetch_or(notices, std::memory_order_acq_rel); }
    // The notices raised since the last take; none are left pending.
    uint32_t take() { return pending_.exchange(0, std::memory_order_acq_rel); }
    bool hasPending() const { return pending_.load(std::memory_order_acquire) != 0; }

    // The host's main thread; notices are handed over on it alone. The first bind holds.
    void bindToThisThread();
    bool isBound() const { return bound_.load(std::memory_order_acquire); }
    bool onHostThread() const;

    // Counts the host's calls into the module on the bound thread: a notice raised inside one
    // waits for the outermost to end.
    class HostCall {
    public:
        explicit HostCall(HostNotices& notices);
        ~HostCall();
        HostCall(const HostCall&) = delete;
        HostCall& operator=(const HostCall&) = delete;
        // True for the outermost call on the bound thread: the time to hand notices over.
        bool isOutermost() const { return counted_ && notices_.depth_ == 1; }

    private:
        HostNotices& notices_;
        bool counted_;
    };
    // Inside a host call on the bound thread.
    bool inHostCall() const { return onHostThread() && depth_ > 0; }

private:
    std::atomic<uint32_t> pending_{0};
    std::atomic<bool> bound_{false};
    std::atomic<std::thread::id> thread_{};
    // Touched on the bound thread only.
    int32_t depth_ = 0;
};

}  // namespace Ostra
