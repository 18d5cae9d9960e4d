/*
 * Turns an LFO's rate value into a frequency, by a cubic law in free mode or by one of twelve note
 * divisions at the current tempo. It also converts the value when the rate mode changes, so that
 * the speed stays as close as the new mode allows. The division index is the shared column of the
 * beat, label and cycle tables, and the synced mode less one is the row.
 */
#include "source/modmatrix/LFORateLaw.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kConversionRate = 44100.0;

bool isSynced(int32_t mode) { return mode >= kLFORateSyncNormal && mode <= kLFORateSyncDotted; }

// Valid for synced modes only; free mode has no row, so callers test isSynced first.
const float* beatsOf(int32_t mode) { return kLFODivisionBeats[mode - 1]; }

}  // namespace

// Lengths in beats. Triplets last two thirds and dotted divisions one and a half times the normal
// length: 1/4 is 1, 0.667 and 1.5.
const float kLFODivisionBeats[3][kLFONumDivisions] = {
    {64.0f, 32.0f, 16.0f, 12.0f, 8.0f, 4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f, 0.0625f},
    {42.666668f, 21.333334f, 10.666667f, 8.0f, 5.3333335f, 2.6666667f, 1.3333334f, 0.6666667f, 0.33333334f,
     0.16666667f, 0.083333336f, 0.041666668f},
    {96.0f, 48.0f, 24.0f, 18.0f, 12.0f, 6.0f, 3.0f, 1.5f, 0.75f, 0.375f, 0.1875f, 0.09375f},
};

const char* const kLFODivisionLabels[3][kLFONumDivisions] = {
    {"16/1", "8/1", "4/1", "3/1", "2/1", "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64"},
    {"16/1T", "8/1T", "4/1T", "3/1T", "2/1T", "1/1T", "1/2T", "1/4T", "1/8T", "1/16T", "1/32T", "1/64T"},
    {"16/1D", "8/1D", "4/1D", "3/1D", "2/1D", "1/1D", "1/2D", "1/4D", "1/8D", "1/16D", "1/32D", "1/64D"},
};

const int32_t kLFOCyclesPerBeat[kLFONumDivisions] = {1, 1, 1, 1, 1, 1, 1, 1, 2, 4, 8, 16};

int32_t lfoDivisionIndex(float value)
{
    // The 0.02 makes up for rounding in values stored as index / 11, which could otherwise
    // truncate to the division before.
    const double d = 11.0 * value + 0.02;
    if (!(d > 0.0))
        return 0;
    // Compared before the cast, so a huge value never reaches the integer conversion.
    return d >= kLFONumDivisions - 1 ? kLFONumDivisions - 1 : static_cast<int32_t>(d);
}

const char* lfoDivisionLabel(int32_t mode, int32_t division)
{
    const int32_t kind = isSynced(mode) ? mode - 1 : 0;
    return kLFODivisionLabels[kind][std::clamp(division, 0, kLFONumDivisions - 1)];
}

double lfoEffectiveTempo(double bpm) { return (std::isfinite(bpm) && bpm > 0.0) ? bpm : kLFOFallbackTempo; }

LFORate lfoRateForMode(int32_t mode, float value, double tempo, double sampleRate)
{
    if (!isSynced(mode))
        return {static_cast<double>(100.0f * value * value * value), 0};
    const int32_t d = lfoDivisionIndex(value);
    // At 120 bpm and 48000 Hz, value 7/11 picks 1/4: 0.5 s * 1 beat * 48000 = 24000 samples, a
    // rate of 2 Hz.
    const double cycleSamples = 60.0 / lfoEffectiveTempo(tempo) * beatsOf(mode)[d] * sampleRate;
    return {sampleRate / cycleSamples, kLFOCyclesPerBeat[d]};
}

float convertLfoRateForMode(int32_t from, int32_t to, float value, float tempo)
{
    const double bpm = lfoEffectiveTempo(tempo);
    if (from == kLFORateFree) {
        if (!isSynced(to))
            return value;
        const double samplesPerBeat = 60.0 / bpm * kConversionRate;
        const float hz = 100.0f * value * value * value;
        int32_t best = 0;
        float bestDistance = 0.0f;
        for (int32_t d = 0; d < kLFONumDivisions; ++d) {
            // Cycles are cut to whole samples at the fixed conversion rate. Value 0.3 is 2.7 Hz;
            // at 120 bpm the nearest normal division is 1/4 at 2 Hz, so the result is 7/11.
            const double cycle = std::trunc(static_cast<double>(beatsOf(to)[d]) * samplesPerBeat);
            const float candidate = static_cast<float>(kConversionRate / cycle);
            const float distance = std::fabs(candidate - hz);
            // The strict comparison keeps the longer division on a tie.
            if (d == 0 || distance < bestDistance) {
                best = d;
                bestDistance = distance;
            }
        }
        return static_cast<float>(best) / 11.0f;
    }
    if (!isSynced(from))
        return 0.0f;
    // Between synced modes the value keeps its division index, so 1/4 becomes 1/4T or 1/4D.
    if (to != kLFORateFree)
        return value;
    const int32_t d = lfoDivisionIndex(value);
    const double cycle = std::trunc(static_cast<double>(beatsOf(from)[d]) * kConversionRate * 60.0 / bpm);
    // Inverse of the cubic law: 2 Hz gives 0.02, whose cube root is about 0.271. Rates above 100
    // Hz, such as 1/64T at 300 bpm with about 120 Hz, end at 1.
    const double normalised = std::clamp(kConversionRate / cycle / 100.0, 0.0, 1.0);
    return static_cast<float>(std::cbrt(normalised));
}
