#pragma once

#include <cstdint>

// The matrix LFOs' rate modes (the Sync parameter): free in Hz, or locked to the host tempo in
// twelve divisions of one of three kinds.
enum LFORateMode : int32_t {
    kLFORateFree = 0,
    kLFORateSyncNormal = 1,
    kLFORateSyncTriplet = 2,
    kLFORateSyncDotted = 3,
    kLFONumRateModes = 4
};

inline constexpr int32_t kLFONumDivisions = 12;
// The tempo that a tempo which is not positive and finite stands for.
inline constexpr double kLFOFallbackTempo = 120.0;

// Quarter notes per LFO cycle, by synced kind (mode - 1) and division; the triplet row is the
// normal one times 2/3, the dotted one times 1.5, all single precision.
extern const float kLFODivisionBeats[3][kLFONumDivisions];
// The host texts of the Rate parameter in the synced modes ("16/1" .. "1/64", "16/1T", "16/1D").
extern const char* const kLFODivisionLabels[3][kLFONumDivisions];
// The group length of the synced modulation: 1 up to "1/4", then 2, 4, 8, 16.
extern const int32_t kLFOCyclesPerBeat[kLFONumDivisions];

struct LFORate {
    double hz;
    int32_t cyclesPerBeat;  // 0 in free mode
};

// The division a Rate value 0..1 names: truncate(11 r + 0.02), limited to 0..11; a value that
// is not a number names 0.
int32_t lfoDivisionIndex(float value);
// The label of the division of a synced mode; the normal kind's for any other mode.
const char* lfoDivisionLabel(int32_t mode, int32_t division);
// A tempo that is not positive and finite counts as the fallback.
double lfoEffectiveTempo(double bpm);

// The rate law: free mode runs at 100 r^3 Hz, the synced modes at one cycle per division at the
// tempo (BPM). A mode outside 0..3 runs free.
LFORate lfoRateForMode(int32_t mode, float value, double tempo, double sampleRate);

// The Rate value to use when the Sync parameter moves from one mode to another, keeping the
// audible rate close: free to synced picks the nearest division, synced to free lands on the
// division's rate, synced to synced keeps the division. It works at 44,100 Hz with cycle lengths
// truncated to whole samples, so free -> synced -> free lands on the division's rate. Free to
// free (or to a mode outside 0..3) keeps the value; a from mode outside 0..3 gives 0.
float convertLfoRateForMode(int32_t from, int32_t to, float value, float tempo);
