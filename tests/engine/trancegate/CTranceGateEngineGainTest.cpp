#include "source/engine/trancegate/CTranceGateEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "support/TestSupport.h"
#include "trancegate/TranceGateTestSupport.h"

using tgtest::GateTrace;
using tgtest::setStep;
using tgtest::startGate;
using tgtest::traceGate;

namespace {

constexpr double kStep8th = 11025.0;  // "1/8" at 120 BPM
constexpr double kAttack = 88.2;      // 2 ms
constexpr double kRelease = 220.5;    // 5 ms

float largestJump(const GateTrace& t, int32_t from, int32_t to)
{
    return testsupport::largestJump(std::vector<float>(t.left.begin() + from, t.left.begin() + to));
}

}  // namespace

// Equal on steps play unity once the 88-sample restart ramp, which starts at step 0's level and
// hides the attack from silence, is over; without the ramp the curve starts at 0.
TEST(CTranceGateEngineGains, RestartRampStartsAtStepZerosLevelAndSettles)
{
    for (const float level : {1.0f, 0.5f}) {
        SCOPED_TRACE("level " + std::to_string(level));
        CTranceGateEngine gate;
        for (int32_t i = 0; i < 32; ++i)
            setStep(gate, i, true, level);
        startGate(gate, tgtest::kSpeed16th);
        gate.channelMode = 0;  // construction leaves it stereo
        const GateTrace t = traceGate(gate, 6 * 5513);

        EXPECT_NEAR(t.left[0], level * 87.0f / 88.0f, 1e-6);
        for (int32_t i = 0; i < 88; ++i)
            ASSERT_GT(t.left[size_t(i)], 0.7f * level) << "sample " << i;
        EXPECT_LT(largestJump(t, 0, 200), 0.02f * level);
        for (size_t i = 89; i < t.left.size(); ++i)
            ASSERT_NEAR(t.left[i], level, 1e-6) << "sample " << i;
        EXPECT_EQ(t.left, t.right);
    }

    CTranceGateEngine noRamp;
    noRamp.disableRestartRamp();
    startGate(noRamp);
    const GateTrace t = traceGate(noRamp, 200);
    EXPECT_EQ(t.left[0], 0.0f);
    EXPECT_NEAR(t.left[44], 0.5f, 0.02f);
    EXPECT_NEAR(t.left[100], 1.0f, 1e-6);
}

// An off step is silent apart from its edges: it begins with a 2 ms attack from what the step
// before left (its 5 ms release has already fallen to about 0), and with the gate fully open it
// rises into the next step's level over its last 5 ms. Softer contours only round the edges.
TEST(CTranceGateEngineGains, OffStepIsSilentBetweenItsEdges)
{
    for (const float contour : {1.0f, 0.9f}) {
        SCOPED_TRACE("contour " + std::to_string(contour));
        CTranceGateEngine gate;
        setStep(gate, 3, false, 1.0f);
        startGate(gate);
        gate.setContour(contour);
        const GateTrace t = traceGate(gate, 5 * 11025 + 10);

        const int32_t off = t.firstOf(3);
        const int32_t next = t.firstOf(4);
        ASSERT_NEAR(next - off, kStep8th, 1.0);
        if (contour == 1.0f) {
            for (int32_t i = off; i < off + 89; ++i)
                ASSERT_LT(t.left[size_t(i)], 1e-3f) << i;
            for (int32_t i = off + 89; i < next - 221; ++i)
                ASSERT_EQ(t.left[size_t(i)], 0.0f) << i;
            // The step before falls over its last 5 ms, the off step rises over its own.
            EXPECT_EQ(t.left[size_t(off - 222)], 1.0f);
            EXPECT_LT(t.left[size_t(off - 1)], 1e-3f);
            EXPECT_GT(t.left[size_t(next - 1)], 0.99f);
            EXPECT_NEAR(t.left[size_t(next - int32_t(kRelease / 2))], 0.5f, 0.02f);
            for (int32_t i = next; i < next + 2000; ++i)
                ASSERT_GT(t.left[size_t(i)], 0.99f) << i;
        } else {
            for (int32_t i = off + 1000; i < next - 1000; ++i)
                ASSERT_LT(t.left[size_t(i)], 1e-3f) << i;
            EXPECT_GT(t.left[size_t(off - 300)], 0.999f);
        }
        EXPECT_LT(largestJump(t, 100, next + 1000), 0.01f);
    }
}

