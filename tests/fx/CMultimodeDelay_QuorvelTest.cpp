#include "source/fx/CMultimodeDelay_Quorvel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "DelayTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

using DSP_QRVL::DELAY_Quorvel::CMultimodeDelay_Quorvel;

namespace {

// Beyond the ring itself each output passes two one-sample stages: the vibrato reads its line
// before writing it, and the shift line delays by its target + 1.
constexpr size_t kLatency = 2;

using delaytest::clicks;
using delaytest::largestDifference;
using delaytest::loudest;
using delaytest::loudestExcept;
using delaytest::Pair;
using delaytest::silence;

Pair run(CMultimodeDelay_Quorvel& delay, const Pair& input, size_t block = 64)
{
    return delaytest::render([&](float** in, float** out, int32_t frames) { delay.process(in, out, frames); }, input,
                             block);
}

// Depth 0 and no feedback, so that a click comes back as one echo per pass through a ring.
void makeDry(CMultimodeDelay_Quorvel& delay, int32_t mode, float ms)
{
    delay.setMaxBlockSize(64);
    delay.setModDepth(0.0f);
    delay.setFeedback(0.0f);
    delay.setMode(mode);
    delay.setDelayTime(ms);
}

float largest(const std::vector<float>& s) { return testsupport::peak(s); }

}  // namespace

TEST(CMultimodeDelay_Quorvel, ConstructedState)
{
    CMultimodeDelay_Quorvel delay;
    EXPECT_EQ(delay.getDelayLength(), 4410);
    EXPECT_EQ(delay.getDoubleLength(), 8820);
    EXPECT_EQ(delay.getTailLength(), 4410);
    EXPECT_EQ(delay.getRingLength(), 18622u);
    EXPECT_EQ(delay.getMode(), CMultimodeDelay_Quorvel::kPingPong);
    EXPECT_FLOAT_EQ(delay.getFeedback(), 0.3f);
    EXPECT_TRUE(delay.getTailSamples());
    EXPECT_EQ(delay.getScratchLength(), 0);
    EXPECT_EQ(delay.getPatternLeft(), 0);
    EXPECT_EQ(delay.getPatternRight(), 0);
    const float* ring = delay.getRingBuffer();
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(std::all_of(ring, ring + delay.getRingLength(), [](float x) { return x == 0.0f; }));
    const char* const* names = CMultimodeDelay_Quorvel::getPatternNames();
    EXPECT_STREQ(names[0], "1-3");
    EXPECT_STREQ(names[7], "7-8");
    EXPECT_STREQ(names[11], "5-5+1ms");
}

TEST(CMultimodeDelay_Quorvel, DelayTimeSetsTheLengthAndTheEchoComesBackAfterIt)
{
    struct Row {
        float ms;
        int32_t samples;
    };
    // 0 ms and anything below a sample give a delay of one sample.
    for (const Row row : {Row{0.0f, 1}, Row{0.01f, 1}, Row{-5.0f, 1}, Row{1.0f, 44}, Row{10.0f, 441},
                          Row{100.0f, 4410}}) {
        SCOPED_TRACE(row.ms);
        CMultimodeDelay_Quorvel delay;
        makeDry(delay, CMultimodeDelay_Quorvel::kStereo, row.ms);
        EXPECT_EQ(delay.getDelayLength(), row.samples);
        EXPECT_EQ(delay.getDoubleLength(), 2 * row.samples);
        EXPECT_EQ(delay.getTailLength(), row.samples);
        EXPECT_GE(delay.getRingLength(), size_t(4 * row.samples + 982));

        const Pair out = run(delay, clicks(size_t(row.samples) + 200, 1.0f, -1.0f));
        EXPECT_EQ(loudest(out.left), size_t(row.samples) + kLatency);
        EXPECT_EQ(loudest(out.right), size_t(row.samples) + kLatency);
        // The write filter's low-pass at 22 kHz keeps the click's sign and nearly all of it.
        EXPECT_NEAR(out.left[size_t(row.samples) + kLatency], 1.0f, 0.01f);
        EXPECT_NEAR(out.right[size_t(row.samples) + kLatency], -1.0f, 0.01f);
    }
}

