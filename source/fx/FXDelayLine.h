#pragma once

#include <cstdint>

// A stereo delay of up to 1,999 samples in a fixed ring, for latency compensation on the
// effect host's buses and direct outputs. A wrap limit of 0 passes the signal through.
struct FXDelayLine {
    static constexpr int32_t kCapacity = 2000;
    static constexpr int32_t kMaxDelay = kCapacity - 1;

    int32_t readIndex = 0;
    int32_t writeIndex = 0;
    int32_t wrapLimit = 0;  // the highest ring position used; the ring holds wrapLimit + 1 samples
    // Only positions 0..wrapLimit are read, and setDelay clears them first: the rest is left
    // as allocated, so a line that never delays (most of them) keeps its 16 KB untouched.
    float left[kCapacity];
    float right[kCapacity];

    // Clamps to 0..1999 and clears the ring, so a change drops the delayed signal.
    void setDelay(int32_t samples);
    // Replaces the samples in place by those of wrapLimit frames ago; audio thread.
    void process(float* leftChannel, float* rightChannel, int32_t frames);
    // The ring's positions in use to zero in both channels; the indexes stay.
    void clear();
};
