#include "source/engine/oscillator/COscillator.h"

#include "source/engine/modules/ModuleType.h"

COscillator::COscillator(int32_t index, uint64_t* blockCounter, float* parameters, CModuleDispatcher* dispatcher)
    : CBasicModule("OSC %i", kModuleOscillator, index),
      blockCounter_(blockCounter),
      parameters_(parameters),
      dispatcher_(dispatcher)
{
}

// The oscillator's stored state is not read yet.
void COscillator::loadState(Core::CDataStore* /*store*/, int32_t /*index*/, int32_t /*flags*/) {}

void COscillator::unlinkModulator(COscillator* oscillator)
{
    if (oscillator)
        ++oscillator->unlinkModulatorCalls_;
}
