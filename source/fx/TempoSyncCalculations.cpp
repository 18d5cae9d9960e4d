/*
 * Turns a tempo and a division into a period or a rate, and searches the other way for the code
 * nearest to a given rate or time. The lengths all start from lengthMs, which gives 0 for an
 * unusable tempo. What becomes of that 0 differs: periodSamples raises it to one sample, while
 * tempoSyncNoteTime reports it as rate 0.
 */
#include "source/fx/TempoSyncCalculations.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kBarFactors[10] = {0.0625f, 0.125f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f};
constexpr const char* kLabels[10] = {"1/16", "1/8", "1/4", "1/2", "1/1", "2/1", "4/1", "8/1", "16/1", "32/1"};
constexpr float kDotted = 1.5f;
constexpr float kTriplet = 0.6666667f;

double barFactor(int32_t n)
{
    return n >= 0 && n < 10 ? double(kBarFactors[n]) : 1.0;
}

// Milliseconds of plain division n.
double lengthMs(float bpm, int32_t n)
{
    // Written as a negated comparison so that a NaN tempo is caught too.
    if (!(bpm > 0.0f) || !std::isfinite(bpm))
        return 0.0;
    // At 120 bpm a bar is 0.5 x 4000 = 2000 ms, so n = 2 (factor 0.25) gives 500 ms.
    return 60.0 / double(bpm) * 4000.0 * barFactor(n);
}

// int(float(x)) with the result held to 1 .. the int range (also for an undefined x).
int32_t periodSamples(double x)
{
    const float f = float(x);
    if (!(f >= 1.0f))
        return 1;
    // As a float the int maximum rounds up to 2147483648, so equality must be caught as well
    // before the cast overflows.
    if (f >= float(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(f);
}

}  // namespace

int32_t tempoSyncTimeByKind(float bpm, int32_t n, float sampleRate)
{
    return periodSamples(lengthMs(bpm, n) * double(sampleRate) * 0.001);
}

float tempoSyncNoteTime(int32_t code, float bpm, float sampleRate)
{
    // Code 12 splits into v = 1 and n = 2, a dotted 1/4: at 120 bpm 750 ms, or 36000 samples at
    // 48000 Hz and a rate of 1.33 Hz.
    const int32_t v = code / 10;
    const int32_t n = code - 10 * v;
    double ms = lengthMs(bpm, n);
    if (v == 1)
        ms *= kDotted;
    else if (v == 2)
        ms *= kTriplet;
    const float period = float(ms * double(sampleRate) * 0.001);
    if (!(period > 0.0f) || !std::isfinite(period))
        return 0.0f;
    return sampleRate / period;
}

void buildSyncDivisionList(SyncDivisionList& list)
{
    for (int32_t n = 0; n < 10; ++n) {
        list[size_t(n)] = kLabels[n];
        list[size_t(10 + n)] = std::string(kLabels[n]) + "D";
        list[size_t(20 + n)] = std::string(kLabels[n]) + "T";
    }
}

int32_t nearestSyncCodeForRate(float targetHz, float sampleRate, float bpm)
{
    struct Candidate {
        float rate;
        int32_t code;
    };
    std::array<Candidate, kNumSyncDivisions> candidates;
    for (int32_t n = 0; n < 10; ++n) {
        // The plain period is cut to whole samples before the dotted or triplet factor applies, so
        // these rates can differ slightly from tempoSyncNoteTime's.
        const float samples = float(periodSamples(0.001 * double(sampleRate) * lengthMs(bpm, n)));
        candidates[size_t(3 * n)] = {sampleRate / samples, n};
        candidates[size_t(3 * n + 1)] = {sampleRate / (kDotted * samples), 10 + n};
        candidates[size_t(3 * n + 2)] = {sampleRate / (samples * kTriplet), 20 + n};
    }
    // Stable, so that equal rates keep the order in which they were filled in and the result stays
    // predictable, as at tempo 0, where the plain periods are all one sample.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.rate < b.rate; });

    if (targetHz >= candidates.back().rate)
        return candidates.back().code;
    // Looks for the neighbours that enclose the target; a pair of equal rates encloses nothing and
    // is passed over.
    for (size_t i = 0; i + 1 < candidates.size(); ++i) {
        const Candidate& lower = candidates[i];
        const Candidate& upper = candidates[i + 1];
        if (targetHz >= lower.rate && targetHz < upper.rate)
            return targetHz - lower.rate <= upper.rate - targetHz ? lower.code : upper.code;
    }
    // Below the lowest rate, or an undefined target.
    return candidates.front().code;
}

int32_t nearestSyncCodeForTime(float targetMs, float bpm)
{
    int32_t best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    bool first = true;
    for (int32_t n = 0; n < 10; ++n) {
        const double plain = lengthMs(bpm, n);
        const double candidates[2] = {plain, plain * kDotted};
        for (int32_t dotted = 0; dotted < 2; ++dotted) {
            const double distance = std::fabs(candidates[dotted] - double(targetMs));
            // The first candidate is taken unconditionally, so a NaN target, whose comparisons all
            // fail, ends at code 0.
            if (first || distance < bestDistance) {
                best = dotted ? 10 + n : n;
                bestDistance = distance;
                first = false;
            }
        }
    }
    return best;
}
