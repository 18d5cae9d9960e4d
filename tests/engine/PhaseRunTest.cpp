#include "source/engine/dsp/PhaseRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The steps one by one, as the envelopes took them before.
template <PhaseRun::End kEnd, typename T>
bool stepByStep(T& phase, T rate, int32_t& count)
{
    while (count > 0) {
        --count;
        phase += rate;
        if (PhaseRun::reachedEnd<kEnd>(phase))
            return true;
    }
    return false;
}

template <typename T>
bool sameBits(T a, T b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

template <PhaseRun::End kEnd, typename T>
void expectSameRun(T phase, T rate, int32_t count, const std::string& label)
{
    T expectedPhase = phase;
    int32_t expectedCount = count;
    const bool expectedEnd = stepByStep<kEnd>(expectedPhase, rate, expectedCount);
    T gotPhase = phase;
    int32_t gotCount = count;
    const bool gotEnd = PhaseRun::advanceToOne<kEnd>(gotPhase, rate, gotCount);
    ASSERT_TRUE(sameBits(gotPhase, expectedPhase))
        << label << ": phase " << gotPhase << " against " << expectedPhase << " (start " << phase << ", rate " << rate
        << ", count " << count << ")";
    ASSERT_EQ(gotCount, expectedCount) << label;
    ASSERT_EQ(gotEnd, expectedEnd) << label;
}

template <typename T>
void expectSameRunBothEnds(T phase, T rate, int32_t count, const std::string& label)
{
    expectSameRun<PhaseRun::End::kAtOne>(phase, rate, count, label + " at one");
    expectSameRun<PhaseRun::End::kNotBelowOne>(phase, rate, count, label + " not below one");
}

// The wrapping oscillator's phases one by one, as the wave player took them before.
template <typename T>
std::vector<T> wrappedStepByStep(T& phase, T rate, int32_t count)
{
    std::vector<T> phases;
    phases.reserve(size_t(count));
    for (int32_t n = 0; n < count; ++n) {
        phases.push_back(phase);
        phase += rate;
        if (phase >= T(1))
            phase -= T(1);
    }
    return phases;
}

template <typename T>
void expectSameWrappedPhases(T phase, T rate, int32_t count, const std::string& label)
{
    T expectedPhase = phase;
    const std::vector<T> expected = wrappedStepByStep(expectedPhase, rate, count);
    T gotPhase = phase;
    // One slot beyond the count, which must stay untouched.
    const T guard = T(-7);
    std::vector<T> got(size_t(count) + 1, guard);
    PhaseRun::fillWrapped(gotPhase, rate, got.data(), count);
    for (int32_t n = 0; n < count; ++n)
        ASSERT_TRUE(sameBits(got[size_t(n)], expected[size_t(n)]))
            << label << ": phase " << n << " is " << got[size_t(n)] << " against " << expected[size_t(n)]
            << " (start " << phase << ", rate " << rate << ")";
    ASSERT_TRUE(sameBits(got[size_t(count)], guard)) << label << ": wrote past the count";
    ASSERT_TRUE(sameBits(gotPhase, expectedPhase))
        << label << ": left " << gotPhase << " against " << expectedPhase << " (start " << phase << ", rate " << rate
        << ")";
}

template <typename T>
class PhaseRunTest : public ::testing::Test {};
using PhaseTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(PhaseRunTest, PhaseTypes);

TYPED_TEST(PhaseRunTest, EdgeCasesMatchTheStepsOneByOne)
{
    using T = TypeParam;
    const T inf = std::numeric_limits<T>::infinity();
    const T nan = std::numeric_limits<T>::quiet_NaN();
    const T tiny = std::numeric_limits<T>::min();
    const T denormal = std::numeric_limits<T>::denorm_min();
    const T ulpBelowOne = T(1) - std::nextafter(T(1), T(0));
    struct Row {
        const char* name;
        T phase;
        T rate;
        int32_t count;
    };
    const Row rows[] = {
        {"from zero", T(0), T(1) / T(88200), 256},
        {"a whole stage in one run", T(0), T(1) / T(1000), 5000},
        {"rate of exactly a power of two", T(0), T(1) / T(1024), 2000},
        {"rate halfway between grid points near one", T(0.75), ulpBelowOne * T(1.5), 300},
        {"rate half a grid point: a tie every step", T(0.75), ulpBelowOne / T(2), 50},
        {"rate below half a grid point never moves", T(0.75), ulpBelowOne / T(4), 1000},
        {"just below one", std::nextafter(T(1), T(0)), ulpBelowOne, 4},
        {"starting at one", T(1), T(0.001), 10},
        {"starting above one", T(3), T(0.001), 10},
        {"negative start", T(-0.5), T(0.01), 200},
        {"negative rate", T(0.5), T(-0.01), 200},
        {"zero rate", T(0.25), T(0), 100},
        {"denormal rate", T(0), denormal, 100},
        {"denormal phase", denormal, T(1e-3), 100},
        {"smallest normal", tiny, tiny, 100},
        {"rate of one", T(0.2), T(1), 5},
        {"rate above one", T(0.2), T(7), 5},
        {"infinite rate", T(0.2), inf, 5},
        {"not-a-number rate", T(0.2), nan, 5},
        {"not-a-number phase", nan, T(0.01), 5},
        {"no steps", T(0.5), T(0.01), 0},
        {"one step", T(0.5), T(0.01), 1},
        {"from zero at 440 Hz", T(0), T(440) / T(44100), 256},
        {"many wraps", T(0.3), T(0.37), 100},
        {"rate just below one", T(0.5), std::nextafter(T(1), T(0)), 50},
        {"a long run through few binades", T(0.3), T(1) / T(40000), 60000},
        // 2^-10 from 0.5 is 511 whole steps inside the binade [0.5, 1) in either type: the run
        // taken in one go, then the one that needs the binade's end.
        {"a count that just fits in the binade", T(0.5), T(1) / T(1024), 511},
        {"a count one step past the binade", T(0.5), T(1) / T(1024), 512},
        // The largest step the grid takes (kMostLeftShift binades above the phase): its product
        // with the count leaves 64 bits.
        {"a step whose product with the count overflows",
         std::ldexp(T(1), -11 - PhaseRun::Grid<T>::kMostLeftShift), std::ldexp(T(1), -11), 8},
    };
    for (const Row& row : rows) {
        expectSameRunBothEnds<T>(row.phase, row.rate, row.count, row.name);
        // The wrapping form takes phases and rates from 0 up to 1.
        if (row.phase >= T(0) && row.phase < T(1) && row.rate >= T(0) && row.rate < T(1))
            expectSameWrappedPhases<T>(row.phase, row.rate, row.count, std::string(row.name) + " wrapping");
    }
}

// Rates over the envelopes' whole range (stages of a few samples to minutes, which also spans
// the oscillators' pitches) from phases anywhere below one, with block lengths of one to several
// blocks.
TYPED_TEST(PhaseRunTest, SeededSweepMatchesTheStepsOneByOne)
{
    using T = TypeParam;
    std::mt19937_64 random(20250209);
    std::uniform_real_distribution<double> logRate(-24.0, 0.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int32_t> counts(1, 2000);
    for (int32_t i = 0; i < 20000; ++i) {
        const T rate = T(std::exp2(logRate(random)));
        const double pick = unit(random);
        // Phases at zero, in low binades and near one, where the grid is coarsest.
        const T phase = pick < 0.2   ? T(0)
                        : pick < 0.6 ? T(std::exp2(-30.0 * unit(random)))
                                     : T(1) - T(std::exp2(-20.0 * unit(random)));
        if (!(phase < T(1)))
            continue;
        const int32_t count = counts(random);
        expectSameRunBothEnds<T>(phase, rate, count, "sweep " + std::to_string(i));
        // The wave player asks for runs of up to 64 phases.
        if (rate < T(1))
            expectSameWrappedPhases<T>(phase, rate, std::min(count, 256), "wrapping sweep " + std::to_string(i));
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// Consecutive runs continue where the last left off, as an envelope's blocks do.
TYPED_TEST(PhaseRunTest, RunsInBlocksEndOnTheSameStep)
{
    using T = TypeParam;
    for (const int32_t block : {1, 7, 64, 256}) {
        SCOPED_TRACE(block);
        const T rate = T(1) / T(44100 * 0.37);
        T oneByOne = 0;
        T inRuns = 0;
        int32_t stepsOneByOne = 0;
        int32_t stepsInRuns = 0;
        bool endedOneByOne = false;
        bool endedInRuns = false;
        while (!endedOneByOne || !endedInRuns) {
            ASSERT_LT(stepsInRuns, 100000) << "the run never ended";
            if (!endedOneByOne) {
                int32_t count = block;
                endedOneByOne = stepByStep<PhaseRun::End::kNotBelowOne>(oneByOne, rate, count);
                stepsOneByOne += block - count;
            }
            if (!endedInRuns) {
                int32_t count = block;
                endedInRuns = PhaseRun::advanceToOne<PhaseRun::End::kNotBelowOne>(inRuns, rate, count);
                stepsInRuns += block - count;
            }
        }
        EXPECT_EQ(stepsInRuns, stepsOneByOne);
        EXPECT_TRUE(sameBits(inRuns, oneByOne));
    }
}

}  // namespace
