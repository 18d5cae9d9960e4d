/*
 * Checks a one-pole low-pass and high-pass filter in two ways. Its measured response is compared
 * with the analogue prototype, along with DC blocking and the cutoff limit. Its faster forms, for
 * a block, for a pair of channels and for a silent pair, are then run beside the single-step tick,
 * or beside a form already compared with it, and must give identical results. State carries over
 * from block to block in those comparisons, so a form that left a wrong state behind would fail in
 * a later block.
 */
#include "source/engine/filters/CVAOnePoleFilter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "FilterModelTestSupport.h"

using namespace filtermodeltest;

TEST(CVAOnePoleFilter, LowAndHighPassFollowTheOnePolePrototype)
{
    struct Row {
        int32_t mode;
        double cutoff;
        double hz;
    };
    // Mode 0 is the low-pass and mode 4 the high-pass. The rows cover the cutoff itself, where
    // both give 1/sqrt(2) or about -3 dB, points along each skirt, and the highest cutoff the
    // filter accepts.
    const Row rows[] = {{0, 1000, 100},  {0, 1000, 1000}, {0, 1000, 2000}, {0, 1000, 4000},
                        {4, 1000, 10000}, {4, 1000, 1000}, {4, 1000, 500},  {4, 1000, 250}, {0, 22000, 15000}};
    for (const Row& row : rows) {
        SCOPED_TRACE("mode " + std::to_string(row.mode) + " at " + std::to_string(row.hz) + " Hz");
        CVAOnePoleFilter filter;
        program(filter, float(row.cutoff), 1.0f, row.mode);
        const std::complex<double> s = prewarpedS(row.hz, row.cutoff);
        const double expected = std::abs(row.mode == 4 ? s / (1.0 + s) : 1.0 / (1.0 + s));
        // Float state and a measurement over whole periods: within 0.02 dB.
        EXPECT_NEAR(toDecibels(sineGain(filter, row.hz)), toDecibels(expected), 0.02);
    }
}

TEST(CVAOnePoleFilter, HighPassBlocksDc)
{
    CVAOnePoleFilter filter;
    program(filter, 100.0f, 1.0f, CVAOnePoleFilter::kModeHighPass);
    const std::vector<float> out = render(filter, std::vector<float>(22050, 1.0f));
    // The step passes almost whole: at 100 Hz the first output is about 0.993, as the low-pass
    // part has already taken 0.7 %.
    EXPECT_NEAR(out.front(), 1.0f, 1e-2f);
    // The state stops creeping once its steps fall below one float step of 1, which leaves
    // about 4e-6 at 100 Hz.
    EXPECT_LT(std::fabs(out.back()), 1e-5f);
}

TEST(CVAOnePoleFilter, StaysStableAtTheCutoffLimit)
{
    CVAOnePoleFilter filter;
    program(filter, 40000.0f, 1.0f, 0);
    // The request is held just below half the sample rate, where the tangent of the prewarping
    // would grow without bound.
    EXPECT_FLOAT_EQ(filter.effectiveCutoff, 22000.0f);
    const std::vector<float> out = render(filter, testsupport::noise(4096, 7));
    EXPECT_TRUE(testsupport::allFinite(out));
    EXPECT_LT(testsupport::peak(out), 2.0f);
}

