#include "source/modmatrix/SharedRandomGenerator.h"

#include "CORE/TickCount.h"
#include "source/modmatrix/CLFOGenerator.h"

void SharedRandomGenerator::seedFromTick(uint32_t tick)
{
    std::call_once(seeded_, [] {});
    store(tick);
}

void SharedRandomGenerator::ensureSeeded() { ensureSeededFrom(Merra::getTickCount); }

void SharedRandomGenerator::ensureSeededFrom(uint32_t (*clock)())
{
    std::call_once(seeded_, [this, clock] { store(clock()); });
}

void SharedRandomGenerator::store(uint32_t tick)
{
    const uint32_t s = tick * kLFORandomMultipliers[tick & 63];
    state_.store(s, std::memory_order_relaxed);
    multiplier_.store(kLFORandomMultipliers[s & 63], std::memory_order_relaxed);
}