TEST(CMultimodeDelay_Quorvel, PingPongReturnsAClickOnBothInputsOnceOnTheRight)
{
    CMultimodeDelay_Quorvel delay;
    makeDry(delay, CMultimodeDelay_Quorvel::kPingPong, 10.0f);
    const size_t d = 441;
    const Pair out = run(delay, clicks(5 * d, 1.0f, 1.0f));
    EXPECT_LT(largest(out.left), 1e-12f) << "the left writer's echo is read on the right";
    EXPECT_EQ(loudest(out.right), d + kLatency);
    EXPECT_NEAR(out.right[d + kLatency], 1.0f, 0.01f);
    // Once: what is left is the write filter's slow high-pass settling.
    EXPECT_LT(loudestExcept(out.right, d + kLatency), 0.01f);
}

TEST(CMultimodeDelay_Quorvel, CrossOverReturnsALeftClickOnTheRightOnly)
{
    CMultimodeDelay_Quorvel delay;
    makeDry(delay, CMultimodeDelay_Quorvel::kCrossOver, 10.0f);
    const size_t d = 441;
    const Pair out = run(delay, clicks(5 * d, 1.0f, 0.0f));
    EXPECT_LT(largest(out.left), 1e-12f);
    EXPECT_EQ(loudest(out.right), d + kLatency);
    EXPECT_NEAR(out.right[d + kLatency], 1.0f, 0.01f);
    EXPECT_LT(loudestExcept(out.right, d + kLatency), 0.01f);

    // A right click crosses to the left the same way.
    CMultimodeDelay_Quorvel other;
    makeDry(other, CMultimodeDelay_Quorvel::kCrossOver, 10.0f);
    const Pair back = run(other, clicks(5 * d, 0.0f, 1.0f));
    EXPECT_LT(largest(back.right), 1e-12f);
    EXPECT_EQ(loudest(back.left), d + kLatency);
}

TEST(CMultimodeDelay_Quorvel, StereoModesLengthenTheRightRingByTheirOffset)
{
    struct Row {
        int32_t mode;
        size_t extra;
    };
    // A millisecond is 44 whole samples at 44,100 Hz.
    for (const Row row : {Row{CMultimodeDelay_Quorvel::kStereo, 0}, Row{CMultimodeDelay_Quorvel::kStereo1ms, 44},
                          Row{CMultimodeDelay_Quorvel::kStereo5ms, 220}, Row{CMultimodeDelay_Quorvel::kStereo10ms, 440}}) {
        SCOPED_TRACE(row.mode);
        CMultimodeDelay_Quorvel delay;
        makeDry(delay, row.mode, 20.0f);
        const size_t d = 882;
        const Pair out = run(delay, clicks(2 * d + 500, 1.0f, 1.0f));
        EXPECT_EQ(loudest(out.left), d + kLatency);
        EXPECT_EQ(loudest(out.right), d + row.extra + kLatency);
    }
}

TEST(CMultimodeDelay_Quorvel, MonoModesSumTheInputsAndMonoLAndMonoRSilenceTheOtherSide)
{
    const Pair input{testsupport::noise(3000, 7u), testsupport::noise(3000, 8u)};
    for (const int32_t mode : {CMultimodeDelay_Quorvel::kMonoLR, CMultimodeDelay_Quorvel::kMonoL,
                               CMultimodeDelay_Quorvel::kMonoR}) {
        SCOPED_TRACE(mode);
        CMultimodeDelay_Quorvel delay;
        makeDry(delay, mode, 5.0f);
        delay.setFeedback(0.6f);
        const Pair out = run(delay, input, 37);
        const std::vector<float>& sounding = mode == CMultimodeDelay_Quorvel::kMonoR ? out.right : out.left;
        const std::vector<float>& other = mode == CMultimodeDelay_Quorvel::kMonoR ? out.left : out.right;
        EXPECT_GT(testsupport::rms(sounding), 0.1);
        if (mode == CMultimodeDelay_Quorvel::kMonoLR) {
            EXPECT_EQ(out.left, out.right);
        } else {
            EXPECT_TRUE(std::all_of(other.begin(), other.end(), [](float x) { return x == 0.0f; }));
        }
        // The first echo is the mono sum of the inputs.
        const size_t d = 220;
        EXPECT_NEAR(sounding[d + kLatency + 10], 0.5f * (input.left[10] + input.right[10]), 0.02f);
    }
}

