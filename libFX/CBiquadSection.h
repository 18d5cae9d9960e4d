#pragma once

#include <cstdint>

#include "libFX/CookbookBiquadTerms.h"

namespace libFX {

// One audio-EQ-cookbook biquad with a state for each of two channels. A plain record embedded by
// value: its users read the coefficients and run the recursion on the state fields themselves.
struct CBiquadSection : CookbookBiquad {
    // Normalised by a0; a1 and a2 are subtracted in the recursion.
    float b0 = 0.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    ChannelState state[2];
    float sampleRate = 44100.0f;
    int32_t type = 0;
    float frequency = 0.0f;  // Hz, as stored
    float q = 0.0f;          // Q, or the bandwidth in octaves in bandwidth mode
    float gain = 0.0f;       // dB, peaking and shelves only
    bool bandwidthMode = false;

    // Everything zero at 44,100 Hz: the section outputs silence until a design runs.
    void init();
    void setup(int32_t type, float frequency, float q, float gainDb, bool bandwidthMode);
    // Limited to 1 Hz .. half the sample rate.
    void setFrequency(float hz);
    // The stored frequency is not limited again.
    void setSampleRate(int32_t hz);
    void setQ(float value);
    void setType(int32_t value);
    void setBandwidthMode(bool on);
    void setGain(float db);
    void resetState();

    // Channel 0 through state 0, channel 1 through state 1; in place is allowed.
    void processStereo(float** input, float** output, int32_t frames);

    // One direct-form-I step, the recursion the users inline.
    inline float tick(ChannelState& s, float x) const
    {
        const float y = b0 * x + b1 * s.x1 + b2 * s.x2 - a1 * s.y1 - a2 * s.y2;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        return y;
    }

private:
    void design();
};

}  // namespace libFX
