#include "source/engine/dsp/WideLanes.h"

namespace {

bool processorHasAvx()
{
    // The feature table may not be filled yet while other constructors run.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}

const bool wideLanes = processorHasAvx();

}  // namespace

bool wideLanesAvailable() { return wideLanes; }
