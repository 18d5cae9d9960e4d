#pragma once

#include <cstdint>

#include "libFX/CookbookBiquadTerms.h"

// The second-order section of the stereo tools' band and colour filters: audio-EQ-cookbook
// designs of nine types in Q or bandwidth mode, filtered one sample at a time in direct form I.
// A plain record; its owners embed it by value and may write the sample-rate field directly,
// then call redesign.
struct CStereoToolBiquad : libFX::CookbookBiquad {
    // Everything zero at 44,100 Hz (type 0, Q mode): silence until a design runs.
    void init();
    // Stores all five, then designs. Types outside 0..8 are stored but keep the coefficients.
    void setup(int32_t type, float frequency, float q, float gainDb, bool bandwidthMode);
    void redesign();
    // Stored within 1 Hz .. half the sample rate, then designed.
    void setFrequency(float hz);
    // Through the left state.
    float processSample(float x)
    {
        ChannelState& s = left;
        const float y = b0 * x + b1 * s.x1 + b2 * s.x2 - a1 * s.y1 - a2 * s.y2 + 1e-24f;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        return y;
    }
    void reset();

    int32_t type = 0;
    float frequency = 0.0f;  // Hz, as stored
    float q = 0.0f;          // Q, or the bandwidth in octaves in bandwidth mode
    float gain = 0.0f;       // dB, peaking and shelves only
    bool bandwidthMode = false;
    // Divided by a0; a1 and a2 are subtracted in the recursion.
    float b0 = 0.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    ChannelState left;
    ChannelState right;
    float sampleRate = 44100.0f;
};
