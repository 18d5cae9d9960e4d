/*
 * Each draw advances a linear congruential state and hands out bits 16 to 30 of the new state. A
 * bound instance's sequence is used first, which leaves the thread's own state where it was.
 */
#include "source/engine/wavetable/CrtRand.h"

#include "source/engine/wavetable/InstanceRandom.h"

namespace {

thread_local uint32_t crtRandState = 1;

// Unsigned arithmetic wraps modulo 2^32. State 1 becomes 2745024, which draws 41.
uint32_t nextState(uint32_t state) { return state * 214013u + 2531011u; }

int32_t drawnValue(uint32_t state) { return static_cast<int32_t>((state >> 16) & 0x7FFF); }

}  // namespace

int32_t crtRand()
{
    if (InstanceRandom* bound = boundInstanceRandom())
        return bound->crt.draw();
    crtRandState = nextState(crtRandState);
    return drawnValue(crtRandState);
}

void crtSeedRand(uint32_t state) { crtRandState = state; }

int32_t CrtRandSequence::draw()
{
    const uint32_t state = nextState(state_.load(std::memory_order_relaxed));
    state_.store(state, std::memory_order_relaxed);
    return drawnValue(state);
}
