#pragma once

#include <cstdint>

// The per-thread pseudo-random source of the oscillator sub-engines: the classic C runtime
// generator, 0..32767. Each thread starts with the state 1.
int32_t crtRand();

// Puts the calling thread's state back to a value (1 is the state at thread start); for tests.
void crtSeedRand(uint32_t state);
