#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/vst3/IPlugView.h"
#include "platform/vst3/IRunLoop.h"

namespace quorvelhost {

// The plug-in frame a Linux VST3 host gives an editor view, with the main-thread run loop that
// frame answers: file descriptors are watched with poll() and their handlers called when they
// become readable, timers are called when due, and the view's resize requests are granted by
// its onSize. Everything runs on the thread that calls run. The object belongs to the host:
// references are counted for the record, never acted on.
class Vst3RunLoop : public vst3::IPlugFrame, public vst3::IRunLoop {
public:
    using Clock = std::chrono::steady_clock;

    vst3::tresult queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t addRef() override { return ++references_; }
    uint32_t release() override { return --references_; }

    vst3::tresult resizeView(vst3::IPlugView* view, vst3::ViewRect* newSize) override;

    // A descriptor is watched once; a second handler for it is refused, as hosts do.
    vst3::tresult registerEventHandler(vst3::IEventHandler* handler, vst3::FileDescriptor fd) override;
    vst3::tresult unregisterEventHandler(vst3::IEventHandler* handler) override;
    vst3::tresult registerTimer(vst3::ITimerHandler* handler, vst3::TimerInterval milliseconds) override;
    vst3::tresult unregisterTimer(vst3::ITimerHandler* handler) override;

    // Runs the loop until the time has passed or done() answers true (asked after every
    // dispatch); true when done() ended it.
    bool runUntil(const std::function<bool()>& done, int timeLimitMs);
    void runFor(int milliseconds) { runUntil(nullptr, milliseconds); }

    // Called after every handler call: true for a descriptor's handler, false for a timer.
    void setDispatchObserver(std::function<void(bool descriptor)> observer) { observer_ = std::move(observer); }

    size_t eventHandlerCount() const { return handlers_.size(); }
    size_t timerCount() const { return timers_.size(); }
    // Calls made so far: handlers for readable descriptors and due timers.
    int64_t descriptorDispatches() const { return descriptorDispatches_; }
    int64_t timerDispatches() const { return timerDispatches_; }
    // Polls made so far, each with the dispatches it allowed.
    int64_t passes() const { return passes_; }
    // The sizes the view asked for, in order.
    const std::vector<vst3::ViewRect>& resizeRequests() const { return resizeRequests_; }
    // What the plug-in still holds; 0 once it has given everything back.
    uint32_t references() const { return references_; }

private:
    struct Handler {
        vst3::IEventHandler* handler;
        vst3::FileDescriptor fd;
    };
    struct Timer {
        vst3::ITimerHandler* handler;
        Clock::duration interval;
        Clock::time_point due;
    };
    // One poll and the dispatches it allows, waiting at most until the deadline.
    void runOnce(Clock::time_point deadline);

    std::vector<Handler> handlers_;
    std::vector<Timer> timers_;
    std::vector<vst3::ViewRect> resizeRequests_;
    int64_t descriptorDispatches_ = 0;
    int64_t timerDispatches_ = 0;
    int64_t passes_ = 0;
    uint32_t references_ = 0;
    std::function<void(bool)> observer_;
};

}  // namespace quorvelhost
