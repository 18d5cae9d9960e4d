#pragma once

// A Linux VST3 host's plug-in frame as tests play it: it answers IRunLoop and keeps the timer
// and the file-descriptor handlers a view registers, which the test fires as the host's main
// loop would, and it records the view's resize requests, granting each by the view's onSize as
// a host does. It lives on the test's stack: references are counted, never acted on.

#include <utility>
#include <vector>

#include "platform/vst3/IPlugView.h"
#include "platform/vst3/IRunLoop.h"

namespace testsupport {

class RunLoopPlugFrame : public vst3::IPlugFrame, public vst3::IRunLoop {
public:
    vst3::tresult queryInterface(const vst3::TUID iid, void** object) override
    {
        *object = nullptr;
        if (vst3::FUnknown::iid.matches(iid) || vst3::IPlugFrame::iid.matches(iid))
            *object = static_cast<vst3::IPlugFrame*>(this);
        else if (vst3::IRunLoop::iid.matches(iid) && offersRunLoop)
            *object = static_cast<vst3::IRunLoop*>(this);
        else
            return vst3::kNoInterface;
        ++references;
        return vst3::kResultOk;
    }
    uint32_t addRef() override { return uint32_t(++references); }
    uint32_t release() override { return uint32_t(--references); }
    vst3::tresult resizeView(vst3::IPlugView* view, vst3::ViewRect* newSize) override
    {
        resizeRequests.push_back(*newSize);
        if (!grantResizes)
            return vst3::kResultFalse;
        vst3::ViewRect granted = *newSize;
        return view->onSize(&granted);
    }
    vst3::tresult registerEventHandler(vst3::IEventHandler* handler, vst3::FileDescriptor fd) override
    {
        if (!handler)
            return vst3::kInvalidArgument;
        handlers.emplace_back(handler, fd);
        return vst3::kResultOk;
    }
    vst3::tresult unregisterEventHandler(vst3::IEventHandler* handler) override
    {
        bool found = false;
        for (size_t i = handlers.size(); i-- > 0;)
            if (handlers[i].first == handler) {
                handlers.erase(handlers.begin() + long(i));
                found = true;
            }
        return found ? vst3::kResultOk : vst3::kResultFalse;
    }
    vst3::tresult registerTimer(vst3::ITimerHandler* handler, vst3::TimerInterval milliseconds) override
    {
        if (!acceptsTimers)
            return vst3::kResultFalse;
        timer = handler;
        interval = milliseconds;
        return vst3::kResultOk;
    }
    vst3::tresult unregisterTimer(vst3::ITimerHandler* handler) override
    {
        if (handler == timer)
            timer = nullptr;
        ++unregistered;
        return vst3::kResultOk;
    }

    // What the host does when a watched descriptor is readable.
    void fireDescriptor(vst3::FileDescriptor fd)
    {
        for (const auto& [handler, watched] : std::vector<std::pair<vst3::IEventHandler*, int>>(handlers))
            if (watched == fd)
                handler->onFDIsSet(fd);
    }

    bool offersRunLoop = true;
    bool acceptsTimers = true;
    bool grantResizes = true;
    vst3::ITimerHandler* timer = nullptr;
    vst3::TimerInterval interval = 0;
    int unregistered = 0;
    std::vector<std::pair<vst3::IEventHandler*, vst3::FileDescriptor>> handlers;
    std::vector<vst3::ViewRect> resizeRequests;
    // References held by the plug-in; 0 once it has given everything back.
    int references = 0;
};

}  // namespace testsupport