TEST(CMultimodeDelay_Quorvel, ResonanceZeroLeavesTheFeedbackSignalUnchanged)
{
    // The loop without its peaks: a ring of d samples whose writes pass the one-pole low-pass
    // alone (the high-pass at 0 Hz does nothing), read out two samples late.
    const size_t d = 44;
    const double kLP = 5000.0 / 22050.0;
    std::vector<float> ring(d, 0.0f), expected(d * 30, 0.0f);
    float lp = 0.0f;
    for (size_t n = 0; n + kLatency < expected.size(); ++n) {
        const float r = ring[n % d];
        expected[n + kLatency] = r;
        const float x = r + (n == 0 ? 0.5f : 0.0f);
        lp = float(double(lp) + 1e-19 + double(x - lp) * kLP);
        ring[n % d] = lp;
    }
    auto echoes = [&](float resonance) {
        CMultimodeDelay_Quorvel delay;
        makeDry(delay, CMultimodeDelay_Quorvel::kStereo, 1.0f);
        delay.setLPF(5000.0f);
        delay.setHPF(0.0f);
        delay.setResonance(resonance);
        delay.setFeedback(1.0f);
        return run(delay, clicks(expected.size(), 0.5f, 0.5f));
    };
    const Pair flat = echoes(0.0f);
    // Only the flat peaks' single-precision rounding, which the poles of the peak at the lowest
    // frequency (close to 1) carry on for a while.
    EXPECT_LT(largestDifference(flat.left, expected), 5e-5f);
    EXPECT_LT(largestDifference(flat.right, expected), 5e-5f);
    // The same loop with resonance colours every pass.
    EXPECT_GT(largestDifference(echoes(6.0f).left, expected), 0.05f);
}

TEST(CMultimodeDelay_Quorvel, WritesStayWithinTwoOutsidePatternMode)
{
    // Both inputs of one sign, so that the modes that sum them to mono get signal too.
    const Pair input{std::vector<float>(600, 1.0f), std::vector<float>(600, 0.9f)};
    for (int32_t mode = 0; mode < CMultimodeDelay_Quorvel::kNumModes; ++mode) {
        SCOPED_TRACE(mode);
        CMultimodeDelay_Quorvel delay;
        makeDry(delay, mode, 1.0f);
        delay.setHPF(0.0f);
        delay.setPattern(0, 20);
        delay.setDelayTime(1.0f);
        delay.setFeedback(4.0f);
        const Pair out = run(delay, input);
        ASSERT_TRUE(testsupport::allFinite(out.left) && testsupport::allFinite(out.right));
        const float loudestOut = std::max(largest(out.left), largest(out.right));
        if (mode == CMultimodeDelay_Quorvel::kPattern) {
            EXPECT_GT(loudestOut, 100.0f) << "Pattern mode does not limit its feedback";
        } else {
            // Without a high-pass the one-pole low-pass only averages what entered it, so the
            // ring never leaves the range of its input.
            EXPECT_LE(loudestOut, 2.0f);
            EXPECT_GE(loudestOut, 1.99f);
        }
    }
}

TEST(CMultimodeDelay_Quorvel, PatternKindsGiveTheLengthsOfTheTable)
{
    struct Row {
        int32_t kind;
        int32_t unit;
        int32_t left, right;
    };
    // u = 100 samples, one millisecond = 44 samples.
    const Row rows[] = {
        {0, 100, 100, 300},  {1, 100, 200, 300},  {2, 100, 200, 500},  {3, 100, 300, 400},
        {4, 100, 300, 500},  {5, 100, 300, 600},  {6, 100, 400, 500},  {7, 100, 700, 800},
        {8, 100, 200, 244},  {9, 100, 300, 344},  {10, 100, 400, 444}, {11, 100, 500, 544},
        {15, 100, 500, 544}, {-1, 100, 0, 0},     {-7, 100, 0, 0},
        // A unit below one sample counts as one.
        {0, 0, 1, 3},        {1, -50, 2, 3},      {11, INT32_MIN, 5, 49},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.kind) + " x " + std::to_string(row.unit));
        CMultimodeDelay_Quorvel delay;
        delay.setPattern(row.kind, row.unit);
        EXPECT_EQ(delay.getPatternLeft(), row.left);
        EXPECT_EQ(delay.getPatternRight(), row.right);
        // The delay length becomes the left length (at least one sample); the rest stays.
        EXPECT_EQ(delay.getDelayLength(), std::max(row.left, 1));
        EXPECT_EQ(delay.getDoubleLength(), 8820);
        EXPECT_EQ(delay.getTailLength(), 4410);
    }
}

