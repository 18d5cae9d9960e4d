#pragma once

#include <cstdint>

class COscillator;

// What the granular sample view shows of a granular oscillator's newest voice, as the render
// leaves it at the end of a block: its running grains and where its grain window stands. The
// view reads this copy instead of the grain engine, so it never holds the engine while the
// render wants it. Plain values only.
struct GranularDisplayValues {
    static constexpr int32_t kMaxGrains = 256;

    struct Grain {
        float position = 0.0f;  // frames
        float age = 0.0f;       // frames played
        int32_t length = 0;     // frames
        float pitch = 0.0f;     // semitones
        float shape = 0.0f;     // the grain's window at its age, 0..1
    };

    // False while the oscillator's newest voice has no grain engine (no voice, another mode);
    // the rest is then left at its defaults.
    bool sounding = false;
    // 0..1 of the sample; -1 while not sounding.
    float windowPosition = -1.0f;
    // The running grains, oldest first; ended ones are left out.
    int32_t grainCount = 0;
    Grain grains[kMaxGrains];
};

// Whether the oscillator makes grains at all (the granular generator).
bool isGranularOscillator(const COscillator& oscillator);
// Reads the values off the oscillator: on the audio thread, or by whoever holds the engine.
void readGranularDisplayValues(COscillator& oscillator, GranularDisplayValues& values);
