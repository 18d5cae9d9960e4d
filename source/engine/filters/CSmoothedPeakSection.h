#pragma once

#include "libFX/CBiquadSection.h"

// The resonance of the design-table filters: a peaking equaliser whose frequency and gain glide
// towards their targets by a tenth of the distance per update, and which is redesigned only
// while they move. Gain runs 0..1 of the maximum gain in dB; above 15 kHz the peak narrows and
// loses up to 5 dB, below 100 Hz it fades out. Its owner decides how often `update` runs.
class CSmoothedPeakSection {
public:
    static constexpr float kGlide = 0.1f;

    CSmoothedPeakSection();

    // The setters mark the section for an update when the value changed.
    void setFrequency(float hz);
    void setGain(float unitGain);
    void setQ(float q);
    // Always marks the section for an update.
    void setMaxGain(float decibels);
    // One glide step and a redesign; the mark stays while the targets are not yet reached.
    void update();
    // Clears the state and jumps to the targets (designs at the next update).
    void reset();

    float process(float x)
    {
        libFX::CBiquadSection::ChannelState& s = biquad_.state[0];
        const float y = biquad_.b0 * x + biquad_.b1 * s.x1 + biquad_.b2 * s.x2 - biquad_.a1 * s.y1 -
                        biquad_.a2 * s.y2 + 1e-19f;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        return y;
    }

    bool needsUpdate() const { return updateNeeded_; }
    float getCurrentGain() const { return gainCurrent_; }
    float getCurrentFrequency() const { return frequencyCurrent_; }
    const libFX::CBiquadSection& getBiquad() const { return biquad_; }

private:
    libFX::CBiquadSection biquad_;
    float frequencyTarget_ = 22050.0f;
    float frequencyCurrent_ = 22050.0f;
    float gainCurrent_ = 0.0f;
    float gainTarget_ = 0.0f;
    float q_ = 0.5f;
    bool updateNeeded_ = true;
    float maxGainDb_ = 0.0f;
};
