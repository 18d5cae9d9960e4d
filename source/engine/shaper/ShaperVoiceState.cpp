/*
 * Initialises both EQ bands and clears their running state on request.
 */
#include "source/engine/shaper/ShaperVoiceState.h"

ShaperVoiceState::ShaperVoiceState()
{
    eq1.init();
    eq2.init();
}

void ShaperVoiceState::clearEq()
{
    eq1.resetState();
    eq2.resetState();
}
