#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace PhaseRun {

// Whether a phase counts as having reached the end of its run.
enum class End {
    kAtOne,        // phase >= 1: a phase that is not a number runs on
    kNotBelowOne,  // !(phase < 1): a phase that is not a number ends the run
};

template <End kEnd, typename T>
bool reachedEnd(T phase)
{
    if constexpr (kEnd == End::kAtOne)
        return phase >= T(1);
    else
        return !(phase < T(1));
}

// The float layout the runs below count on.
template <typename T>
struct Grid {
    static_assert(std::numeric_limits<T>::is_iec559 && std::numeric_limits<T>::radix == 2);
    using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
    static constexpr int kDigits = std::numeric_limits<T>::digits;  // with the hidden bit
    static constexpr int kFractionBits = kDigits - 1;
    static constexpr Bits kFractionMask = (Bits(1) << kFractionBits) - 1;
    static constexpr int64_t kTop = (int64_t(1) << kDigits) - 1;
    // A rate of more grid points than fit beside the phase's is taken step by step (it ends a
    // run in a few steps anyway).
    static constexpr int kMostLeftShift = 62 - kDigits;

    // Whether phase and rate are both normal, positive and below 1.
    static bool covers(T phase, T rate)
    {
        const T smallest = std::numeric_limits<T>::min();
        return phase >= smallest && phase < T(1) && rate >= smallest && rate < T(1);
    }

    // Where a covered phase lies on its binade's grid and how far the rate moves it there.
    struct Place {
        int exponent;    // the phase's biased exponent
        int64_t points;  // the phase's significand: value = points * 2^(exponent - bias - fraction bits)
        int64_t step;    // the rate in grid points, rounded to the nearest; 0 below half a point,
                         // -1 where it falls halfway (the rounding then depends on the phase) or
                         // would not fit beside the points
    };
    static Place place(T phase, T rate)
    {
        const auto phaseBits = std::bit_cast<Bits>(phase);
        const auto rateBits = std::bit_cast<Bits>(rate);
        Place at{int(phaseBits >> kFractionBits), int64_t((phaseBits & kFractionMask) | (Bits(1) << kFractionBits)),
                 -1};
        const int shift = at.exponent - int(rateBits >> kFractionBits);
        const auto significand = int64_t((rateBits & kFractionMask) | (Bits(1) << kFractionBits));
        if (shift <= 0) {
            if (-shift <= kMostLeftShift)
                at.step = significand << -shift;
        } else if (shift > kDigits) {
            at.step = 0;
        } else {
            const int64_t half = int64_t(1) << (shift - 1);
            const int64_t rest = significand & ((int64_t(1) << shift) - 1);
            if (rest != half)
                at.step = (significand >> shift) + (rest > half ? 1 : 0);
        }
        return at;
    }
};

// Up to count steps of `phase += rate`, stopping after the step that reaches the end; count is
// reduced by the steps taken, and the result is whether the run ended. The phase comes out bit
// for bit as the steps one by one would leave it, in far fewer operations: while the phase stays
// in one binade below 1, every sum rounds to that binade's grid, so k steps add exactly k times
// the rate rounded to the grid (unless the rate lies halfway between two grid points, where the
// rounding depends on the phase and the step is taken as it is).
template <End kEnd, typename T>
bool advanceToOne(T& phase, T rate, int32_t& count)
{
    using G = Grid<T>;
    using Bits = typename G::Bits;
    while (count > 0) {
        if (G::covers(phase, rate)) {
            const typename G::Place at = G::place(phase, rate);
            if (at.step == 0) {
                // Below half a grid point: the phase never moves again.
                count = 0;
                return false;
            }
            if (at.step > 0) {
                // Mostly the whole count fits in the binade: no division then.
                int64_t span = 0;
                const bool fits = !__builtin_mul_overflow(int64_t(count), at.step, &span) && span <= G::kTop - at.points;
                const int64_t steps = fits ? int64_t(count) : std::min<int64_t>((G::kTop - at.points) / at.step, count);
                const auto moved = Bits(at.points + steps * at.step);
                phase = std::bit_cast<T>((Bits(at.exponent) << G::kFractionBits) | (moved & G::kFractionMask));
                count -= int32_t(steps);
                if (count == 0)
                    return false;
            }
        }
        // The step that leaves the binade (or one the grid does not cover), as it is.
        --count;
        phase += rate;
        if (reachedEnd<kEnd>(phase))
            return true;
    }
    return false;
}

// The further phases after phase that stay in its binade, as steps of its grid: phase plus k
// times step grid points for k = 1..run is bit for bit the phase after k steps `phase += rate`.
// run is at most left; step is 0 where the rate is below half a grid point (the phase never
// moves), and run is 0 where the grid does not cover the phase or the rate falls halfway.
template <typename T>
struct GridRun {
    int64_t run;
    int64_t step;
};

template <typename T>
[[gnu::always_inline]] inline GridRun<T> gridRun(T phase, T rate, int64_t left)
{
    using G = Grid<T>;
    GridRun<T> at{0, -1};
    if (!G::covers(phase, rate))
        return at;
    const typename G::Place place = G::place(phase, rate);
    at.step = place.step;
    if (at.step == 0) {
        at.run = left;
    } else if (at.step > 0) {
        // Mostly the whole rest fits in the binade: no division then.
        int64_t span = 0;
        const bool fits = !__builtin_mul_overflow(left, at.step, &span) && span <= G::kTop - place.points;
        at.run = fits ? left : std::min<int64_t>((G::kTop - place.points) / at.step, left);
    }
    return at;
}

// One step of a wrapping oscillator, for 0 <= phase < 1 and 0 <= rate < 1 (the wrap is then
// the exact subtraction of 1).
template <typename T>
T wrappedStep(T phase, T rate)
{
    phase += rate;
    if (phase >= T(1))
        phase -= T(1);
    return phase;
}

// count phases of a wrapping oscillator into out, each before its step `phase += rate; if
// (phase >= 1) phase -= 1` (out[0] is the phase as given); phase is left after the last step. For
// 0 <= phase < 1 and 0 <= rate < 1, where the wrap is the exact subtraction of 1. Bit for bit as
// the steps one by one: inside one binade the phases are integer steps of their grid (see
// gridRun), written without waiting on one addition per sample; the step that leaves a
// binade, or one the grid does not cover, is taken as it is.
template <typename T>
void fillWrapped(T& phase, T rate, T* out, int32_t count)
{
    using Bits = typename Grid<T>::Bits;
    int32_t n = 0;
    while (n < count) {
        // A binade below 16 steps long (the first ones after a wrap) is cheaper stepped through.
        if (phase < T(16) * rate) {
            out[n++] = phase;
            phase = wrappedStep(phase, rate);
            continue;
        }
        const GridRun<T> at = gridRun(phase, rate, int64_t(count - n - 1));
        Bits bits = std::bit_cast<Bits>(phase);
        const Bits increment = Bits(std::max<int64_t>(at.step, 0));
        T* to = out + n;
        for (int64_t k = 0; k <= at.run; ++k) {
            to[k] = std::bit_cast<T>(bits);
            bits += increment;
        }
        n += int32_t(at.run) + 1;
        phase = wrappedStep(std::bit_cast<T>(bits - increment), rate);
    }
}

}  // namespace PhaseRun
