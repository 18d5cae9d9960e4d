/*
 * Gathers the display copy in stages, returning early with the remaining defaults when there is no
 * sequencer or no sounding voice. The trigger mode decides whose position is read.
 */
#include "source/engine/wavetable/EnvelopeSequencerDisplayValues.h"

#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CEnvelopeSequencer.h"

EnvelopeSequencerDisplayValues readEnvelopeSequencerDisplayValues(COscillator& oscillator)
{
    EnvelopeSequencerDisplayValues values;
    const CEnvelopeSequencer* sequencer = oscillator.envSequencer.get();
    if (!sequencer)
        return values;
    // Copied ahead of the voice check, so a silent oscillator still reports its real settings
    // while the positions stay at -1.
    values.playMode = sequencer->envelopeMode;
    values.sequencerOn = sequencer->sequencerOn;
    const int32_t newest = oscillator.getNewestVoiceOrNone();
    if (newest < 0)
        return values;
    // The first-trigger modes run one shared voice, the last-trigger one follows the last start.
    const int32_t shown = sequencer->getTriggerMode() == CEnvelopeSequencer::kTriggerVoice ? newest
                                                                                           : sequencer->getDisplayVoice();
    values.shownVoice = shown;
    values.shapePosition = sequencer->getVoiceStepPhase(shown);
    sequencer->getVoiceStepInfo(shown, &values.step, &values.stepFraction);
    return values;
}
