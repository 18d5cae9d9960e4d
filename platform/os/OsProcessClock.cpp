#include "platform/os/OsProcessClock.h"

#include <chrono>

namespace os {

namespace {

// Taken during static initialisation, before any audio can run.
const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

}  // namespace

uint32_t processClockMs()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - processStart).count());
}

}  // namespace os
