#include "source/engine/filters/CMoogLadderFilter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "FilterModelTestSupport.h"
#include "support/TestSupport.h"
#include "support/engine/DoubleLadder.h"

using namespace filtermodeltest;

namespace {

using Response = std::function<std::complex<double>(std::complex<double> s, double k)>;

// The ladder's analogue outputs with P = 1 + s and D = P^4 + k: stage i gives P^(4-i) / D and
// the compensated input P^4 / D; each mode mixes them.
std::complex<double> denominator(std::complex<double> s, double k) { return std::pow(1.0 + s, 4) + k; }

struct Row {
    const char* name;
    int32_t mode;
    float resonance;
    Response response;
};

}  // namespace

TEST(CMoogLadderFilter, ModesFollowTheLadderPrototypeThroughTheBilinearTransform)
{
    const Row rows[] = {
        {"LP24", 3, 1.0f, [](auto s, double k) { return 1.0 / denominator(s, k); }},
        {"LP24 resonant", 3, 5.5f, [](auto s, double k) { return 1.0 / denominator(s, k); }},
        {"LP12", 1, 1.0f, [](auto s, double k) { return std::pow(1.0 + s, 2) / denominator(s, k); }},
        {"LP18", 2, 3.0f, [](auto s, double k) { return (1.0 + s) / denominator(s, k); }},
        {"one pole", 0, 1.0f, [](auto s, double k) { return std::pow(1.0 + s, 3) / denominator(s, k); }},
        {"HP24", 7, 1.0f, [](auto s, double k) { return std::pow(s, 4) / denominator(s, k); }},
        {"HP12", 5, 4.0f, [](auto s, double k) { return s * s * std::pow(1.0 + s, 2) / denominator(s, k); }},
        {"BP12", 8, 1.0f, [](auto s, double k) { return 2.0 * s * std::pow(1.0 + s, 2) / denominator(s, k); }},
        {"BS12", 18, 1.0f,
         [](auto s, double k) { return std::pow(1.0 + s, 2) * (s * s + 1.0) / denominator(s, k); }},
        {"HP18", 6, 2.0f, [](auto s, double k) { return (1.0 + s) * std::pow(s, 3) / denominator(s, k); }},
        {"BP24", 9, 3.0f, [](auto s, double k) { return 4.0 * s * s / denominator(s, k); }},
        {"BS24", 19, 1.0f, [](auto s, double k) { return std::pow(s * s + 1.0, 2) / denominator(s, k); }},
        {"phase", 23, 1.0f, [](auto s, double k) { return std::pow(s - 1.0, 4) / denominator(s, k); }},
        {"peak", 24, 1.0f, [](auto s, double k) { return std::pow(1.0 + s, 4) / denominator(s, k); }},
    };
    const double cutoff = 1000.0;
    // Pass band, the corner, and one and two octaves past it on the stop-band side.
    const double lowSide[] = {100.0, 1000.0, 2000.0, 4000.0};
    const double highSide[] = {10000.0, 1000.0, 500.0, 250.0};
    for (const Row& row : rows) {
        const bool highPass = row.mode >= 4 && row.mode <= 7;
        for (double hz : highPass ? highSide : lowSide) {
            SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(hz) + " Hz");
            CMoogLadderFilter filter;
            program(filter, float(cutoff), row.resonance, row.mode);
            if ((row.mode == 18 || row.mode == 19) && hz == cutoff) {
                // The band-stop's zero sits on the corner.
                EXPECT_LT(toDecibels(sineGain(filter, hz)), -50.0);
                continue;
            }
            const double k = (row.resonance - 1.0) * 4.0 / 9.0;
            const double expected = toDecibels(std::abs(row.response(prewarpedS(hz, cutoff), k)));
            // Float states: within 0.05 dB down to -60 dB.
            EXPECT_NEAR(toDecibels(sineGain(filter, hz)), expected, 0.05);
        }
    }
}

