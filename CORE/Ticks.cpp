#include "CORE/Ticks.h"

#include "platform/os/OsThread.h"

namespace Core {

uint64_t ticks_since(const uint64_t& slot) { return uint64_t{os::tickCount()} - slot; }

uint64_t read_tick_count(uint64_t& slot)
{
    slot = os::tickCount();
    return slot;
}

uint64_t* store_tick_count(uint64_t& slot)
{
    slot = os::tickCount();
    return &slot;
}

}  // namespace Core