TEST(CVAOnePoleFilter, BlockAndPairFormsEqualTheStepByStepForm)
{
    for (int32_t mode : {0, CVAOnePoleFilter::kModeHighPass}) {
        SCOPED_TRACE(mode);
        CVAOnePoleFilter reference[2];
        CVAOnePoleFilter block;
        CVAOnePoleFilter pair[2];
        for (CVAOnePoleFilter* f : {&reference[0], &reference[1], &block, &pair[0], &pair[1]})
            program(*f, 700.0f, 1.0f, mode);
        // The pair's right filter runs the other mode: each keeps its own.
        const int32_t otherMode = mode == 0 ? CVAOnePoleFilter::kModeHighPass : 0;
        // Programmed again after the loop above, which gave every filter the same mode. A pair
        // form that used one filter's mode for both sides would now differ from the reference.
        program(reference[1], 700.0f, 1.0f, otherMode);
        program(pair[1], 700.0f, 1.0f, otherMode);
        uint32_t seed = 9;
        // The odd and very short lengths exercise frames left over if a form works in groups, and
        // the repeated 64 runs on from a state that is already moving.
        for (int32_t frames : {1, 5, 64, 64, 17}) {
            std::vector<float> left(static_cast<size_t>(frames));
            for (float& x : left) {
                // The unsigned product wraps by definition, so the sequence is the same on every
                // platform.
                seed = seed * 1664525u + 1013904223u;
                // The upper 24 bits, shifted to -2^23 up to 2^23 - 1, fit a float exactly, which
                // gives values from -1 to just below 1.
                x = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23);
            }
            // The right channel is the left one reversed, so swapped channels would show for all
            // but the one-frame block.
            std::vector<float> right(left.rbegin(), left.rend());
            std::vector<float> expectedLeft = left;
            std::vector<float> expectedRight = right;
            for (float& x : expectedLeft)
                x = reference[0].tick(x);
            for (float& x : expectedRight)
                x = reference[1].tick(x);
            std::vector<float> blockOut = left;
            block.processBlock(blockOut.data(), frames);
            // Works in place and overwrites both inputs, so the copies for the references and the
            // block form have to be taken before.
            CVAOnePoleFilter::processPair(pair[0], pair[1], left.data(), right.data(), frames);
            ASSERT_EQ(blockOut, expectedLeft) << frames;
            ASSERT_EQ(left, expectedLeft) << frames;
            ASSERT_EQ(right, expectedRight) << frames;
        }
    }
}

// Silence and a tiny constant offset settle the pair's states into a cycle of one or two steps,
// where the pair form copies each block's first two frames: still the step form to the bit.
TEST(CVAOnePoleFilter, PairFormOnAConstantInputStaysTheStepFormToTheBit)
{
    constexpr int32_t kFrames = 128;
    for (int32_t mode : {0, CVAOnePoleFilter::kModeHighPass}) {
        SCOPED_TRACE(mode);
        CVAOnePoleFilter pair[2], reference[2];
        for (CVAOnePoleFilter* f : {&pair[0], &pair[1], &reference[0], &reference[1]})
            program(*f, 300.0f, 1.0f, mode);
        // The filters are not reset between levels: each level starts from the state the one
        // before it left.
        const float levels[][2] = {{0.0f, 0.0f}, {-7e-17f, 1e-12f}, {0.5f, 0.5f}};
        uint32_t seed = 3;
        std::vector<float> lastSteady;
        for (const auto& level : levels) {
            // 400 blocks of 128 are 51200 frames per level, time for the states to settle after
            // the noise.
            for (int32_t b = 0; b < 400; ++b) {
                std::vector<float> left(kFrames, level[0]), right(kFrames, level[1]);
                // Only the first block is noise; it stirs the states so that each level has to
                // settle anew.
                if (b == 0) {
                    left = testsupport::noise(kFrames, seed++, 0.5f);
                    right = testsupport::noise(kFrames, seed++, 0.5f);
                }
                const std::vector<float> inL = left, inR = right;
                CVAOnePoleFilter::processPair(pair[0], pair[1], left.data(), right.data(), kFrames);
                for (int32_t i = 0; i < kFrames; ++i) {
                    // Compares bits because float equality treats 0.0 and -0.0 as the same value.
                    ASSERT_EQ(std::bit_cast<uint32_t>(left[i]), std::bit_cast<uint32_t>(reference[0].tick(inL[i])));
                    ASSERT_EQ(std::bit_cast<uint32_t>(right[i]), std::bit_cast<uint32_t>(reference[1].tick(inR[i])));
                }
                lastSteady = left;
            }
            // Comparing with the frame two earlier accepts a constant output as well as one that
            // alternates between two values.
            for (int32_t i = 2; i < kFrames; ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(lastSteady[i]), std::bit_cast<uint32_t>(lastSteady[i - 2])) << i;
        }
    }
}