// Gate x keeps each step open for 1 - (1 - x) / 2 of it: gate 0 the first half only, gate 1 the
// whole step.
TEST(CTranceGateEngineGains, GateOpensEachStepForItsOpenFraction)
{
    struct Row {
        float gate;
        double open;
    };
    for (const Row row : {Row{0.0f, 0.5}, Row{0.5f, 0.75}, Row{1.0f, 1.0}}) {
        SCOPED_TRACE("gate " + std::to_string(row.gate));
        CTranceGateEngine gate;
        startGate(gate);
        gate.setGate(row.gate);
        EXPECT_FLOAT_EQ(gate.gateLevel, float(row.open));
        const GateTrace t = traceGate(gate, 5 * 11025 + 10);
        for (int32_t s = 1; s <= 3; ++s) {
            const int32_t first = t.firstOf(s);
            const int32_t end = t.endOf(s, first);
            const int32_t closes = first + int32_t(std::ceil(row.open * kStep8th));
            for (int32_t i = first + (row.open < 1.0 ? 89 : 0); i < closes - 221; ++i)
                ASSERT_EQ(t.left[size_t(i)], 1.0f) << "step " << s << " sample " << i - first;
            for (int32_t i = closes + 1; i < end; ++i)
                ASSERT_EQ(t.left[size_t(i)], 0.0f) << "step " << s << " sample " << i - first;
        }
        EXPECT_LT(largestJump(t, 100, int32_t(t.left.size())), 0.02f);
    }
}

// A tied chain plays its tie level through its inner boundaries, with no attack, release or
// gate closing inside it; the chain's last step closes as usual. A tie on the pattern's last step
// does not reach over the loop point: that step closes and step 0 attacks from silence.
TEST(CTranceGateEngineGains, TiedChainHoldsItsTieLevelButNotOverTheLoopPoint)
{
    CTranceGateEngine gate;
    gate.stepCount = 8;
    setStep(gate, 2, true, 1.0f, 1, 0.6f);
    setStep(gate, 3, true, 1.0f, 1, 0.6f);
    setStep(gate, 4, true, 1.0f, 0, 0.6f);
    setStep(gate, 7, true, 1.0f, 1, 0.6f);
    startGate(gate);
    gate.setGate(0.8f);  // open for 0.9 of each step
    const GateTrace t = traceGate(gate, 8 * 11025 + 400);

    const int32_t chain = t.firstOf(2);
    const int32_t last = t.firstOf(4);
    const int32_t closes = last + int32_t(std::ceil(0.9 * kStep8th));
    for (int32_t i = chain + 89; i < closes - 221; ++i)
        ASSERT_NEAR(t.left[size_t(i)], 0.6f, 1e-6) << "sample " << i - chain << " of the chain";
    for (int32_t i = closes + 1; i < t.endOf(4, last); ++i)
        ASSERT_EQ(t.left[size_t(i)], 0.0f);

    // An untied step closes after 0.9 of itself.
    const int32_t plain = t.firstOf(1);
    EXPECT_EQ(t.left[size_t(plain + 9950)], 0.0f);

    const int32_t lastStep = t.firstOf(7);
    const int32_t loop = t.firstOf(0, lastStep);
    EXPECT_NEAR(t.left[size_t(lastStep + 5000)], 0.6f, 1e-6);
    for (int32_t i = lastStep + int32_t(std::ceil(0.9 * kStep8th)) + 1; i < loop; ++i)
        ASSERT_EQ(t.left[size_t(i)], 0.0f) << "sample " << i - lastStep << " of the last step";
    EXPECT_LT(t.left[size_t(loop)], 1e-3f);
    EXPECT_NEAR(t.left[size_t(loop + 44)], 0.5f, 0.02f);
    EXPECT_EQ(t.left[size_t(loop + 100)], 1.0f);
}

