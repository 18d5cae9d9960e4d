#pragma once

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

// Steps `phase += increment` as a per-sample loop would, while the phase is below `flatEnd`
// before a step and below 1 after it; returns the steps taken, at most `count`.
//
// Within one binade every phase is a multiple of the same ulp, so unless the increment falls
// exactly halfway between two multiples (a tie, rounded by the phase's parity) each sum rounds
// to the phase plus the same rounded increment, and a run of steps is one exact multiply.
// Elsewhere (ties, a binade's top, zero, subnormal or negative phases) it steps one sample at a time.
// What a walk found for one binade and increment, kept so that the next walk in the same binade
// skips finding it again.
struct TranceGatePhaseStride {
    uint64_t biasedExponent = 0;  // 0: nothing kept (a binade the multiply never walks)
    uint64_t incrementBits = 0;
    double step = 0.0;
    double limit = 0.0;
};

inline int32_t walkTranceGatePhase(double& phase, double increment, double flatEnd, int32_t count,
                                   TranceGatePhaseStride& stride)
{
    constexpr int kMantissaBits = DBL_MANT_DIG - 1;
    constexpr uint64_t kExponentBias = DBL_MAX_EXP - 1;
    // Adding and taking away 2^52 rounds a smaller non-negative number to the nearest integer.
    constexpr double kRoundingShift = 0x1p52;
    auto powerOfTwo = [](uint64_t biasedExponent) { return std::bit_cast<double>(biasedExponent << kMantissaBits); };
    // The whole count fits the kept stride's binade and flat part: as the loop below would find it.
    if (count > 0 && std::bit_cast<uint64_t>(phase) >> kMantissaBits == stride.biasedExponent &&
        std::bit_cast<uint64_t>(increment) == stride.incrementBits &&
        phase + double(count - 1) * stride.step < flatEnd && phase + double(count) * stride.step < stride.limit) {
        phase += double(count) * stride.step;
        return count;
    }
    int32_t taken = 0;
    while (taken < count && phase < flatEnd) {
        const uint64_t biasedExponent = std::bit_cast<uint64_t>(phase) >> kMantissaBits;
        if (phase >= DBL_MIN && increment > 0.0 && biasedExponent > uint64_t(kMantissaBits)) {
            const double ulp = powerOfTwo(biasedExponent - kMantissaBits);
            // Times the exact reciprocal of the power of two: the quotient to the bit, without
            // a division.
            const double multiples = increment * powerOfTwo(2 * kExponentBias + kMantissaBits - biasedExponent);
            const double rounded =
                multiples < kRoundingShift ? (multiples + kRoundingShift) - kRoundingShift : multiples;
            if (std::isfinite(multiples) && std::fabs(multiples - rounded) != 0.5) {
                const double step = rounded * ulp;
                const double limit = std::min(1.0, powerOfTwo(biasedExponent + 1));
                stride = {biasedExponent, std::bit_cast<uint64_t>(increment), step, limit};
                const int32_t room = count - taken;
                // Step i is taken when it starts below flatEnd and lands below the binade's top.
                auto takes = [&](int32_t i) {
                    return phase + double(i) * step < flatEnd && phase + double(i + 1) * step < limit;
                };
                // Only a first guess: the loops below move it to where takes() changes, which
                // they find exactly whatever the guess.
                int32_t run = room;
                if (step > 0.0) {
                    const double perStep = 1.0 / step;
                    const double estimate = std::min((flatEnd - phase) * perStep, (limit - phase) * perStep - 1.0);
                    run = !(estimate > 0.0) ? 0 : estimate >= double(room) ? room : int32_t(estimate);
                }
                while (run > 0 && !takes(run - 1))
                    --run;
                while (run < room && takes(run))
                    ++run;
                if (run > 0) {
                    phase += double(run) * step;
                    taken += run;
                    continue;
                }
            }
        }
        const double next = phase + increment;
        if (!(next < 1.0))
            break;
        phase = next;
        ++taken;
    }
    return taken;
}

inline int32_t walkTranceGatePhase(double& phase, double increment, double flatEnd, int32_t count)
{
    TranceGatePhaseStride stride;
    return walkTranceGatePhase(phase, increment, flatEnd, count, stride);
}
