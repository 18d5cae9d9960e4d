#include "source/engine/shaper/ShaperVoiceState.h"

ShaperVoiceState::ShaperVoiceState()
{
    eq1.init();
    eq2.init();
    converter.configure(kConverterBlock, kEngineRate, 4.0f * kEngineRate);
}

void ShaperVoiceState::clearEq()
{
    eq1.resetState();
    eq2.resetState();
}
