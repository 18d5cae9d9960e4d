#pragma once

#include <atomic>
#include <cstdint>

// The pseudo-random source of the oscillator sub-engines: the classic C runtime generator,
// 0..32767. A thread draws from its own state (1 at thread start) unless an instance's
// generators are bound to it (InstanceRandomBinding).
int32_t crtRand();

// Puts the calling thread's own state back to a value (1 is the state at thread start); for tests.
void crtSeedRand(uint32_t state);

// One instance's C runtime state. Relaxed atomic: a load on another thread may draw beside a
// render.
class CrtRandSequence {
public:
    // Back to the state a fresh thread starts with.
    void restart() { state_.store(1, std::memory_order_relaxed); }
    int32_t draw();

private:
    std::atomic<uint32_t> state_{1};
};
