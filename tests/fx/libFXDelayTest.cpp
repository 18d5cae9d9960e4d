#include "source/fx/libFXDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "DelayTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

using DSP_QRVL::DELAY_Quorvel::CMultimodeDelay_Quorvel;
using libFX_Quorvel::libFXDelay;

namespace {

using delaytest::clicks;
using delaytest::constant;
using delaytest::loudest;
using delaytest::Pair;
using delaytest::silence;

// The engine's two one-sample stages (vibrato and shift line) come after its ring.
constexpr size_t kLatency = 2;
constexpr float kFade = float(libFXDelay::kFadeFrames);
// A mix gliding in single precision stops a few millionths short of its target, where one step
// of 0.005 of the difference no longer changes the float.
constexpr float kMixSettled = 2e-5f;

Pair run(libFXDelay& block, const Pair& input, size_t frames = 64)
{
    return delaytest::render([&](float** in, float** out, int32_t n) { block.process(in, out, n, 0.0); }, input,
                             frames);
}

// As the delay effect sets a block up, then stereo, no modulation, no feedback, no high-pass
// (which would slowly take a held level away) and the mix glided onto its value.
void prepare(libFXDelay& block, float ms, float mix)
{
    block.setMaxBlockSize(64);
    block.setSampleRate(44100.0f);
    block.setParameter(libFXDelay::kType, 1.0f);
    block.setParameter(libFXDelay::kWidth, 1.0f);
    block.setParameter(libFXDelay::kModDepth, 0.0f);
    block.setParameter(libFXDelay::kFeedback, 0.0f);
    block.setParameter(libFXDelay::kHPF, 0.0f);
    block.setParameter(libFXDelay::kTime, ms);
    block.setParameter(libFXDelay::kMix, mix);
    run(block, silence(4000));  // the mix glides onto its value (see kMixSettled)
    block.reset();
}

float largest(const std::vector<float>& s) { return testsupport::peak(s); }

}  // namespace

TEST(libFXDelay, ConstructedState)
{
    libFXDelay block;
    EXPECT_EQ(block.getTempo(), 120.0f);
    EXPECT_EQ(block.getSampleRate(), 44100.0f);
    EXPECT_EQ(block.getMode(), 0);
    EXPECT_EQ(block.getFreeTime(), 0.0f);
    EXPECT_EQ(block.getDivisionIndex(), 0);
    EXPECT_FALSE(block.isSynced());
    EXPECT_EQ(block.getFeedback(), 0.0f);
    EXPECT_EQ(block.getType(), 0);
    EXPECT_EQ(block.getLPF(), 22050.0f);
    EXPECT_EQ(block.getHPF(), 0.0f);
    EXPECT_EQ(block.getMix(), 0.5f);
    EXPECT_EQ(block.getModDepth(), 0.0f);
    EXPECT_EQ(block.getResonance(), 0.0f);
    EXPECT_EQ(block.getLoFi(), 0.0f);
    EXPECT_FALSE(block.getKillSwitch());
    EXPECT_EQ(block.getSwing(), 0.0f);
    EXPECT_EQ(block.getWidth(), 0.0f);
    EXPECT_FALSE(block.isWidthStageOn());
    EXPECT_EQ(block.getFadeOutCounter(), -1);
    EXPECT_EQ(block.getFadeInCounter(), 0);
    EXPECT_EQ(block.getGainPair().target, 1.0f);
    EXPECT_EQ(block.getGainPair().current, 1.0f);
}