TEST(CMultimodeDelay_Quorvel, PatternModeRunsEachChannelOnItsOwnLength)
{
    CMultimodeDelay_Quorvel delay;
    makeDry(delay, CMultimodeDelay_Quorvel::kPattern, 100.0f);
    delay.setPattern(0, 100);
    const Pair out = run(delay, clicks(800, 1.0f, 1.0f));
    EXPECT_EQ(loudest(out.left), 100 + kLatency);
    EXPECT_EQ(loudest(out.right), 300 + kLatency);

    // With feedback the left comes back every 100 samples until the kill flag stops it.
    delay.reset();
    delay.setFeedback(0.5f);
    const Pair repeated = run(delay, clicks(800, 1.0f, 0.0f));
    EXPECT_NEAR(repeated.left[200 + kLatency], 0.5f, 0.01f);
    delay.reset();
    EXPECT_TRUE(delay.setFeedbackKill(true));
    const Pair killed = run(delay, clicks(800, 1.0f, 0.0f));
    EXPECT_NEAR(killed.left[100 + kLatency], 1.0f, 0.01f);
    EXPECT_LT(loudestExcept(killed.left, 100 + kLatency), 0.01f);
}

TEST(CMultimodeDelay_Quorvel, FeedbackKillClearsTheSoundWhenItTurnsOn)
{
    CMultimodeDelay_Quorvel delay;
    makeDry(delay, CMultimodeDelay_Quorvel::kPattern, 100.0f);
    delay.setPattern(1, 50);
    delay.setFeedback(0.9f);
    run(delay, Pair{testsupport::noise(500, 3u), testsupport::noise(500, 4u)});
    ASSERT_GT(std::fabs(*std::max_element(delay.getRingBuffer(), delay.getRingBuffer() + delay.getRingLength(),
                                          [](float a, float b) { return std::fabs(a) < std::fabs(b); })),
              0.1f);
    EXPECT_TRUE(delay.setFeedbackKill(true));
    EXPECT_TRUE(delay.getFeedbackKill());
    const Pair after = run(delay, silence(400));
    EXPECT_LT(std::max(largest(after.left), largest(after.right)), 1e-12f);
}

TEST(CMultimodeDelay_Quorvel, PatternModeWithoutAPatternWritesSilence)
{
    for (const int32_t kind : {-2, 99}) {
        SCOPED_TRACE(kind);
        CMultimodeDelay_Quorvel delay;
        makeDry(delay, CMultimodeDelay_Quorvel::kPattern, 50.0f);
        if (kind < 0)
            delay.setPattern(kind, 100);
        Pair out{std::vector<float>(64, 0.25f), std::vector<float>(64, 0.25f)};
        const Pair in{testsupport::noise(64, 1u), testsupport::noise(64, 2u)};
        float* src[2] = {const_cast<float*>(in.left.data()), const_cast<float*>(in.right.data())};
        float* dst[2] = {out.left.data(), out.right.data()};
        delay.process(src, dst, 64);
        EXPECT_LT(std::max(largest(out.left), largest(out.right)), 1e-12f);
    }
}

TEST(CMultimodeDelay_Quorvel, ModesThatMixToMonoNeedTheScratchBuffer)
{
    for (int32_t mode = 0; mode < CMultimodeDelay_Quorvel::kNumModes; ++mode) {
        SCOPED_TRACE(mode);
        CMultimodeDelay_Quorvel delay;  // no setMaxBlockSize yet
        delay.setMode(mode);
        delay.setPattern(0, 10);
        delay.setDelayTime(1.0f);
        Pair out{std::vector<float>(32, 0.25f), std::vector<float>(32, 0.25f)};
        Pair in{std::vector<float>(32, 1.0f), std::vector<float>(32, 1.0f)};
        float* src[2] = {in.left.data(), in.right.data()};
        float* dst[2] = {out.left.data(), out.right.data()};
        delay.process(src, dst, 32);
        const bool mono = mode == 0 || mode == 3 || mode == 8 || mode == 9;
        EXPECT_EQ(out.left[0] == 0.25f && out.right[31] == 0.25f, mono);
    }
}

