#pragma once

#include <atomic>
#include <cstdint>

// The constant tables of the oscillator's unison layout and the module-wide random generator of
// the oscillator source.
namespace oscapply {

constexpr int32_t kUnisonSlots = 7;

// Pitch offset of each unison index, scaled by the detune.
constexpr float kUnisonDetuneOffsets[kUnisonSlots] = {0.0f,         -0.01952356f, 0.01991221f, 0.06216538f,
                                                      -0.06288439f, -0.11002313f, 0.10745242f};

// Octave multiplier of each unison index, by octave mode 0..3.
constexpr float kUnisonOctaveMultipliers[4][kUnisonSlots] = {
    {1, 1, 1, 1, 1, 1, 1},
    {1, 2, 1, 2, 1, 1, 2},
    {1, 4, 2, 1, 2, 1, 4},
    {1, 8, 4, 2, 1, 2, 4},
};

// Which unison indexes each side keeps at full spread, by unison count 3..7; row 0 is any other
// count. [count row][0 left, 1 right][index].
constexpr float kUnisonPanMasks[6][2][kUnisonSlots] = {
    {{1, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0}},
    {{1, 0, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0}},
    {{1, 0, 1, 0, 0, 0, 0}, {1, 1, 0, 1, 0, 0, 0}},
    {{1, 0, 1, 0, 1, 0, 0}, {1, 1, 0, 1, 0, 0, 0}},
    {{1, 0, 1, 0, 1, 0, 0}, {1, 1, 0, 1, 0, 1, 0}},
    {{1, 0, 1, 0, 1, 0, 1}, {1, 1, 0, 1, 0, 1, 0}},
};

// The source's random generator: one state and multiplier for every oscillator of the module.
constexpr uint32_t kRandomSeed = 455847857u;
constexpr uint32_t kRandomMultiplier = 3872991547u;

// Relaxed atomics: voice starts of several instances may draw at once; any interleaving is a
// valid random sequence.
struct SourceRandom {
    std::atomic<uint32_t> state{kRandomSeed};
    std::atomic<uint32_t> multiplier{kRandomMultiplier};
};

// The module's generator (never reset while the module is loaded).
SourceRandom& sourceRandom();
// The upper 16 bits of the state; then state = state x multiplier + 1.
uint32_t drawSourceRandom();
// state = state x multiplier + 1, then the new state (the voice start's random pitch).
uint32_t advanceSourceRandom();

// a + T[j] a b.
float applyVoiceSpread(float a, int32_t j, float b);
void computeUnisonSpreadCoeffs(float mix, float gains[kUnisonSlots], int32_t count);
// The detune law of the unison voices: 0 below 0.001, a polynomial fit above.
float unisonDetuneCurve(float x);
void selectVoicingCurve(int32_t count, float mix, float spread, float left[kUnisonSlots], float right[kUnisonSlots]);

}  // namespace oscapply
