#include "source/engine/trancegate/TranceGatePhaseWalk.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace {

// The walk as the render does it, one sample at a time.
int32_t walkSampleBySample(double& phase, double increment, double flatEnd, int32_t count)
{
    int32_t taken = 0;
    while (taken < count && phase < flatEnd) {
        const double next = phase + increment;
        if (!(next < 1.0))
            break;
        phase = next;
        ++taken;
    }
    return taken;
}

void expectSameWalk(double phase, double increment, double flatEnd, int32_t count)
{
    SCOPED_TRACE("phase " + std::to_string(phase) + ", increment " + std::to_string(increment) + ", end " +
                 std::to_string(flatEnd) + ", count " + std::to_string(count));
    double expected = phase;
    double walked = phase;
    const int32_t expectedSteps = walkSampleBySample(expected, increment, flatEnd, count);
    ASSERT_EQ(walkTranceGatePhase(walked, increment, flatEnd, count), expectedSteps);
    ASSERT_EQ(std::bit_cast<uint64_t>(walked), std::bit_cast<uint64_t>(expected));
}

TEST(TranceGatePhaseWalk, StepsAndLandsAsTheSampleLoopToTheBit)
{
    // Binade tops, ties between two multiples of the ulp, an increment below half an ulp, the
    // first sample of a step, and the edges of the flat part and of the step.
    const double half = 0.5;
    const double ulpBelowHalf = std::nextafter(half, 0.0) - std::nextafter(std::nextafter(half, 0.0), 0.0);
    const struct {
        double phase, increment, flatEnd;
        int32_t count;
    } rows[] = {
        {0.0, 1.0 / 5512.5, 1.0, 64},
        {0.0, 1e-14, 1.0, 64},
        {-0.25, 1e-3, 1.0, 64},
        {std::nextafter(0.0, 1.0), 1e-4, 1.0, 64},
        {0.4999, 1.0 / 22050.0, 1.0, 4096},
        {0.25 - 3e-5, 1e-5, 1.0, 64},
        // Ties at every step from an odd multiple of the ulp: rounding to even alternates.
        {0.125 + std::ldexp(1.0, -55), 1.5 * std::ldexp(1.0, -55), 1.0, 64},
        {0.375 + std::ldexp(1.0, -54), 2.5 * std::ldexp(1.0, -54), 1.0, 64},
        {1.0 - 7 * std::ldexp(1.0, -53), std::ldexp(1.0, -53), 1.0, 64},  // lands on 1 exactly
        {0.3, 0.25 * std::ldexp(1.0, -54), 1.0, 64},        // below half an ulp: the phase stays
        {half - 7 * ulpBelowHalf, ulpBelowHalf, 1.0, 64},  // onto the binade's top exactly
        {0.9999, 3e-5, 1.0, 64},                            // the step ends within the block
        {0.6, 1e-3, 0.6 + 10.5e-3, 64},                     // the flat part ends within the block
        {0.6, 1e-3, 0.6, 64},                               // no flat part left
        {0.6, 1e-3, 0.7, 0},
        {0.7, 0.0, 1.0, 64},
        {0.2, -1e-3, 1.0, 64},
        {0.2, 2.0, 1.0, 64},
        {0.2, std::nan(""), 1.0, 64},
        {0.2, 1e-3, std::nan(""), 64},
    };
    for (const auto& row : rows)
        expectSameWalk(row.phase, row.increment, row.flatEnd, row.count);

    // Rates and step lengths as the gate's speeds give them, anywhere in a step.
    std::mt19937_64 random(35);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 20000; ++i) {
        const double samplesPerStep = std::exp(std::log(50.0) + unit(random) * std::log(2e5 / 50.0));
        const double phase = unit(random);
        const double flatEnd = unit(random) < 0.3 ? phase + unit(random) * 0.01 : 1.0;
        expectSameWalk(phase, 1.0 / samplesPerStep, flatEnd, 1 + int32_t(unit(random) * 300.0));
    }
}

// Walk after walk with the stride the walks before kept, as a held gate's renders go on: the
// kept stride is used only where the sample loop would land the same, across binade tops, flat
// ends inside a block, and an increment changed between two walks.
TEST(TranceGatePhaseWalk, AKeptStrideLandsAsTheSampleLoopWalkAfterWalk)
{
    std::mt19937_64 random(53);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int run = 0; run < 300; ++run) {
        double increment = 1.0 / std::exp(std::log(50.0) + unit(random) * std::log(2e5 / 50.0));
        double expected = unit(random) < 0.5 ? 0.0 : unit(random) * 0.01;
        double walked = expected;
        TranceGatePhaseStride stride;
        for (int walk = 0; walk < 400; ++walk) {
            if (unit(random) < 0.01)
                increment *= 0.5 + unit(random);
            const double flatEnd = unit(random) < 0.05 ? expected + unit(random) * 64.0 * increment : 1.0;
            const int32_t count = unit(random) < 0.8 ? 64 : 1 + int32_t(unit(random) * 256.0);
            SCOPED_TRACE("run " + std::to_string(run) + ", walk " + std::to_string(walk));
            const int32_t expectedSteps = walkSampleBySample(expected, increment, flatEnd, count);
            ASSERT_EQ(walkTranceGatePhase(walked, increment, flatEnd, count, stride), expectedSteps);
            ASSERT_EQ(std::bit_cast<uint64_t>(walked), std::bit_cast<uint64_t>(expected));
            // A step's end: the render starts the next step from the wrapped phase.
            if (expectedSteps < count && flatEnd >= 1.0)
                walked = expected = std::fmod(expected + increment, 1.0);
        }
    }
}

}  // namespace
