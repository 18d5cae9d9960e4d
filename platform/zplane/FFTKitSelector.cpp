/*
 * Keeps the latest choice in one process-wide atomic; a thread that loads it also sees what
 * preceded the store.
 */
#include "platform/zplane/FFTKitSelector.h"

#include <atomic>

namespace zplane {

namespace {

std::atomic<int32_t> selected{kNoImplementationSelected};

}  // namespace

void selectImplementation(int32_t choice) { selected.store(choice, std::memory_order_release); }

int32_t selectedImplementation() { return selected.load(std::memory_order_acquire); }

}  // namespace zplane
