/*
 * Runs a plug-in editor's descriptors and timers on the thread that calls runUntil, which repeats
 * runOnce until a condition holds or time is up. Each pass sleeps in poll until a descriptor is
 * ready or the nearest timer or the deadline is due, then calls descriptor handlers first and
 * timers second. Registration takes a reference on the handler and unregistration gives it back;
 * handlers may do either from inside a callback.
 */
#include "tools/quorvel-host/Vst3RunLoop.h"

#include <poll.h>

#include <algorithm>

namespace quorvelhost {

vst3::tresult Vst3RunLoop::queryInterface(const vst3::TUID iid, void** object)
{
    if (!object)
        return vst3::kInvalidArgument;
    *object = nullptr;
    // The object has two interface bases, each with its own pointer, so the cast must match the
    // interface asked for. FUnknown goes through IPlugFrame to give one fixed identity.
    if (vst3::FUnknown::iid.matches(iid) || vst3::IPlugFrame::iid.matches(iid))
        *object = static_cast<vst3::IPlugFrame*>(this);
    else if (vst3::IRunLoop::iid.matches(iid))
        *object = static_cast<vst3::IRunLoop*>(this);
    else
        return vst3::kNoInterface;
    addRef();
    return vst3::kResultOk;
}

vst3::tresult Vst3RunLoop::resizeView(vst3::IPlugView* view, vst3::ViewRect* newSize)
{
    if (!view || !newSize)
        return vst3::kInvalidArgument;
    resizeRequests_.push_back(*newSize);
    // The view gets a copy it may alter, while the recorded request stays as it came.
    vst3::ViewRect granted = *newSize;
    return view->onSize(&granted);
}

vst3::tresult Vst3RunLoop::registerEventHandler(vst3::IEventHandler* handler, vst3::FileDescriptor fd)
{
    if (!handler || fd < 0)
        return vst3::kInvalidArgument;
    // One handler per descriptor, which lets runOnce find the handler by descriptor alone. One
    // handler may still watch several descriptors.
    for (const Handler& known : handlers_)
        if (known.fd == fd)
            return vst3::kInvalidArgument;
    handlers_.push_back({handler, fd});
    handler->addRef();
    return vst3::kResultOk;
}

vst3::tresult Vst3RunLoop::unregisterEventHandler(vst3::IEventHandler* handler)
{
    bool found = false;
    // Walks backwards because erasing shifts later entries down. Every entry of the handler goes,
    // with one release for each reference registration took.
    for (size_t i = handlers_.size(); i-- > 0;)
        if (handlers_[i].handler == handler) {
            handlers_.erase(handlers_.begin() + long(i));
            handler->release();
            found = true;
        }
    return found ? vst3::kResultOk : vst3::kInvalidArgument;
}

vst3::tresult Vst3RunLoop::registerTimer(vst3::ITimerHandler* handler, vst3::TimerInterval milliseconds)
{
    if (!handler || milliseconds == 0)
        return vst3::kInvalidArgument;
    const Clock::duration interval = std::chrono::milliseconds(milliseconds);
    timers_.push_back({handler, interval, Clock::now() + interval});
    handler->addRef();
    return vst3::kResultOk;
}

vst3::tresult Vst3RunLoop::unregisterTimer(vst3::ITimerHandler* handler)
{
    bool found = false;
    for (size_t i = timers_.size(); i-- > 0;)
        if (timers_[i].handler == handler) {
            timers_.erase(timers_.begin() + long(i));
            handler->release();
            found = true;
        }
    return found ? vst3::kResultOk : vst3::kInvalidArgument;
}

void Vst3RunLoop::runOnce(Clock::time_point deadline)
{
    ++passes_;
    Clock::time_point wake = deadline;
    for (const Timer& timer : timers_)
        wake = std::min(wake, timer.due);
    std::vector<pollfd> watched;
    for (const Handler& handler : handlers_)
        watched.push_back({handler.fd, POLLIN, 0});
    // Rounded up, so that 0.4 ms left waits 1 ms instead of spinning on a zero timeout. A time
    // already past is clamped to 0, since a negative timeout makes poll wait without limit.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now()).count();
    const int ready = poll(watched.data(), nfds_t(watched.size()), int(std::max<int64_t>(0, wait)));
    if (ready > 0) {
        for (const pollfd& entry : watched) {
            if (!(entry.revents & (POLLIN | POLLERR | POLLHUP)))
                continue;
            // A handler may unregister itself or another one: look it up again each time.
            for (const Handler& handler : handlers_)
                if (handler.fd == entry.fd) {
                    ++descriptorDispatches_;
                    handler.handler->onFDIsSet(entry.fd);
                    if (observer_)
                        observer_(true);
                    // The call may have changed handlers_, so the loop must not advance on its old
                    // iterator.
                    break;
                }
        }
    }
    // Read after the descriptor handlers, so the time they took counts. A 10 ms timer due at 100
    // and seen at 135 fires once and is next due at 145.
    const Clock::time_point now = Clock::now();
    // Copied: a timer's call may add or remove timers.
    std::vector<vst3::ITimerHandler*> due;
    for (Timer& timer : timers_)
        if (timer.due <= now) {
            due.push_back(timer.handler);
            // A late tick is not made up for: the next one follows an interval after now.
            timer.due = now + timer.interval;
        }
    for (vst3::ITimerHandler* handler : due) {
        // An earlier callback in this pass may have unregistered this handler and dropped its
        // reference, so the pointer is only compared until it is found again.
        const bool still = std::any_of(timers_.begin(), timers_.end(), [handler](const Timer& t) { return t.handler == handler; });
        if (!still)
            continue;
        ++timerDispatches_;
        handler->onTimer();
        if (observer_)
            observer_(false);
    }
}

bool Vst3RunLoop::runUntil(const std::function<bool()>& done, int timeLimitMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs);
    for (;;) {
        // Tested before the clock, so a condition met during the last pass still counts as
        // success. Without a condition the loop runs to the limit and returns false.
        if (done && done())
            return true;
        if (Clock::now() >= deadline)
            return false;
        runOnce(deadline);
    }
}

}  // namespace quorvelhost
