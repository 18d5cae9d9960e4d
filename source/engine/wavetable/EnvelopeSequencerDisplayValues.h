#pragma once

#include <cstdint>

class COscillator;

// What the wavetable envelope page shows of its oscillator's sequencer, as the render leaves it
// at the end of a block: the page's position marks and step previews read this copy, so they
// never hold the engine while the render wants it. Plain values only.
struct EnvelopeSequencerDisplayValues {
    // The voice the marks follow (the newest, or the sequencer's shared or last one); -1 while
    // the oscillator sounds no voice, and the three positions below are then -1 too.
    int32_t shownVoice = -1;
    float shapePosition = -1.0f;
    int32_t step = -1;
    float stepFraction = -1.0f;
    // The settings the step previews are drawn with.
    int32_t playMode = 0;
    bool sequencerOn = true;
};

// Reads the values off the oscillator's sequencer: on the audio thread, or by whoever holds the
// engine. An oscillator without a sequencer gives the defaults.
EnvelopeSequencerDisplayValues readEnvelopeSequencerDisplayValues(COscillator& oscillator);
