/*
 * Draws numbers from one atomic state shared by the whole program, advancing it with a
 * compare-and-swap loop.
 */
#include "libFX/PortableRandom.h"

#include <atomic>

namespace libFX {

namespace {
std::atomic<uint32_t> programState{kPortableRandomSeed};
}

int32_t portableRandom()
{
    uint32_t expected = programState.load(std::memory_order_relaxed);
    uint32_t next;
    int32_t value;
    do {
        // A failed exchange reloads expected, so the step is redone from the newer state.
        next = expected;
        value = portableRandomStep(next);
    } while (!programState.compare_exchange_weak(expected, next, std::memory_order_relaxed));
    return value;
}

}  // namespace libFX