TEST(CMultimodeDelay_Quorvel, OutputDoesNotDependOnTheBlockLength)
{
    const Pair input{testsupport::noise(700, 11u), testsupport::noise(700, 12u)};
    // The shared-ring modes at a delay of one sample: every block is longer than d.
    for (const int32_t mode : {CMultimodeDelay_Quorvel::kCrossOver, CMultimodeDelay_Quorvel::kPingPong,
                               CMultimodeDelay_Quorvel::kMonoLR, CMultimodeDelay_Quorvel::kStereo10ms}) {
        for (const float ms : {0.0f, 2.0f}) {
            SCOPED_TRACE(std::to_string(mode) + " at " + std::to_string(ms) + " ms");
            CMultimodeDelay_Quorvel whole, single;
            for (CMultimodeDelay_Quorvel* delay : {&whole, &single}) {
                makeDry(*delay, mode, ms);
                delay->setMaxBlockSize(16);
                delay->setFeedback(0.7f);
            }
            // Blocks beyond the maximum block size run in pieces of it.
            const Pair a = run(whole, input, 700);
            const Pair b = run(single, input, 1);
            EXPECT_EQ(a.left, b.left);
            EXPECT_EQ(a.right, b.right);
        }
    }
}

TEST(CMultimodeDelay_Quorvel, PingPongAtOneSampleBouncesBetweenTheChannels)
{
    CMultimodeDelay_Quorvel delay;
    makeDry(delay, CMultimodeDelay_Quorvel::kPingPong, 0.0f);
    delay.setFeedback(0.5f);
    const Pair out = run(delay, clicks(64, 1.0f, 1.0f));
    // Right after one sample, left after two, right after three, and so on, halving each time.
    EXPECT_NEAR(out.right[1 + kLatency], 1.0f, 0.01f);
    EXPECT_NEAR(out.left[2 + kLatency], 0.5f, 0.01f);
    EXPECT_NEAR(out.right[3 + kLatency], 0.25f, 0.01f);
    EXPECT_NEAR(out.left[1 + kLatency], 0.0f, 0.01f);
    EXPECT_NEAR(out.right[2 + kLatency], 0.0f, 0.01f);
}

TEST(CMultimodeDelay_Quorvel, TailFlagFollowsTheSilentRun)
{
    CMultimodeDelay_Quorvel delay;
    makeDry(delay, CMultimodeDelay_Quorvel::kStereo, 1.0f);  // d = tail length = 44
    delay.setHPF(0.0f);  // no slow settling after an echo
    ASSERT_EQ(delay.getTailLength(), 44);

    // The click comes out 46 frames later, in the second block of 40.
    run(delay, clicks(40, 1.0f, 1.0f), 40);
    EXPECT_EQ(delay.getSilentRunCount(), 40u);
    EXPECT_TRUE(delay.getTailSamples());
    run(delay, silence(40), 40);
    EXPECT_EQ(delay.getSilentRunCount(), 0u) << "a block with sound ends the run, even if it ends silent";
    EXPECT_TRUE(delay.getTailSamples());
    run(delay, silence(40), 40);
    EXPECT_EQ(delay.getSilentRunCount(), 40u);
    EXPECT_TRUE(delay.getTailSamples());
    run(delay, silence(4), 4);
    EXPECT_EQ(delay.getSilentRunCount(), 44u);
    EXPECT_FALSE(delay.getTailSamples());
    delay.setTailFlag(true);
    EXPECT_TRUE(delay.getTailSamples());
    run(delay, silence(1), 1);
    EXPECT_FALSE(delay.getTailSamples());
}

TEST(CMultimodeDelay_Quorvel, ShiftDelaysOneSideByItsShareOfTheLength)
{
    struct Row {
        float shift;
        size_t extraLeft, extraRight;
    };
    const size_t d = 4410;
    for (const Row row : {Row{-0.5f, d / 2, 0}, Row{0.5f, 0, d / 2}, Row{-1.0f, d, 0}, Row{0.0f, 0, 0}}) {
        SCOPED_TRACE(row.shift);
        CMultimodeDelay_Quorvel delay;
        makeDry(delay, CMultimodeDelay_Quorvel::kStereo, 100.0f);
        delay.setShift(row.shift);
        run(delay, silence(1));  // a block sets the shift targets
        EXPECT_EQ(delay.getShiftTarget(0), float(row.extraLeft));
        EXPECT_EQ(delay.getShiftTarget(1), float(row.extraRight));
        // A reset jumps the shift lines to their targets; otherwise they glide there.
        delay.reset();
        const Pair out = run(delay, clicks(2 * d + 100, 1.0f, 1.0f));
        EXPECT_EQ(loudest(out.left), d + row.extraLeft + kLatency);
        EXPECT_EQ(loudest(out.right), d + row.extraRight + kLatency);
    }
}