// The silent form writes what the pair form gives for a block of zeros, from a decaying state
// to the settled cycle, and never reads the buffers it is handed; where the look without
// stores finds a settled block, that block holds the values it gives.
TEST(CVAOnePoleFilter, SilentPairFormIsThePairFormOnZerosToTheBit)
{
    for (int32_t mode : {0, CVAOnePoleFilter::kModeHighPass}) {
        SCOPED_TRACE(mode);
        CVAOnePoleFilter silent[2], pair[2];
        for (CVAOnePoleFilter* f : {&silent[0], &silent[1], &pair[0], &pair[1]})
            program(*f, 300.0f, 1.0f, mode);
        std::vector<float> noiseL = testsupport::noise(64, 5, 0.5f), noiseR = testsupport::noise(64, 6, 0.5f);
        std::vector<float> copyL = noiseL, copyR = noiseR;
        // The same noise goes through both pairs, so the comparison starts from equal states that
        // are not zero.
        CVAOnePoleFilter::processPair(silent[0], silent[1], noiseL.data(), noiseR.data(), 64);
        CVAOnePoleFilter::processPair(pair[0], pair[1], copyL.data(), copyR.data(), 64);
        // A NaN read from a buffer would spread into the output and the filter state, and the
        // comparison with zeros would fail.
        const float garbage = std::numeric_limits<float>::quiet_NaN();
        // One buffer for both sides, from a state still moving.
        std::vector<float> shared(64, garbage), zeros(64, 0.0f);
        CVAOnePoleFilter::processSilentPair(silent[0], silent[1], shared.data(), shared.data(), 64);
        CVAOnePoleFilter::processPair(pair[0], pair[1], zeros.data(), zeros.data(), 64);
        for (size_t i = 0; i < 64; ++i)
            ASSERT_EQ(std::bit_cast<uint32_t>(shared[i]), std::bit_cast<uint32_t>(zeros[i])) << i;
        const int32_t sizes[] = {1, 2, 3, 64, 128};
        int32_t heldBlocks = 0;
        // Five sizes add up to 198 frames, so 400 rounds run 79200 frames from the decay into the
        // settled cycle.
        for (int32_t b = 0; b < 2000; ++b) {
            const int32_t frames = sizes[b % 5];
            // Neither buffer holds zeros, so a form that read its input on either side would give
            // itself away.
            std::vector<float> left(size_t(frames), garbage), right(size_t(frames), 1.0f);
            std::vector<float> zerosL(size_t(frames), 0.0f), zerosR(size_t(frames), 0.0f);
            // The look without stores answers the block the silent form then writes.
            float heldLeft = garbage, heldRight = garbage;
            // Has to come before processSilentPair, because its answer is about the block that
            // starts from the present state.
            const bool held = CVAOnePoleFilter::holdsSilentPair(silent[0], silent[1], frames, heldLeft, heldRight);
            CVAOnePoleFilter::processSilentPair(silent[0], silent[1], left.data(), right.data(), frames);
            CVAOnePoleFilter::processPair(pair[0], pair[1], zerosL.data(), zerosR.data(), frames);
            for (int32_t i = 0; i < frames; ++i) {
                ASSERT_EQ(std::bit_cast<uint32_t>(left[size_t(i)]), std::bit_cast<uint32_t>(zerosL[size_t(i)])) << b;
                ASSERT_EQ(std::bit_cast<uint32_t>(right[size_t(i)]), std::bit_cast<uint32_t>(zerosR[size_t(i)])) << b;
                // When the look reports a held block, one value per side stands for the whole
                // block, so each frame is checked against it.
                if (held) {
                    ASSERT_EQ(std::bit_cast<uint32_t>(left[size_t(i)]), std::bit_cast<uint32_t>(heldLeft)) << b;
                    ASSERT_EQ(std::bit_cast<uint32_t>(right[size_t(i)]), std::bit_cast<uint32_t>(heldRight)) << b;
                }
            }
            if (held) {
                ++heldBlocks;
                // The states stood: the next block holds the same values.
                float again[2];
                ASSERT_TRUE(CVAOnePoleFilter::holdsSilentPair(silent[0], silent[1], 64, again[0], again[1])) << b;
                ASSERT_EQ(std::bit_cast<uint32_t>(again[0]), std::bit_cast<uint32_t>(heldLeft)) << b;
            }
        }
        // Without this the checks on held blocks could pass by never having run.
        EXPECT_GT(heldBlocks, 0) << "the decay settles where blocks hold one value";
    }
}