// Shuffle delays the swing steps: odd steps by 0.375 x shuffle of a step at "1/16", steps with
// index mod 4 = 2 by 0.75 x shuffle at "1/32", none at other speeds or after a tied step. The
// step before a late one releases to 0; the late one is silent until its delay, then attacks.
TEST(CTranceGateEngineGains, SwingDelaysOnlyTheSwingStepsOfTheTwoSwingSpeeds)
{
    struct Row {
        int32_t speed;
        float shuffle;
        int32_t step;
        bool tiedBefore;
        double delay;  // fraction of the step
    };
    const Row rows[] = {
        {3, 1.0f, 1, false, 0.375}, {3, 0.5f, 3, false, 0.1875}, {3, 1.0f, 2, false, 0.0},
        {2, 1.0f, 2, false, 0.75},  {2, 0.4f, 6, false, 0.3},    {2, 1.0f, 1, false, 0.0},
        {2, 1.0f, 3, false, 0.0},   {3, 1.0f, 3, true, 0.0},     {2, 1.0f, 6, true, 0.0},
        {4, 1.0f, 1, false, 0.0},   {1, 1.0f, 2, false, 0.0},    {11, 1.0f, 1, false, 0.0},
        {19, 1.0f, 3, false, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("speed " + std::to_string(row.speed) + " shuffle " + std::to_string(row.shuffle) + " step " +
                     std::to_string(row.step) + (row.tiedBefore ? " after a tie" : ""));
        CTranceGateEngine gate;
        if (row.tiedBefore)
            setStep(gate, row.step - 1, true, 1.0f, 1, 1.0f);
        startGate(gate, row.speed);
        gate.setShuffle(row.shuffle);
        const double length = gate.getStepDuration();
        const GateTrace t = traceGate(gate, int32_t((row.step + 1.5) * length));

        const int32_t first = t.firstOf(row.step);
        const int32_t end = t.endOf(row.step, first);
        ASSERT_GT(first, 0);
        if (row.delay == 0.0) {
            // Up to the release before a late step that may follow.
            for (int32_t i = first - 300; i < end - 221; ++i)
                ASSERT_EQ(t.left[size_t(i)], 1.0f) << i - first;
            continue;
        }
        EXPECT_LT(t.left[size_t(first - 1)], 1e-3f);
        int32_t half = first;
        while (t.left[size_t(half)] < 0.5f)
            ++half;
        const double expected = row.delay * length + (1.0 - row.delay) * kAttack / 2;
        EXPECT_NEAR(half - first, expected, 2.0);
        for (int32_t i = first; i < first + int32_t(row.delay * length) - 1; ++i)
            ASSERT_EQ(t.left[size_t(i)], 0.0f) << i - first;
        // The attack is squeezed into what is left of the step.
        EXPECT_LT(largestJump(t, 100, end), 1.6 / ((1.0 - row.delay) * kAttack) + 0.005);
    }
}

// With the gate fully open the release of a step lands on the next step's level, so a step down
// is one smooth 5 ms move; with the gate a little closed it dips to 0 and attacks again.
// Decay instead fades the level as f^2 over the last part of the open phase.
TEST(CTranceGateEngineGains, ReleaseMovesToTheNextLevelAndDecayFadesTheStep)
{
    for (const float gateValue : {1.0f, 0.98f}) {
        SCOPED_TRACE("gate " + std::to_string(gateValue));
        CTranceGateEngine gate;
        for (int32_t i = 1; i < 32; i += 2)
            setStep(gate, i, true, 0.4f);
        startGate(gate);
        gate.setGate(gateValue);
        const GateTrace t = traceGate(gate, 3 * 11025);
        const int32_t down = t.firstOf(1);
        const float lowest = *std::min_element(t.left.begin() + down - 600, t.left.begin() + down + 600);
        if (gateValue == 1.0f) {
            EXPECT_NEAR(lowest, 0.4f, 1e-4);
            EXPECT_EQ(t.left[size_t(down - 222)], 1.0f);
            EXPECT_NEAR(t.left[size_t(down - 1)], 0.4f, 1e-3);
            EXPECT_NEAR(t.left[size_t(down + 200)], 0.4f, 1e-6);
            EXPECT_LT(largestJump(t, down - 300, down + 300), 0.01f);
        } else {
            EXPECT_EQ(lowest, 0.0f);
        }
    }

    struct Row {
        float decay;
        double phase;
        float gain;
    };
    const Row rows[] = {{0.5f, 0.25, 1.0f},  {0.5f, 0.75, 0.25f}, {0.5f, 0.9, 0.04f},
                        {1.0f, 0.5, 0.25f},  {1.0f, 0.9, 0.01f},  {0.2f, 0.7, 1.0f},
                        {0.2f, 0.9, 0.25f}};
    for (const Row& row : rows) {
        SCOPED_TRACE("decay " + std::to_string(row.decay) + " at " + std::to_string(row.phase));
        CTranceGateEngine gate;
        startGate(gate);
        gate.decay = row.decay;
        const GateTrace t = traceGate(gate, 2 * 11025);
        const int32_t first = t.firstOf(1);
        const int32_t at = first + int32_t(std::lround(row.phase * kStep8th));
        // A sample's phase lies a fraction of a sample off the round position.
        EXPECT_NEAR(t.left[size_t(at)], row.gain, 1e-3) << "phase " << t.phase[size_t(at)];
    }
}

// Mono plays the left pattern on both sides whatever the right table holds; stereo plays each
// table, and width 0 gives both sides the louder channel's gain.
TEST(CTranceGateEngineGains, MonoCopiesLeftAndWidthZeroFollowsTheLouderChannel)
{
    auto scramble = [](CTranceGateEngine& gate) {
        for (int32_t i = 0; i < 32; ++i) {
            setStep(gate, i, i % 3 != 0, 0.3f + 0.1f * float(i % 5));
            TranceGateStep right;
            right.on = i % 2 == 0;
            right.level = 0.9f - 0.1f * float(i % 4);
            storeTranceGateStep(gate.stepsRight[i], right);
        }
    };
    const int32_t frames = 8 * 5513;

    CTranceGateEngine mono;
    scramble(mono);
    startGate(mono, tgtest::kSpeed16th);
    mono.channelMode = 0;
    const GateTrace m = traceGate(mono, frames);
    EXPECT_EQ(m.left, m.right);

    CTranceGateEngine wide;
    scramble(wide);
    startGate(wide, tgtest::kSpeed16th);
    wide.channelMode = 1;
    const GateTrace w = traceGate(wide, frames);
    EXPECT_EQ(w.left, m.left);
    EXPECT_NE(w.left, w.right);

    CTranceGateEngine narrow;
    scramble(narrow);
    startGate(narrow, tgtest::kSpeed16th);
    narrow.channelMode = 1;
    narrow.width = 0.0f;
    const GateTrace n = traceGate(narrow, frames);
    for (size_t i = 88; i < size_t(frames); ++i) {
        ASSERT_NEAR(n.left[i], n.right[i], 1e-6) << i;
        ASSERT_NEAR(n.left[i], std::max(w.left[i], w.right[i]), 1e-6) << i;
    }

    CTranceGateEngine soft;
    scramble(soft);
    startGate(soft, tgtest::kSpeed16th);
    soft.channelMode = 1;
    soft.width = 0.0f;
    soft.setContour(0.6f);
    const GateTrace s = traceGate(soft, frames);
    for (size_t i = 88; i < size_t(frames); ++i)
        ASSERT_NEAR(s.left[i], s.right[i], 1e-6) << i;
    EXPECT_LT(testsupport::largestJump(s.left), testsupport::largestJump(n.left));
}

// Mix blends the curve with unity; the change is smoothed per sample.
TEST(CTranceGateEngineGains, MixScalesTheDepthOfTheCurve)
{
    CTranceGateEngine full;
    setStep(full, 1, false, 1.0f);
    startGate(full);
    CTranceGateEngine half;
    setStep(half, 1, false, 1.0f);
    startGate(half);
    half.mix = 0.5f;
    half.mixSmoothed = 0.5f;
    const GateTrace f = traceGate(full, 2 * 11025);
    const GateTrace h = traceGate(half, 2 * 11025);
    for (size_t i = 0; i < f.left.size(); ++i)
        ASSERT_NEAR(h.left[i], 1.0f + (f.left[i] - 1.0f) * 0.5f, 1e-6) << i;
    EXPECT_LT(*std::min_element(h.left.begin(), h.left.end()), 0.51f);

    half.mix = 0.0f;
    float buffer[2][64];
    float* out[2] = {buffer[0], buffer[1]};
    for (int32_t block = 0; block < 40; ++block)
        half.render(out, 64);
    EXPECT_NEAR(half.mixSmoothed, 0.5f * std::pow(0.995f, 40 * 64), 1e-5);
}
