#include "source/engine/shaper/ShaperVoiceState.h"

ShaperVoiceState::ShaperVoiceState()
{
    eq1.init();
    eq2.init();
    // The block size first: each rate setter reallocates at the current largest block.
    converter.setMaxBlockSize(kConverterBlock);
    converter.setInputRate(kEngineRate);
    converter.setOutputRate(4.0f * kEngineRate);
}

void ShaperVoiceState::clearEq()
{
    eq1.resetState();
    eq2.resetState();
}