TEST(CMoogLadderFilter, PeakModeAtResonanceOneReturnsItsInput)
{
    CMoogLadderFilter filter;
    program(filter, 3000.0f, 1.0f, CMoogLadderFilter::kModePeak);
    const std::vector<float> input = testsupport::noise(512, 3);
    EXPECT_EQ(render(filter, input), input);
}

TEST(CMoogLadderFilter, ModesOutsideTheTableGiveTheCompensatedInput)
{
    for (int32_t mode : {-1, 25, 100}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(CMoogLadderFilter::mixRowOfMode(mode), 0);
        CMoogLadderFilter filter;
        program(filter, 1000.0f, 1.0f, mode);
        const std::vector<float> input = testsupport::noise(256, 11);
        EXPECT_EQ(render(filter, input), input);
    }
}

TEST(CMoogLadderFilter, StaysStableWithFullResonanceAtTheCutoffLimit)
{
    CMoogLadderFilter filter;
    program(filter, 30000.0f, 10.0f, 3);
    const std::vector<float> out = render(filter, testsupport::noise(8192, 5));
    EXPECT_TRUE(testsupport::allFinite(out));
    EXPECT_LT(testsupport::peak(out), 4.0f);
}

TEST(CMoogLadderFilter, ResonanceCurveOfTheOnePoleModesPassesPointTwo)
{
    CMoogLadderFilter filter;
    filter.setMode(0);
    EXPECT_FLOAT_EQ(filter.getResonanceCurve(1000.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(filter.getResonanceCurve(1000.0f, 0.2f), 0.2f);
    EXPECT_FLOAT_EQ(filter.getResonanceCurve(1000.0f, 1.0f), 1.0f);
    filter.setMode(3);
    EXPECT_NEAR(filter.getResonanceCurve(1000.0f, 0.125f), 0.25f, 1e-6f);
}

// The filter bank's pair loop takes two samples per map: in every mode it follows the
// per-sample form to rounding, with the gain ramp frame by frame, over blocks of odd lengths,
// and when both channels share one buffer (the right model then filters the left one's output).
TEST(CMoogLadderFilter, PairLoopFollowsTheSampleForm)
{
    const std::vector<float> inputL = testsupport::noise(700, 3, 0.8f);
    const std::vector<float> inputR = testsupport::noise(700, 4, 0.8f);
    for (int32_t mode = 0; mode < CMoogLadderFilter::kNumMixRows; ++mode) {
        SCOPED_TRACE(mode);
        CMoogLadderFilter l, r;
        program(l, 900.0f, 8.0f, mode);
        program(r, 2400.0f, 3.0f, mode);
        CMoogLadderFilter refL = l, refR = r;
        // Two blocks, so the states carry over between calls.
        std::vector<float> left = inputL, right = inputR;
        float gain = 0.5f;
        CMoogLadderFilter::processPair(l, r, left.data(), right.data(), 301, gain, 1e-3f);
        CMoogLadderFilter::processPair(l, r, left.data() + 301, right.data() + 301, 399, gain, -2e-4f);
        std::vector<float> shared = inputL;
        CMoogLadderFilter sharedL = refL, sharedR = refR;
        float sharedGain = 0.5f;
        CMoogLadderFilter::processPair(sharedL, sharedR, shared.data(), shared.data(), 700, sharedGain, 1e-3f);

        float g = 0.5f, gs = 0.5f;
        CMoogLadderFilter aliasL = refL, aliasR = refR;
        for (size_t i = 0; i < inputL.size(); ++i) {
            const float expectedL = refL.process(inputL[i]) * g;
            const float expectedR = refR.process(inputR[i]) * g;
            const float expectedShared = aliasR.process(aliasL.process(inputL[i]) * gs) * gs;
            ASSERT_NEAR(left[i], expectedL, 1e-5f * std::max(1.0f, std::abs(expectedL))) << i;
            ASSERT_NEAR(right[i], expectedR, 1e-5f * std::max(1.0f, std::abs(expectedR))) << i;
            ASSERT_NEAR(shared[i], expectedShared, 1e-5f * std::max(1.0f, std::abs(expectedShared))) << i;
            g += i < 301 ? 1e-3f : -2e-4f;
            gs += 1e-3f;
        }
        EXPECT_EQ(gain, g);
        EXPECT_EQ(sharedGain, gs);
    }
}

// A centred mono voice feeds both channels the same samples through equal filters, which the
// pair loop runs once and copies. Each channel must still come out, and carry its state on, to
// the bit as the same channel run beside a different partner (the two-channel form), also
// once the channels part.
TEST(CMoogLadderFilter, PairLoopOnOneSignalInBothChannelsIsTheTwoChannelFormToTheBit)
{
    struct Block {
        int32_t frames;
        bool steady;  // a constant input (the steady-state copy), else noise
        bool parts;   // the right channel gets its own input from here on
    };
    const Block blocks[] = {{63, false, false}, {64, true, false}, {129, false, false}, {1, false, false},
                            {64, false, true},  {65, false, true}};
    for (int32_t mode : {0, 3, 7, CMoogLadderFilter::kModePeak}) {
        SCOPED_TRACE(mode);
        CMoogLadderFilter l, r;
        program(l, 700.0f, 7.0f, mode);
        program(r, 700.0f, 7.0f, mode);
        // The references: each channel beside a partner with other input.
        CMoogLadderFilter leftAlone = l, rightAlone = r, partnerL = l, partnerR = r;
        float gain = 0.75f, gainL = 0.75f, gainR = 0.75f;
        uint32_t seed = 40;
        for (const Block& block : blocks) {
            SCOPED_TRACE(block.frames);
            std::vector<float> left = block.steady ? std::vector<float>(size_t(block.frames), 0.125f)
                                                   : testsupport::noise(block.frames, seed++, 0.7f);
            std::vector<float> right = block.parts ? testsupport::noise(block.frames, seed++, 0.7f) : left;
            std::vector<float> refLeft = left, refRight = right;
            std::vector<float> otherL = testsupport::noise(block.frames, seed++, 0.7f);
            std::vector<float> otherR = testsupport::noise(block.frames, seed++, 0.7f);
            CMoogLadderFilter::processPair(l, r, left.data(), right.data(), block.frames, gain, 1e-3f);
            CMoogLadderFilter::processPair(leftAlone, partnerR, refLeft.data(), otherR.data(), block.frames, gainL,
                                           1e-3f);
            CMoogLadderFilter::processPair(partnerL, rightAlone, otherL.data(), refRight.data(), block.frames, gainR,
                                           1e-3f);
            for (int32_t i = 0; i < block.frames; ++i) {
                ASSERT_EQ(std::bit_cast<uint32_t>(left[size_t(i)]), std::bit_cast<uint32_t>(refLeft[size_t(i)])) << i;
                ASSERT_EQ(std::bit_cast<uint32_t>(right[size_t(i)]), std::bit_cast<uint32_t>(refRight[size_t(i)]))
                    << i;
            }
            EXPECT_EQ(gain, gainL);
        }
    }
}

// The frames before a deferred note start are filtered one at a time: the frame-by-frame loop
// must be one processPair call per frame to the bit, for a mono pair (which processPair copies),
// two inputs, and one buffer shared by both channels, with the states and the gain carried on.
TEST(CMoogLadderFilter, FrameByFrameLoopIsOneCallPerFrameToTheBit)
{
    enum class Input { kMono, kStereo, kShared };
    for (Input input : {Input::kMono, Input::kStereo, Input::kShared}) {
        for (int32_t mode : {0, 7, CMoogLadderFilter::kModePeak}) {
            SCOPED_TRACE(std::to_string(int(input)) + " mode " + std::to_string(mode));
            CMoogLadderFilter l, r;
            program(l, 800.0f, 8.5f, mode);
            program(r, 800.0f, 8.5f, mode);
            CMoogLadderFilter refL = l, refR = r;
            float gain = 0.25f, refGain = 0.25f;
            uint32_t seed = 70;
            // Blocks of 1, 2 and 37 frames, the gain rising, then falling.
            for (int32_t frames : {1, 2, 37, 5}) {
                const float step = frames == 5 ? -3e-3f : 2e-3f;
                std::vector<float> left = testsupport::noise(frames, seed++, 0.6f);
                std::vector<float> right = input == Input::kStereo ? testsupport::noise(frames, seed++, 0.6f) : left;
                std::vector<float> refLeft = left, refRight = right;
                float* rightOut = input == Input::kShared ? left.data() : right.data();
                float* refRightOut = input == Input::kShared ? refLeft.data() : refRight.data();
                CMoogLadderFilter::processPairFrameByFrame(l, r, left.data(), rightOut, frames, gain, step);
                for (int32_t i = 0; i < frames; ++i)
                    CMoogLadderFilter::processPair(refL, refR, refLeft.data() + i, refRightOut + i, 1, refGain, step);
                for (int32_t i = 0; i < frames; ++i) {
                    ASSERT_EQ(std::bit_cast<uint32_t>(left[size_t(i)]), std::bit_cast<uint32_t>(refLeft[size_t(i)]))
                        << i;
                    ASSERT_EQ(std::bit_cast<uint32_t>(right[size_t(i)]), std::bit_cast<uint32_t>(refRight[size_t(i)]))
                        << i;
                }
                ASSERT_EQ(std::bit_cast<uint32_t>(gain), std::bit_cast<uint32_t>(refGain));
            }
            // The filtered blocks must have sounded, or equal silence would pass.
            std::vector<float> probe = testsupport::noise(64, 99, 0.6f);
            std::vector<float> refProbe = probe;
            CMoogLadderFilter::processPairFrameByFrame(l, r, probe.data(), probe.data(), 64, gain, 0.0f);
            CMoogLadderFilter::processPair(refL, refR, refProbe.data(), refProbe.data(), 64, refGain, 0.0f);
            EXPECT_GT(testsupport::rms(probe), 1e-3);
            for (size_t i = 0; i < probe.size(); ++i)
                ASSERT_NEAR(probe[i], refProbe[i], 1e-5f) << i;
        }
    }
}

// A gain held at 1 leaves the product out of the pair loop. Doubling is exact in floats, so the
// loop at a gain held at 2 must give exactly twice those outputs, for a mono and a stereo pair,
// over a block that is no whole number of fours; a gain that moves keeps its products.
TEST(CMoogLadderFilter, PairLoopAtAGainHeldAtOneIsHalfOfItAtTwoToTheBit)
{
    for (bool mono : {true, false}) {
        for (float step : {1e-19f, 0.0f, 1e-4f}) {
            SCOPED_TRACE(std::string(mono ? "mono " : "stereo ") + std::to_string(step));
            CMoogLadderFilter l, r;
            program(l, 1500.0f, 6.0f, 3);
            program(r, 1500.0f, 6.0f, 3);
            CMoogLadderFilter twiceL = l, twiceR = r;
            float one = 1.0f, two = 2.0f;
            for (uint32_t seed : {5u, 6u}) {
                std::vector<float> left = testsupport::noise(63, seed, 0.7f);
                std::vector<float> right = mono ? left : testsupport::noise(63, seed + 10, 0.7f);
                std::vector<float> twiceLeft = left, twiceRight = right;
                CMoogLadderFilter::processPair(l, r, left.data(), right.data(), 63, one, step);
                CMoogLadderFilter::processPair(twiceL, twiceR, twiceLeft.data(), twiceRight.data(), 63, two,
                                               2.0f * step);
                EXPECT_GT(testsupport::rms(left), 1e-2);
                for (size_t i = 0; i < left.size(); ++i) {
                    ASSERT_EQ(std::bit_cast<uint32_t>(2.0f * left[i]), std::bit_cast<uint32_t>(twiceLeft[i])) << i;
                    ASSERT_EQ(std::bit_cast<uint32_t>(2.0f * right[i]), std::bit_cast<uint32_t>(twiceRight[i])) << i;
                }
                ASSERT_EQ(2.0f * one, two);
            }
        }
    }
}

// An idle engine feeds the master filter one tiny constant offset for minutes; the states settle
// where one four-sample map brings them back to the bit, and the pair loop copies each block's
// first four frames. Output and carried states must stay those of running the map over every
// four frames (calls of four frames, which never copy), there and once the input or the gain
// moves again.
TEST(CMoogLadderFilter, PairLoopOnAConstantInputStaysTheMapToTheBit)
{
    struct Block {
        float left, right, gainStep;  // a NaN input: noise
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Block> blocks(300, Block{-7.01847e-17f, -7.01847e-17f, 1e-19f});
    blocks.push_back({nan, nan, 1e-19f});
    blocks.push_back({0.25f, -0.5f, 1e-3f});  // steady input, moving gain
    blocks.insert(blocks.end(), 300, Block{3e-20f, 3e-20f, 0.0f});
    blocks.push_back({nan, nan, -1e-4f});
    blocks.insert(blocks.end(), 5, Block{0.0f, 0.0f, 0.0f});

    struct Row {
        int32_t mode;
        float cutoff, resonance;
        bool alternates;  // the 3e-20 offset settles into outputs that differ within the four
    };
    const Row rows[] = {{0, 500.0f, 6.0f, true},
                        {3, 900.0f, 1.0f, false},
                        {3, 900.0f, 2.0f, true},
                        {7, 3000.0f, 2.0f, true}};
    constexpr int32_t kFrames = 256;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        CMoogLadderFilter l, r;
        program(l, row.cutoff, row.resonance, row.mode);
        program(r, row.cutoff * 0.5f, row.resonance, row.mode);
        CMoogLadderFilter refL = l, refR = r;
        float gain = 1.0f, refGain = 1.0f;
        uint32_t seed = 10;
        std::vector<float> lastSteady;
        for (const Block& block : blocks) {
            std::vector<float> left(kFrames, block.left), right(kFrames, block.right);
            if (std::isnan(block.left)) {
                left = testsupport::noise(kFrames, seed++, 0.5f);
                right = testsupport::noise(kFrames, seed++, 0.5f);
            }
            std::vector<float> refLeft = left, refRight = right;
            CMoogLadderFilter::processPair(l, r, left.data(), right.data(), kFrames, gain, block.gainStep);
            for (int32_t i = 0; i < kFrames; i += 4)
                CMoogLadderFilter::processPair(refL, refR, refLeft.data() + i, refRight.data() + i, 4, refGain,
                                               block.gainStep);
            for (int32_t i = 0; i < kFrames; ++i) {
                ASSERT_EQ(std::bit_cast<uint32_t>(left[i]), std::bit_cast<uint32_t>(refLeft[i])) << i;
                ASSERT_EQ(std::bit_cast<uint32_t>(right[i]), std::bit_cast<uint32_t>(refRight[i])) << i;
            }
            ASSERT_EQ(gain, refGain);
            if (block.left == 3e-20f)
                lastSteady = left;
        }
        // The offset did settle where the map repeats, so the copy was taken.
        for (int32_t i = 4; i < kFrames; ++i)
            ASSERT_EQ(std::bit_cast<uint32_t>(lastSteady[i]), std::bit_cast<uint32_t>(lastSteady[i - 4])) << i;
        bool differs = false;
        for (int32_t i = 1; i < 4; ++i)
            differs |= std::bit_cast<uint32_t>(lastSteady[i]) != std::bit_cast<uint32_t>(lastSteady[0]);
        EXPECT_EQ(differs, row.alternates);
    }
}

// The float filter, one linear map per sample, stays within rounding of the equations solved in
// double precision across the cutoff range, from no resonance to the edge of self-oscillation
// (where the error grows with the ringing, as any float form's does), and at the edge itself
// rings on at the level of the exact solution instead of dying away or running off.
TEST(CMoogLadderFilter, FollowsItsEquationsSolvedInDoublePrecision)
{
    struct Row {
        float resonance;
        double worstDecibels;  // largest error against the exact output's peak
    };
    const Row rows[] = {{1.0f, -110.0}, {5.5f, -105.0}, {9.0f, -95.0}, {9.9f, -85.0}};
    const std::vector<float> noise = testsupport::noise(44100, 3, 0.5f);
    for (int32_t mode : {3, 7, 8, 23})
        for (double cutoff : {20.0, 300.0, 5000.0, 20000.0})
            for (const Row& row : rows) {
                SCOPED_TRACE("mode " + std::to_string(mode) + " at " + std::to_string(cutoff) + " Hz, resonance " +
                             std::to_string(row.resonance));
                CMoogLadderFilter filter;
                program(filter, float(cutoff), row.resonance, mode);
                CMoogLadderFilter pairLeft = filter, pairRight = filter;
                enginetest::DoubleLadder exact(kRate, cutoff, row.resonance, mode);
                std::vector<float> input(2 * noise.size(), 0.0f);  // the noise, then the ringing
                std::copy(noise.begin(), noise.end(), input.begin());
                // The pair loop in blocks of odd length, so that single steps fall between the maps.
                std::vector<float> pairOutput = input, unused = input;
                float gain = 1.0f;
                for (size_t at = 0; at < input.size(); at += 63)
                    CMoogLadderFilter::processPair(pairLeft, pairRight, pairOutput.data() + at, unused.data() + at,
                                                   int32_t(std::min<size_t>(63, input.size() - at)), gain, 0.0f);
                double error = 0.0, pairError = 0.0, peak = 0.0;
                for (size_t i = 0; i < input.size(); ++i) {
                    const double y = exact.process(input[i]);
                    error = std::max(error, std::abs(double(filter.process(input[i])) - y));
                    pairError = std::max(pairError, std::abs(double(pairOutput[i]) - y));
                    peak = std::max(peak, std::abs(y));
                }
                EXPECT_LT(toDecibels(error / peak), row.worstDecibels);
                EXPECT_LT(toDecibels(pairError / peak), row.worstDecibels);
            }

    for (double cutoff : {20.0, 300.0, 5000.0, 20000.0}) {
        SCOPED_TRACE("self-oscillating at " + std::to_string(cutoff) + " Hz");
        CMoogLadderFilter filter;
        program(filter, float(cutoff), 10.0f, 3);
        enginetest::DoubleLadder exact(kRate, cutoff, 10.0f, 3);
        double ringing = 0.0, exactRinging = 0.0;
        for (size_t i = 0; i < 4 * noise.size(); ++i) {
            const float x = i < noise.size() ? noise[i] : 0.0f;
            const float y = filter.process(x);
            const double e = exact.process(x);
            ASSERT_TRUE(std::isfinite(y)) << i;
            if (i >= 3 * noise.size()) {
                ringing = std::max(ringing, double(std::abs(y)));
                exactRinging = std::max(exactRinging, std::abs(e));
            }
        }
        EXPECT_NEAR(toDecibels(ringing / exactRinging), 0.0, 1.0);
    }
}

// Coefficients computed again from the same inputs keep the filter as it was; whichever input
// changed (cutoff, shift, resonance, mode, rate), a reprogrammed filter plays as one programmed
// only with the new inputs does.
TEST(CMoogLadderFilter, ReprogrammingMatchesAFilterProgrammedOnceWhateverChanged)
{
    struct Settings {
        float cutoff = 800.0f, shift = 0.0f, resonance = 3.0f, rate = 44100.0f;
        int32_t mode = 3;
    };
    struct Change {
        const char* name;
        std::function<void(Settings&)> apply;
    };
    const Change changes[] = {
        {"nothing", [](Settings&) {}},
        {"cutoff", [](Settings& s) { s.cutoff = 2500.0f; }},
        {"cutoff shift", [](Settings& s) { s.shift = 7.0f; }},
        {"resonance", [](Settings& s) { s.resonance = 6.0f; }},
        {"mode", [](Settings& s) { s.mode = 8; }},
        {"rate", [](Settings& s) { s.rate = 48000.0f; }},
    };
    // A pair's second channel may take the first one's map: only when its inputs are the same.
    auto set = [](CMoogLadderFilter& filter, const Settings& s, const CMoogLadderFilter* sibling = nullptr) {
        filter.setMode(s.mode);
        filter.setSampleRate(s.rate);
        filter.cutoff = s.cutoff;
        filter.setCutoffShift(s.shift);
        filter.resonance = s.resonance;
        filter.updateCoefficientsBeside(sibling);
        filter.reset();
    };
    const std::vector<float> input = testsupport::noise(600, 9, 0.5f);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        Settings settings;
        CMoogLadderFilter reprogrammed;
        set(reprogrammed, settings);
        CMoogLadderFilter sibling;
        set(sibling, settings);
        change.apply(settings);
        set(reprogrammed, settings);
        CMoogLadderFilter once;
        set(once, settings);
        CMoogLadderFilter beside;
        set(beside, settings, &sibling);
        const std::vector<float> a = render(reprogrammed, input);
        const std::vector<float> b = render(once, input);
        const std::vector<float> c = render(beside, input);
        for (size_t i = 0; i < input.size(); ++i) {
            ASSERT_EQ(std::bit_cast<uint32_t>(a[i]), std::bit_cast<uint32_t>(b[i])) << i;
            ASSERT_EQ(std::bit_cast<uint32_t>(c[i]), std::bit_cast<uint32_t>(b[i])) << i;
        }
    }
}

TEST(CMoogLadderFilter, UpdatesBetweenBlocksFollowEveryChangeAndItsReturn)
{
    // The owner asks for coefficients every block, mostly with nothing changed. Each block is
    // compared with a copy of the filter (its states too) whose map is made afresh: a detour
    // through another rate forces that.
    struct Step {
        const char* name;
        float cutoff, shift, resonance;
    };
    const Step steps[] = {
        {"start", 900.0f, 0.0f, 4.0f},      {"same again", 900.0f, 0.0f, 4.0f}, {"shift", 900.0f, 5.0f, 4.0f},
        {"shift back", 900.0f, 0.0f, 4.0f}, {"resonance", 900.0f, 0.0f, 7.5f},  {"cutoff", 3000.0f, 0.0f, 7.5f},
        {"all back", 900.0f, 0.0f, 4.0f},   {"same again", 900.0f, 0.0f, 4.0f},
    };
    constexpr size_t kBlock = 100;
    const std::vector<float> input = testsupport::noise(kBlock * std::size(steps), 4, 0.5f);
    CMoogLadderFilter filter;
    filter.setMode(3);
    auto program = [](CMoogLadderFilter& f, const Step& step) {
        f.cutoff = step.cutoff;
        f.setCutoffShift(step.shift);
        f.resonance = step.resonance;
        f.updateCoefficients();
    };
    for (size_t s = 0; s < std::size(steps); ++s) {
        SCOPED_TRACE(steps[s].name);
        CMoogLadderFilter fresh = filter;
        program(filter, steps[s]);
        fresh.setSampleRate(48000.0f);
        program(fresh, steps[s]);
        fresh.setSampleRate(44100.0f);
        program(fresh, steps[s]);
        EXPECT_EQ(std::bit_cast<uint32_t>(filter.effectiveCutoff), std::bit_cast<uint32_t>(fresh.effectiveCutoff));
        double energy = 0.0;
        for (size_t i = kBlock * s; i < kBlock * (s + 1); ++i) {
            const float a = filter.process(input[i]);
            const float b = fresh.process(input[i]);
            ASSERT_EQ(std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b)) << i;
            energy += double(a) * a;
        }
        EXPECT_GT(energy, 1e-3);
    }
}
