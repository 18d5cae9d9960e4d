#include "source/content/DeferredPassClock.h"

#include "CORE/ThreadFunctions.h"
#include "CORE/Ticks.h"

namespace {

class SystemClock : public DeferredPassClock {
public:
    uint64_t nowMs() override
    {
        uint64_t slot = 0;
        return Core::read_tick_count(slot);
    }
    void sleepMs(int32_t milliseconds) override { Core::Threads::sleep_ms(milliseconds); }
};

}  // namespace

DeferredPassClock& DeferredPassClock::system()
{
    static SystemClock clock;
    return clock;
}