TEST(CMultimodeDelay_Quorvel, ShiftGlidesTowardsANewTarget)
{
    CMultimodeDelay_Quorvel delay;
    makeDry(delay, CMultimodeDelay_Quorvel::kStereo, 100.0f);
    const std::vector<float> tone = testsupport::sine(441.0, 44100.0, 60000, 0.5f);
    const std::vector<float> first(tone.begin(), tone.begin() + 30000), second(tone.begin() + 30000, tone.end());
    run(delay, Pair{first, first}, 64);
    delay.setShift(-0.5f);
    const Pair out = run(delay, Pair{second, second}, 64);
    // Bending the pitch, never jumping: a 441 Hz sine at 0.5 moves at most 0.032 per sample.
    EXPECT_LT(testsupport::largestJump(out.left), 0.04f);
    EXPECT_LT(testsupport::largestJump(out.right), 0.04f);
}

TEST(CMultimodeDelay_Quorvel, LoFiHoldsAndQuantisesTheWrittenSamples)
{
    std::vector<float> ramp(400);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 0.001f * float(i);
    const Pair input{ramp, ramp};

    // The reducers run after the write filter, so what they hold reaches the output as it is.
    CMultimodeDelay_Quorvel held;
    makeDry(held, CMultimodeDelay_Quorvel::kStereo, 1.0f);
    held.setLoFi(0.6f);  // rate amount 0.4: a new value every few samples
    const Pair slow = run(held, input);
    size_t repeats = 0;
    for (size_t i = 101; i < 400; ++i)
        repeats += slow.left[i] == slow.left[i - 1] ? 1 : 0;
    EXPECT_GT(repeats, 150u);
    EXPECT_EQ(slow.left, slow.right);

    CMultimodeDelay_Quorvel coarse;
    makeDry(coarse, CMultimodeDelay_Quorvel::kStereo, 1.0f);
    coarse.setLoFi(-1.0f);  // bit amount 0: steps of 0.5
    const Pair stepped = run(coarse, Pair{std::vector<float>(200, 0.7f), std::vector<float>(200, -0.7f)});
    EXPECT_FLOAT_EQ(stepped.left[150], 0.5f);
    EXPECT_FLOAT_EQ(stepped.right[150], -0.5f);

    // Back at 0 the reducers pass every sample, as they do before any lo-fi setting.
    CMultimodeDelay_Quorvel untouched, neutral;
    for (CMultimodeDelay_Quorvel* delay : {&untouched, &neutral}) {
        makeDry(*delay, CMultimodeDelay_Quorvel::kStereo, 1.0f);
        delay->setHPF(0.0f);
    }
    neutral.setLoFi(-0.5f);
    neutral.setLoFi(0.7f);
    neutral.setLoFi(0.0f);
    const Pair passed = run(neutral, input);
    EXPECT_EQ(passed.left, run(untouched, input).left);
    // The 22 kHz low-pass lags a ramp by a few millionths; the flat peaks round a little more.
    for (size_t i = 46; i < 400; ++i)
        ASSERT_NEAR(passed.left[i], ramp[i - 46], 1e-4f) << i;
}

