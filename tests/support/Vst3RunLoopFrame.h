#pragma once

// A Linux VST3 host's plug-in frame as tests play it: it answers IRunLoop and keeps the timer a
// view registers, which the test fires as the host's main loop would. It lives on the test's
// stack: references are counted, never acted on.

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
        else if (vst3::IRunLoop::iid.matches(iid))
            *object = static_cast<vst3::IRunLoop*>(this);
        else
            return vst3::kNoInterface;
        ++references;
        return vst3::kResultOk;
    }
    uint32_t addRef() override { return uint32_t(++references); }
    uint32_t release() override { return uint32_t(--references); }
    vst3::tresult resizeView(vst3::IPlugView*, vst3::ViewRect*) override { return vst3::kResultOk; }
    vst3::tresult registerEventHandler(vst3::IEventHandler*, vst3::FileDescriptor) override { return vst3::kResultOk; }
    vst3::tresult unregisterEventHandler(vst3::IEventHandler*) override { return vst3::kResultOk; }
    vst3::tresult registerTimer(vst3::ITimerHandler* handler, vst3::TimerInterval milliseconds) override
    {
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

    vst3::ITimerHandler* timer = nullptr;
    vst3::TimerInterval interval = 0;
    int unregistered = 0;
    // References held by the plug-in; 0 once it has given everything back.
    int references = 0;
};

}  // namespace testsupport