TEST(libFXDelay, ParametersReachTheEngineScaled)
{
    struct Row {
        const char* name;
        int32_t id;
        float value;
        float stored;
        float (*read)(const libFXDelay&);
    };
    const Row rows[] = {
        {"feedback", libFXDelay::kFeedback, 0.8f, 0.8f, [](const libFXDelay& b) { return b.getFeedback(); }},
        {"LPF", libFXDelay::kLPF, 3000.0f, 3000.0f, [](const libFXDelay& b) { return b.getLPF(); }},
        {"HPF", libFXDelay::kHPF, 200.0f, 200.0f, [](const libFXDelay& b) { return b.getHPF(); }},
        {"mix", libFXDelay::kMix, 0.3f, 0.3f, [](const libFXDelay& b) { return b.getMix(); }},
        {"depth", libFXDelay::kModDepth, 0.5f, 0.06f, [](const libFXDelay& b) { return b.getModDepth(); }},
        {"resonance", libFXDelay::kResonance, 0.5f, 3.0f, [](const libFXDelay& b) { return b.getResonance(); }},
        {"rate lo-fi", libFXDelay::kLoFi, 1.0f, 0.6f, [](const libFXDelay& b) { return b.getLoFi(); }},
        {"bit lo-fi", libFXDelay::kLoFi, -1.0f, -0.12f, [](const libFXDelay& b) { return b.getLoFi(); }},
        {"swing", libFXDelay::kSwing, -1.0f, -0.5f, [](const libFXDelay& b) { return b.getSwing(); }},
        {"width", libFXDelay::kWidth, 0.35f, 0.35f, [](const libFXDelay& b) { return b.getWidth(); }},
        {"type", libFXDelay::kType, 8.99f, 9.0f, [](const libFXDelay& b) { return float(b.getType()); }},
        {"division", libFXDelay::kTimeSynced, 4.99f, 5.0f, [](const libFXDelay& b) { return float(b.getDivisionIndex()); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        libFXDelay block;
        block.setParameter(row.id, row.value);
        EXPECT_FLOAT_EQ(row.read(block), row.stored);
    }
    libFXDelay block;
    block.setParameter(libFXDelay::kFeedback, 0.8f);
    EXPECT_FLOAT_EQ(block.getEngine().getFeedback(), 0.8f);
    block.setParameter(libFXDelay::kType, 7.0f);
    EXPECT_EQ(block.getEngine().getMode(), CMultimodeDelay_Quorvel::kPattern);
    EXPECT_TRUE(block.isWidthStageOn());
    block.setParameter(libFXDelay::kMix, 0.3f);
    EXPECT_FLOAT_EQ(block.getGainPair().target, 0.3f);
    // Ids from 15 on change nothing.
    for (const int32_t id : {15, 16, 99, -1})
        block.setParameter(id, 1.0f);
    EXPECT_FLOAT_EQ(block.getFeedback(), 0.8f);
    EXPECT_EQ(block.getType(), 7);
    EXPECT_EQ(block.getEngine().getDelayLength(), 4410);
}

TEST(libFXDelay, MixGivesFullDryAndWetAroundTheMiddle)
{
    struct Row {
        float mix, dry, wet;
    };
    for (const Row row : {Row{0.5f, 1.0f, 1.0f}, Row{0.0f, 1.0f, 0.0f}, Row{1.0f, 0.0f, 1.0f}, Row{0.25f, 1.0f, 0.5f},
                          Row{0.75f, 0.5f, 1.0f}}) {
        SCOPED_TRACE(row.mix);
        libFXDelay block;
        prepare(block, 10.0f, row.mix);
        const size_t echo = 441 + kLatency;
        const Pair out = run(block, clicks(600, 1.0f, -1.0f));
        EXPECT_NEAR(out.left[0], row.dry, kMixSettled);
        EXPECT_NEAR(out.right[0], -row.dry, kMixSettled);
        // The write filter's 22 kHz low-pass keeps all but 0.23 % of a click.
        EXPECT_NEAR(out.left[echo], row.wet, 0.005f);
        EXPECT_NEAR(out.right[echo], -row.wet, 0.005f);
    }
}

TEST(libFXDelay, MixGlidesTowardsANewValue)
{
    libFXDelay block;
    prepare(block, 10.0f, 1.0f);
    block.setParameter(libFXDelay::kMix, 0.0f);
    // A held input with no echo yet: the output is the dry share, 2 x (1 - m) limited to 1.
    const Pair out = run(block, constant(400, 1.0f, 1.0f));
    float m = 1.0f;
    for (size_t i = 0; i < 400; ++i) {
        m = float(m + (0.0 - m) * 0.005);
        ASSERT_NEAR(out.left[i], std::min(2.0f * (1.0f - m), 1.0f), 1e-5f) << i;
    }
}

TEST(libFXDelay, WidthKeepsOrNarrowsTheChannels)
{
    const Pair input{testsupport::noise(256, 21u), testsupport::noise(256, 22u)};
    for (const float width : {1.0f, 0.0f, 0.5f}) {
        SCOPED_TRACE(width);
        libFXDelay block;
        prepare(block, 10.0f, 1.0f);
        block.setParameter(libFXDelay::kWidth, width);
        // With the kill switch on the engine passes its input: the width stage sees the input.
        block.setParameter(libFXDelay::kFeedbackKill, 1.0f);
        const Pair out = run(block, input);
        for (size_t i = 0; i < 256; ++i) {
            const float mid = (input.left[i] + input.right[i]) * 0.5f;
            ASSERT_NEAR(out.left[i], mid + (input.left[i] - mid) * width, 1e-6f) << i;
            ASSERT_NEAR(out.right[i], mid + (input.right[i] - mid) * width, 1e-6f) << i;
        }
    }
}

TEST(libFXDelay, WidthStageActsOnceATypeWasSent)
{
    const Pair input{testsupport::noise(128, 31u), testsupport::noise(128, 32u)};
    libFXDelay untyped;
    untyped.setMaxBlockSize(64);
    untyped.setParameter(libFXDelay::kFeedbackKill, 1.0f);
    const Pair before = run(untyped, input);
    EXPECT_EQ(before.left, input.left) << "no width stage: the width of 0 does nothing yet";
    EXPECT_EQ(before.right, input.right);

    untyped.setParameter(libFXDelay::kType, 1.0f);
    const Pair after = run(untyped, input);
    EXPECT_EQ(after.left, after.right) << "a type and no width yet: mono";
}

TEST(libFXDelay, NoteRestartFadesOutClearsAndFadesTheInputBackIn)
{
    libFXDelay block;
    prepare(block, 1.0f, 1.0f);  // d = 44
    run(block, constant(2000, 1.0f, 1.0f));
    block.onNote(10);
    EXPECT_EQ(block.getFadeOutCounter(), 98);
    const Pair out = run(block, constant(400, 1.0f, 1.0f));
    const size_t cleared = 10 + libFXDelay::kFadeFrames;     // first frame after the fade-out
    const size_t back = cleared + 44 + kLatency;              // the faded input's first echo
    for (size_t i = 0; i < 400; ++i) {
        SCOPED_TRACE(i);
        float expected;
        if (i <= 10)
            expected = 1.0f;  // full level up to and including the note's frame
        else if (i < cleared)
            expected = float(cleared - i) / kFade;
        else if (i < back)
            expected = 0.0f;
        else if (i < back + libFXDelay::kFadeFrames)
            expected = float(i - back) / kFade;
        else
            expected = 1.0f;
        // The 22 kHz low-pass lags the fade ramps by a few hundred-thousandths.
        ASSERT_NEAR(out.left[i], expected, 1e-4f);
        ASSERT_NEAR(out.right[i], expected, 1e-4f);
    }
    EXPECT_EQ(block.getFadeOutCounter(), -1);
    EXPECT_EQ(block.getFadeInCounter(), 0);
}

TEST(libFXDelay, NoteRestartCarriesOnAcrossBlocks)
{
    libFXDelay whole, pieces;
    for (libFXDelay* block : {&whole, &pieces}) {
        prepare(*block, 2.0f, 0.5f);
        block->setParameter(libFXDelay::kFeedback, 0.6f);
    }
    const Pair input{testsupport::noise(1200, 41u), testsupport::noise(1200, 42u)};
    run(whole, input, 64);
    run(pieces, input, 64);
    whole.onNote(50);
    pieces.onNote(50);
    const Pair a = run(whole, input, 64);
    const Pair b = run(pieces, input, 7);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

TEST(libFXDelay, KillSwitchPassesTheInputAndClearsEveryEcho)
{
    libFXDelay block;
    prepare(block, 10.0f, 0.5f);
    block.setParameter(libFXDelay::kFeedback, 0.9f);
    const Pair input{testsupport::noise(2000, 51u), testsupport::noise(2000, 52u)};
    run(block, input);
    ASSERT_GT(largest(run(block, silence(400)).left), 0.05f) << "echoes are pending";

    block.setParameter(libFXDelay::kFeedbackKill, 1.0f);
    EXPECT_TRUE(block.getKillSwitch());
    const Pair killed = run(block, input);
    for (size_t i = 0; i < 2000; ++i) {
        ASSERT_NEAR(killed.left[i], 2.0f * input.left[i], kMixSettled) << i;  // copy plus dry at mix 0.5
        ASSERT_NEAR(killed.right[i], 2.0f * input.right[i], kMixSettled) << i;
    }
    // Turning it on again changes nothing; turning it off finds the engine silent.
    block.setParameter(libFXDelay::kFeedbackKill, 0.9f);
    block.setParameter(libFXDelay::kFeedbackKill, 0.0f);
    const Pair after = run(block, silence(3000));
    EXPECT_LT(std::max(largest(after.left), largest(after.right)), 1e-9f);
}

TEST(libFXDelay, FadeInFramesPassTheInputWhileTheKillSwitchIsOn)
{
    libFXDelay block;
    prepare(block, 10.0f, 0.5f);
    block.setParameter(libFXDelay::kFeedbackKill, 1.0f);
    const Pair input = constant(300, 0.5f, -0.25f);
    block.onNote(0);
    const Pair out = run(block, input);
    // The fade-out frames run the cleared engine (nothing comes back within 441 frames); the
    // fade-in frames and the rest carry the input unchanged, doubled by the dry share.
    for (size_t i = 0; i < libFXDelay::kFadeFrames; ++i)
        ASSERT_NEAR(out.left[i], 0.5f, kMixSettled) << i;
    for (size_t i = libFXDelay::kFadeFrames; i < 300; ++i) {
        ASSERT_NEAR(out.left[i], 1.0f, kMixSettled) << i;
        ASSERT_NEAR(out.right[i], -0.5f, kMixSettled) << i;
    }
}

TEST(libFXDelay, FreeAndSyncedTimes)
{
    libFXDelay block;
    // 120 BPM: division 3 is a quarter note of 500 ms.
    block.setParameter(libFXDelay::kTimeSynced, 3.0f);
    EXPECT_TRUE(block.isSynced());
    EXPECT_EQ(block.getEngine().getDelayLength(), 22050);
    // A free time turns sync off; the sync switch brings the stored division back.
    block.setParameter(libFXDelay::kTime, 100.0f);
    EXPECT_FALSE(block.isSynced());
    EXPECT_EQ(block.getEngine().getDelayLength(), 4410);
    block.setParameter(libFXDelay::kSync, 1.0f);
    EXPECT_TRUE(block.isSynced());
    EXPECT_EQ(block.getDivisionIndex(), 3);
    EXPECT_EQ(block.getEngine().getDelayLength(), 22050);
    block.setParameter(libFXDelay::kSync, 0.0f);
    EXPECT_FALSE(block.isSynced());
    EXPECT_EQ(block.getEngine().getDelayLength(), 4410);

    // Swing lengthens or shortens by up to half the time.
    block.setParameter(libFXDelay::kSwing, 1.0f);
    EXPECT_EQ(block.getEngine().getDelayLength(), 6615);  // 150 ms
    block.setParameter(libFXDelay::kSwing, -1.0f);
    EXPECT_EQ(block.getEngine().getDelayLength(), 2205);  // 50 ms

    // Synced with swing: the pattern unit is a sixteenth plus the swing share of the division.
    block.setParameter(libFXDelay::kSwing, 1.0f);
    block.setParameter(libFXDelay::kTimeSynced, 3.0f);
    EXPECT_EQ(block.getEngine().getDelayLength(), 33075);  // 750 ms
    const int32_t unit = int32_t((125.0 + 250.0) * 44100.0 * 0.001);
    EXPECT_EQ(block.getEngine().getPatternLeft(), 3 * unit);
    EXPECT_EQ(block.getEngine().getPatternRight(), 4 * unit);

    // A tempo change re-applies a synced time and leaves a free one alone.
    block.setTempo(60.0f);
    EXPECT_EQ(block.getEngine().getDelayLength(), 66150);
    block.setParameter(libFXDelay::kTime, 100.0f);
    block.setTempo(90.0f);
    EXPECT_EQ(block.getTempo(), 90.0f);
    EXPECT_EQ(block.getEngine().getDelayLength(), 6615);
}

TEST(libFXDelay, QuarterNoteAt120BpmEchoesAfterHalfASecond)
{
    libFXDelay block;
    prepare(block, 10.0f, 1.0f);
    block.setParameter(libFXDelay::kTimeSynced, 3.0f);
    const Pair out = run(block, clicks(22200, 1.0f, 1.0f));
    EXPECT_EQ(loudest(out.left), 22050 + kLatency);
    EXPECT_EQ(loudest(out.right), 22050 + kLatency);
    EXPECT_NEAR(out.left[22050 + kLatency], 1.0f, 0.005f);
}

TEST(libFXDelay, PatternWithTheLargestNegativeSwingRunsClean)
{
    libFXDelay block;
    prepare(block, 10.0f, 0.5f);
    block.setParameter(libFXDelay::kType, 7.0f);
    block.setParameter(libFXDelay::kFeedback, 0.7f);
    block.setParameter(libFXDelay::kTimeSynced, 5.0f);  // 1/1 at 120 BPM
    block.setParameter(libFXDelay::kSwing, -1.0f);
    // The unit (125 - 1000 ms) would be negative: it counts as one sample.
    EXPECT_EQ(block.getEngine().getPatternLeft(), 3);
    EXPECT_EQ(block.getEngine().getPatternRight(), 6);
    EXPECT_EQ(block.getEngine().getDelayLength(), 44100);
    const Pair out = run(block, Pair{testsupport::noise(3000, 61u), testsupport::noise(3000, 62u)});
    EXPECT_TRUE(testsupport::allFinite(out.left) && testsupport::allFinite(out.right));
    EXPECT_GT(testsupport::rms(out.left), 0.1);
}

TEST(libFXDelay, BypassCopiesTheInput)
{
    libFXDelay block;
    prepare(block, 10.0f, 0.5f);
    block.setParameter(libFXDelay::kFeedback, 0.8f);
    const Pair input{testsupport::noise(500, 71u), testsupport::noise(500, 72u)};
    run(block, input);
    block.setMode(1);
    const Pair out = run(block, input);
    EXPECT_EQ(out.left, input.left);
    EXPECT_EQ(out.right, input.right);
}

TEST(libFXDelay, ResetClearsTheEchoesAndTheFades)
{
    libFXDelay block;
    prepare(block, 10.0f, 1.0f);
    block.setParameter(libFXDelay::kFeedback, 0.8f);
    run(block, Pair{testsupport::noise(800, 81u), testsupport::noise(800, 82u)});
    block.onNote(5);
    EXPECT_EQ(block.reset(), 0);
    EXPECT_EQ(block.getFadeOutCounter(), 0);
    EXPECT_EQ(block.getFadeInCounter(), 0);
    const Pair after = run(block, silence(2000));
    EXPECT_LT(std::max(largest(after.left), largest(after.right)), 1e-9f);

    // A type change resets too.
    run(block, Pair{testsupport::noise(800, 83u), testsupport::noise(800, 84u)});
    block.setParameter(libFXDelay::kType, 2.0f);
    const Pair crossed = run(block, silence(2000));
    EXPECT_LT(std::max(largest(crossed.left), largest(crossed.right)), 1e-9f);
}

TEST(libFXDelay, ResetTailRestartsTheEnginesTail)
{
    libFXDelay block;
    prepare(block, 1.0f, 1.0f);
    run(block, silence(200));
    ASSERT_FALSE(block.getEngine().getTailSamples());
    EXPECT_EQ(block.resetTail(), 0);
    EXPECT_TRUE(block.getEngine().getTailSamples());
}

TEST(libFXDelay, UnreachableRingsRaiseFromParametersAndNotFromTheTempo)
{
    libFXDelay block;
    block.setParameter(libFXDelay::kTime, 100.0f);
    EXPECT_THROW(block.setParameter(libFXDelay::kTime, 1e12f), std::bad_alloc);
    EXPECT_EQ(block.getEngine().getDelayLength(), 4410);
    block.setParameter(libFXDelay::kTimeSynced, 11.0f);  // 1/1 dotted
    EXPECT_NO_THROW(block.setTempo(1e-6f));
    EXPECT_EQ(block.getTempo(), 1e-6f);
    EXPECT_EQ(block.getEngine().getDelayLength(), 132300) << "the time of 120 BPM stays";
}

TEST(libFXDelay, ProcessingAllocatesNothing)
{
    libFXDelay block;
    prepare(block, 20.0f, 0.4f);
    block.setParameter(libFXDelay::kFeedback, 0.7f);
    block.setParameter(libFXDelay::kShift, 0.3f);
    std::vector<float> l = testsupport::noise(64, 91u), r = testsupport::noise(64, 92u);
    std::vector<float> ol(64), orr(64);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    testsupport::AllocationCounter counter;
    for (int i = 0; i < 40; ++i) {
        if (i % 10 == 3)
            block.onNote(i);
        block.process(in, out, 64, 0.0);
    }
    EXPECT_EQ(counter.count(), 0);
}