TEST(CMultimodeDelay_Quorvel, RepeatedTimeChangesDoNotReallocate)
{
    CMultimodeDelay_Quorvel delay;
    delay.setDelayTime(1000.0f);
    const float* ring = delay.getRingBuffer();
    const size_t length = delay.getRingLength();
    EXPECT_EQ(length, size_t(4 * 44100 + 982));
    for (const float ms : {10.0f, 999.0f, 500.0f, 1000.0f, 0.0f, 137.0f}) {
        delay.setDelayTime(ms);
        delay.setPattern(11, 2000);
        delay.reserveForTempo(120.0f);
        EXPECT_EQ(delay.getRingBuffer(), ring);
        EXPECT_EQ(delay.getRingLength(), length);
    }
    // A longer time grows the ring to exactly what it needs, zeroed.
    delay.setDelayTime(1500.0f);
    EXPECT_EQ(delay.getRingLength(), size_t(4 * 66150 + 982));
    delay.reserveForTempo(1.0f);  // two sixteenths at 1 BPM
    EXPECT_EQ(delay.getRingLength(), size_t(2 * 661500));
    delay.setPattern(11, 300000);
    // The other modes' rings at d = Lp reach 2 x d + 10 ms, beyond 2 x Rp here.
    EXPECT_EQ(delay.getRingLength(), size_t(2 * 1500000 + 440));
    EXPECT_EQ(delay.getDelayLength(), 1500000);
    // Each growth hands over a zeroed ring.
    const float* grown = delay.getRingBuffer();
    EXPECT_TRUE(std::all_of(grown, grown + delay.getRingLength(), [](float x) { return x == 0.0f; }));
}

TEST(CMultimodeDelay_Quorvel, PatternLengthsFitEveryModesRings)
{
    // A pattern that sets d beyond the ring's old double length, then a mode whose right ring
    // reaches 2 x d + 10 ms: the ring must hold it (ASan checks the reads).
    CMultimodeDelay_Quorvel delay;
    makeDry(delay, CMultimodeDelay_Quorvel::kStereo10ms, 100.0f);
    delay.setPattern(8, 5000);  // Lp 10000, Rp 10044
    EXPECT_GE(delay.getRingLength(), size_t(2 * 10000 + 440));
    const Pair out = run(delay, clicks(10600, 1.0f, 1.0f), 512);
    EXPECT_EQ(loudest(out.right), 10000 + 440 + kLatency);
}

TEST(CMultimodeDelay_Quorvel, SizesBeyondReachRaiseBadAllocAndKeepTheState)
{
    CMultimodeDelay_Quorvel delay;
    const float* ring = delay.getRingBuffer();
    EXPECT_THROW(delay.setDelayTime(1e12f), std::bad_alloc);
    EXPECT_THROW(delay.setDelayTime(INFINITY), std::bad_alloc);
    EXPECT_THROW(delay.setPattern(11, INT32_MAX), std::bad_alloc);
    EXPECT_THROW(delay.reserveForTempo(1e-9f), std::bad_alloc);
    EXPECT_EQ(delay.getRingBuffer(), ring);
    EXPECT_EQ(delay.getDelayLength(), 4410);
    EXPECT_EQ(delay.getPatternLeft(), 0);
    // Not a number and no tempo are no sizes at all.
    delay.setDelayTime(NAN);
    EXPECT_EQ(delay.getDelayLength(), 1);
    delay.reserveForTempo(0.0f);
    delay.reserveForTempo(-120.0f);
    delay.reserveForTempo(NAN);
    EXPECT_EQ(delay.getRingBuffer(), ring);
}

TEST(CMultimodeDelay_Quorvel, SampleRateSetsTheLengthFromOneHundredMilliseconds)
{
    CMultimodeDelay_Quorvel delay;
    delay.setDelayTime(20.0f);
    delay.setSampleRate(48000.0f);
    EXPECT_EQ(delay.getSampleRate(), 48000.0f);
    EXPECT_EQ(delay.getDelayLength(), 4800);
    EXPECT_GE(delay.getRingLength(), size_t(4 * 4800 + 1060));
    delay.setDelayTime(10.0f);
    EXPECT_EQ(delay.getDelayLength(), 480);
    for (const float rate : {0.0f, -44100.0f, NAN, INFINITY}) {
        delay.setSampleRate(rate);
        EXPECT_EQ(delay.getSampleRate(), 48000.0f);
        EXPECT_EQ(delay.getDelayLength(), 480);
    }
}

TEST(CMultimodeDelay_Quorvel, ResetClearsTheSoundAndKeepsTheSettings)
{
    CMultimodeDelay_Quorvel delay;
    makeDry(delay, CMultimodeDelay_Quorvel::kPingPong, 30.0f);
    delay.setFeedback(0.8f);
    delay.setShift(0.3f);
    delay.setModDepth(0.1f);
    run(delay, Pair{testsupport::noise(3000, 5u), testsupport::noise(3000, 6u)});
    delay.reset();
    EXPECT_EQ(delay.getDelayLength(), 1323);
    EXPECT_FLOAT_EQ(delay.getFeedback(), 0.8f);
    const Pair after = run(delay, silence(4000));
    EXPECT_LT(std::max(largest(after.left), largest(after.right)), 1e-12f);
}

