#pragma once

// FFTW's planner is one per process and not thread-safe: the real and the complex transforms
// make their plans under this one lock. The first holder imports the wisdom that the build
// recorded for the sizes a module's load plans, so that those plans are looked up instead of
// searched for. FFTW refuses a text of another build or configuration and then searches as
// before; a plan it looks up is the one its search chooses on the machine that built.

#include <mutex>

namespace ipp {

std::unique_lock<std::mutex> lockFFTPlanner();

// The wisdom text the build recorded, in FFTW's export form; empty where none was.
const char* builtInFFTWisdom();

}  // namespace ipp