// A reset (a note's restart on the audio thread) zeroes the rings as the indices reach their
// cells, not at once: in every mode the output is the same, bit for bit, as after a reset that
// zeroes them whole (here forced by setting the mode again, which ends the spreading), also with
// a second reset before the first one's zeroing has ended.
TEST(CMultimodeDelay_Quorvel, AResetSpreadOverTheNextBlocksSoundsAsAWholeClear)
{
    for (int32_t mode = 0; mode < CMultimodeDelay_Quorvel::kNumModes; ++mode) {
        for (bool secondReset : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (secondReset ? ", reset twice" : ""));
            CMultimodeDelay_Quorvel spread;
            CMultimodeDelay_Quorvel whole;
            for (CMultimodeDelay_Quorvel* delay : {&spread, &whole}) {
                delay->setMaxBlockSize(256);
                delay->setMode(mode);
                delay->setDelayTime(700.0f);
                delay->setPattern(3, 4000);
                delay->setFeedback(0.7f);
                delay->setModDepth(0.05f);
                delay->setShift(0.2f);
                run(*delay, Pair{testsupport::noise(88200, 5u), testsupport::noise(88200, 6u)}, 256);
            }
            const float* ring = spread.getRingBuffer();
            ASSERT_GT(std::fabs(*std::max_element(ring, ring + spread.getRingLength(),
                                                  [](float a, float b) { return std::fabs(a) < std::fabs(b); })),
                      0.01f);
            auto resetBoth = [&] {
                spread.reset();
                whole.reset();
                whole.setMode(mode);
            };
            resetBoth();
            Pair first;
            Pair second;
            if (secondReset) {
                first = run(spread, Pair{testsupport::noise(512, 7u), testsupport::noise(512, 8u)}, 256);
                second = run(whole, Pair{testsupport::noise(512, 7u), testsupport::noise(512, 8u)}, 256);
                resetBoth();
            }
            const Pair input{testsupport::noise(132300, 9u), testsupport::noise(132300, 10u)};
            const Pair a = run(spread, input, 256);
            const Pair b = run(whole, input, 256);
            EXPECT_EQ(first.left, second.left);
            EXPECT_EQ(first.right, second.right);
            EXPECT_EQ(a.left, b.left);
            EXPECT_EQ(a.right, b.right);
            EXPECT_GT(largest(a.left) + largest(a.right), 0.01f);
        }
    }
}

TEST(CMultimodeDelay_Quorvel, NullInputsReadAsSilence)
{
    for (int32_t mode = 0; mode < CMultimodeDelay_Quorvel::kNumModes; ++mode) {
        SCOPED_TRACE(mode);
        CMultimodeDelay_Quorvel delay;
        makeDry(delay, mode, 1.0f);
        delay.setPattern(0, 10);
        delay.setDelayTime(1.0f);
        Pair out{std::vector<float>(64, 0.25f), std::vector<float>(64, 0.25f)};
        float* none[2] = {nullptr, nullptr};
        float* dst[2] = {out.left.data(), out.right.data()};
        delay.process(none, dst, 64);
        delay.process(nullptr, dst, 64);
        EXPECT_LT(std::max(largest(out.left), largest(out.right)), 1e-12f);
    }
}

TEST(CMultimodeDelay_Quorvel, ProcessingAllocatesNothing)
{
    CMultimodeDelay_Quorvel delay;
    makeDry(delay, CMultimodeDelay_Quorvel::kStereo, 20.0f);
    delay.setPattern(3, 300);
    delay.setDelayTime(20.0f);
    delay.setFeedback(0.7f);
    delay.setShift(0.4f);
    delay.setModDepth(0.12f);
    delay.setLoFi(0.3f);
    std::vector<float> l = testsupport::noise(64, 9u), r = testsupport::noise(64, 10u);
    std::vector<float> ol(64), orr(64);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    testsupport::AllocationCounter counter;
    for (int32_t mode = 0; mode < CMultimodeDelay_Quorvel::kNumModes; ++mode) {
        delay.setMode(mode);
        for (int i = 0; i < 20; ++i)
            delay.process(in, out, 64);
    }
    EXPECT_EQ(counter.count(), 0);
}
