/*
 * Pins down the waveforms, rates and restart rules of CLfo by comparing its ticks with closed
 * formulas, measured frequencies and the known first random draws. A tick advances the phase
 * before it gives a value, so the first value after a restart lies one increment past the start,
 * and most expected values build on that. A new shape or any sample rate call restarts the wave, a
 * tempo change does not, and a phase change waits for the next tick.
 */
#include "libFX/CLfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/TestSupport.h"

using DSP::FX::CLfo;

namespace {

constexpr double kPi = 3.141592653589793;

// Continues from wherever the LFO stands, so consecutive calls give one unbroken signal. Values
// are narrowed to float, which is why checks on the result allow about 1e-6 where direct ticks are
// held to 1e-12 or closer.
std::vector<float> run(CLfo& lfo, size_t ticks)
{
    std::vector<float> out(ticks);
    for (float& v : out)
        v = static_cast<float>(lfo.tick());
    return out;
}

// Meant for a fresh LFO: a new shape and the sample rate call both restart the wave, so a running
// one would lose its position.
void configure(CLfo& lfo, uint32_t shape, double rate, double sampleRate)
{
    lfo.setShape(shape);
    lfo.setSampleRate(sampleRate);
    lfo.setRate(rate);
}

}  // namespace

TEST(CLfo, FreshLfoTicksZeroUntilAShapeIsSelected)
{
    CLfo lfo;
    lfo.setRate(100.0);
    lfo.setPhase(0.3);
    lfo.reset();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(lfo.tick(), 0.0);
    lfo.setShape(99);  // outside the shapes: still silent
    EXPECT_EQ(lfo.tick(), 0.0);
    EXPECT_EQ(lfo.shape, 99);
}

TEST(CLfo, SineFollowsTheExactSineFromPhaseZero)
{
    CLfo lfo;
    configure(lfo, DSP::FX::Sine, 6.0, 44100.0);
    // Phase advance per tick in radians. The loop counts from 1 because the first tick already
    // returns sin(w), not sin(0).
    const double w = 2.0 * kPi * 6.0 / 44100.0;
    // The rotation accumulates rounding; 1e-9 over a second is far below audibility.
    for (int n = 1; n <= 44100; ++n)
        ASSERT_NEAR(lfo.tick(), std::sin(n * w), 1e-9) << "tick " << n;
}

TEST(CLfo, SineAtAQuarterPhaseStartsAtItsPeak)
{
    CLfo lfo;
    lfo.setShape(DSP::FX::Sine);
    lfo.setRate(6.0);
    lfo.setPhase(0.25);
    const double w = 2.0 * kPi * 6.0 / 44100.0;
    // The first value is one step past the peak, since the tick moves on before it reports.
    EXPECT_NEAR(lfo.tick(), std::sin(kPi / 2.0 + w), 1e-12);
}

TEST(CLfo, SineFrequencyAndLevelMeasured)
{
    CLfo lfo;
    configure(lfo, DSP::FX::Sine, 441.0, 44100.0);
    std::vector<float> out = run(lfo, 44100);
    // Interpolated crossings of a pure sine locate each period to a small fraction of a tick.
    EXPECT_NEAR(testsupport::zeroCrossingFrequency(out, 44100.0), 441.0, 0.05);
    EXPECT_NEAR(testsupport::peak(out), 1.0f, 1e-4f);
    EXPECT_NEAR(testsupport::rms(out), 1.0 / std::sqrt(2.0), 1e-3);
}

TEST(CLfo, SettingTheSameShapeChangesNothingAndANewShapeRestarts)
{
    CLfo lfo;
    configure(lfo, DSP::FX::Triangle, 100.0, 44100.0);
    run(lfo, 50);
    // 50 ticks at 4 x 100 / 44100 each put the triangle near 0.4535, so an unwanted restart would
    // be visible.
    const double valueBefore = lfo.value;
    lfo.setShape(DSP::FX::Triangle);
    EXPECT_EQ(lfo.value, valueBefore);

    // The detour through another shape is needed: selecting Triangle again directly would change
    // nothing.
    lfo.setShape(DSP::FX::Sine);
    lfo.setShape(DSP::FX::Triangle);
    // Restarted at phase 0: the first tick is one increment above 0.
    EXPECT_DOUBLE_EQ(lfo.tick(), 4.0 * 100.0 / 44100.0);
}

TEST(CLfo, TriangleRisesReflectsAndStaysInRange)
{
    CLfo lfo;
    configure(lfo, DSP::FX::Triangle, 1000.0, 44100.0);
    // A cycle runs 0, 1, 0, -1, 0, a travel of 4, hence 4 x rate / sample rate per tick, about
    // 0.0907 here.
    const double step = 4.0 * 1000.0 / 44100.0;
    EXPECT_NEAR(lfo.tick(), step, 1e-15);
    EXPECT_NEAR(lfo.tick(), 2.0 * step, 1e-15);
    std::vector<float> out = run(lfo, 44100);
    for (float v : out)
        ASSERT_LE(std::fabs(v), 1.0f);
    // Neighbouring values never differ by more than one increment, also at the reflections.
    EXPECT_LE(testsupport::largestJump(out), step + 1e-6);
    // The turning point usually falls between two ticks, so the highest value seen may miss 1 by
    // up to one step.
    EXPECT_NEAR(testsupport::peak(out), 1.0f, step);
    EXPECT_NEAR(testsupport::zeroCrossingFrequency(out, 44100.0), 1000.0, 2.0);
}

TEST(CLfo, TriangleAtHalfPhaseStartsAtZeroFalling)
{
    CLfo lfo;
    lfo.setShape(DSP::FX::Triangle);
    lfo.setRate(100.0);
    lfo.setPhase(0.5);
    const double step = 4.0 * 100.0 / 44100.0;
    // Half a cycle in, the triangle crosses zero on its way down, so the first increments are
    // negative.
    EXPECT_NEAR(lfo.tick(), -step, 1e-15);
    EXPECT_NEAR(lfo.tick(), -2.0 * step, 1e-15);
}

TEST(CLfo, SawDownFallsFromPlusOneToMinusOne)
{
    CLfo lfo;
    configure(lfo, DSP::FX::SawDown, 100.0, 44100.0);
    EXPECT_DOUBLE_EQ(lfo.tick(), 1.0 - 2.0 * 100.0 / 44100.0);
    std::vector<float> out = run(lfo, 44100);
    int wraps = 0;
    for (size_t i = 1; i < out.size(); ++i) {
        if (out[i] > out[i - 1])
            ++wraps;  // jump from -1 back to +1
        else
            ASSERT_NEAR(out[i - 1] - out[i], 2.0 * 100.0 / 44100.0, 1e-6);
    }
    // One cycle is 441 ticks, so 44100 ticks hold 100 wraps; rounding may push one across either
    // end of the run.
    EXPECT_NEAR(wraps, 100, 1);
}

TEST(CLfo, SquareIsHighForTheFirstHalfOfEachCycle)
{
    CLfo lfo;
    configure(lfo, DSP::FX::Square, 100.0, 44100.0);
    std::vector<float> out = run(lfo, 441 * 10);
    // Ticks 1..220 of a 441-tick cycle are high (position below 0.5), the rest low.
    for (int i = 0; i < 220; ++i)
        ASSERT_EQ(out[i], 1.0f) << i;
    int high = 0;
    for (float v : out) {
        ASSERT_TRUE(v == 1.0f || v == -1.0f);
        high += v > 0.0f;
    }
    // A 441-tick cycle has no even half. 220.5 high ticks over ten cycles make 2205, and the
    // margin allows one tick either way per cycle.
    EXPECT_NEAR(high, 2205, 10);
}

TEST(CLfo, SineOctaveAddsTheOctaveAndFoldedSineFoldsTheNegativeHalf)
{
    const double w = 2.0 * kPi * 50.0 / 44100.0;
    CLfo octave;
    configure(octave, DSP::FX::SineOctave, 50.0, 44100.0);
    CLfo folded;
    configure(folded, DSP::FX::FoldedSine, 50.0, 44100.0);
    for (int n = 1; n <= 4410; ++n) {
        // Both partials start at phase 0, and halving their sum keeps the result within -1 to 1.
        ASSERT_NEAR(octave.tick(), 0.5 * (std::sin(n * w) + std::sin(2.0 * n * w)), 1e-9);
        const double s = std::sin(n * w);
        // The negative half is turned up at half height: s = -1 gives 0.5, so the output never
        // goes below 0.
        ASSERT_NEAR(folded.tick(), s >= 0.0 ? s : -0.5 * s, 1e-9);
    }
}

TEST(CLfo, RandomGeneratorGivesTheSeededSequence)
{
    CLfo lfo;
    // The seed is fixed, so each fresh LFO draws the same numbers. The random shape tests below
    // expect 0.244375 and -0.776 as the first two draws and break if the seed or multiplier
    // changes.
    EXPECT_EQ(lfo.generator->state, 0xCAC6701Fu);
    EXPECT_EQ(lfo.generator->multiplier, 0x2E687B5Bu);
    const double expected[] = {0.244375, -0.776, 0.5194375, 0.702875, 0.105};
    for (double e : expected)
        EXPECT_DOUBLE_EQ(lfo.drawRandom(), e);
}

TEST(CLfo, SampleHoldHoldsZeroUntilTheFirstDrawThenSteps)
{
    CLfo lfo;
    // 4 draws per cycle at 100 Hz over 44100 Hz: a new value every 110.25 ticks.
    configure(lfo, DSP::FX::SampleHold, 100.0, 44100.0);
    std::vector<float> out = run(lfo, 600);
    for (int i = 0; i < 109; ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
    // The first draw is due after 110.25 ticks and so lands on tick 111, index 110; the second,
    // after 220.5, lands on index 220.
    EXPECT_FLOAT_EQ(out[110], 0.244375f);
    EXPECT_FLOAT_EQ(out[200], 0.244375f);
    EXPECT_FLOAT_EQ(out[230], -0.776f);
    int changes = 0;
    for (size_t i = 1; i < out.size(); ++i)
        changes += out[i] != out[i - 1];
    // 600 / 110.25 is 5.4, so five draws fit, and the step from the initial 0 to the first one
    // counts as a change.
    EXPECT_EQ(changes, 5);  // a draw about every 110.25 ticks
}

TEST(CLfo, SmoothRandomGlidesBetweenTheDrawnValues)
{
    CLfo lfo;
    configure(lfo, DSP::FX::SmoothRandom, 100.0, 44100.0);
    std::vector<float> out = run(lfo, 4410);
    // Each interval is a straight line across 110 ticks, so no step exceeds 2/110.
    EXPECT_LT(testsupport::largestJump(out), 2.0f / 100.0f);
    for (float v : out)
        ASSERT_LE(std::fabs(v), 1.0f);
    // Just after the second draw the line starts at the first value and heads for the second.
    EXPECT_NEAR(out[221], 0.244375f, 0.02f);
    // The third draw is due after 330.75 ticks; by then the line has arrived at the second value.
    // The glide thus trails SampleHold by one interval.
    EXPECT_NEAR(out[330], -0.776f, 0.02f);
}

TEST(CLfo, PhaseHasNoEffectOnTheRandomShapes)
{
    CLfo a;
    configure(a, DSP::FX::SampleHold, 300.0, 44100.0);
    CLfo b;
    configure(b, DSP::FX::SampleHold, 300.0, 44100.0);
    b.setPhase(0.4);
    // Exact equality is a fair demand because both instances start from the same seed.
    EXPECT_EQ(run(a, 1000), run(b, 1000));
}

struct SyncCase {
    const char* name;
    uint32_t division;
    double tempo;
    double hz;
};

TEST(CLfo, SyncDivisionsGiveTheirRates)
{
    // Divisions 1 to 8 are the plain ones, with 8 added for the x1.5 rates and 16 for the x2/3
    // rates: 1/4 is 6, 14 and 22. The factor scales the rate, not the length, so 1/4 x1.5 at 120
    // gives 2 x 1.5 = 3 Hz. Numbers above 24 give 1 Hz at any tempo.
    const SyncCase cases[] = {
        {"4/1", 1, 120.0, 0.125},        {"3/1", 2, 120.0, 2.0 / 12.0},   {"2/1", 3, 120.0, 0.25},
        {"1/1", 4, 120.0, 0.5},          {"1/2", 5, 120.0, 1.0},          {"1/4", 6, 120.0, 2.0},
        {"1/8", 7, 120.0, 4.0},          {"1/16", 8, 120.0, 8.0},         {"1/4 x1.5", 14, 120.0, 3.0},
        {"3/1 x1.5", 10, 120.0, 0.25},   {"1/4 x2/3", 22, 120.0, 4.0 / 3.0},
        {"1/16 x2/3", 24, 90.0, 1.5 * 4.0 * 2.0 / 3.0}, {"beyond", 25, 120.0, 1.0},
        {"beyond, other tempo", 200, 60.0, 1.0},
    };
    for (const SyncCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(CLfo::syncDivisionToHz(c.division, c.tempo), c.hz, 1e-12);
        CLfo lfo;
        // The tempo is set while still in free mode and must be remembered for the switch to sync.
        lfo.setTempo(c.tempo);
        lfo.setSyncMode(c.division);
        EXPECT_NEAR(lfo.rate, c.hz, 1e-12);
    }
}

TEST(CLfo, SyncedSineRunsAtTheTempoRate)
{
    CLfo lfo;
    configure(lfo, DSP::FX::Sine, 10.0, 4410.0);
    lfo.setTempo(120.0);
    lfo.setSyncMode(6);  // one cycle per beat: 2 Hz
    std::vector<float> out = run(lfo, 4410 * 2);
    // Interpolated crossings of a pure sine: exact to far better than 0.01 Hz.
    EXPECT_NEAR(testsupport::zeroCrossingFrequency(out, 4410.0), 2.0, 0.01);

    // Division 0 returns to the free rate setting, keeping the last rate.
    lfo.setSyncMode(0);
    EXPECT_DOUBLE_EQ(lfo.rate, 2.0);
}

TEST(CLfo, TempoChangeInSyncModeKeepsTheWaveRunning)
{
    CLfo lfo;
    configure(lfo, DSP::FX::Sine, 10.0, 44100.0);
    lfo.setSyncMode(8);
    std::vector<float> out = run(lfo, 1000);
    lfo.setTempo(60.0);
    EXPECT_DOUBLE_EQ(lfo.rate, 4.0);
    std::vector<float> after = run(lfo, 1000);
    // No restart: the first value after the change continues from the last one.
    EXPECT_LT(std::fabs(after.front() - out.back()), 2.0 * kPi * 8.0 / 44100.0 + 1e-6);
}

TEST(CLfo, TempoAndSyncedResetDoNothingInFreeMode)
{
    CLfo a;
    configure(a, DSP::FX::Triangle, 37.0, 44100.0);
    CLfo b;
    configure(b, DSP::FX::Triangle, 37.0, 44100.0);
    // 333 ticks at 37 Hz is 0.28 of a cycle, so a restart of only one LFO would show in the
    // comparison.
    run(a, 333);
    run(b, 333);
    b.setTempo(177.0);
    b.resetIfSynced();
    EXPECT_EQ(b.rate, 37.0);
    EXPECT_EQ(run(a, 500), run(b, 500));

    // In sync mode resetIfSynced restarts.
    b.setSyncMode(6);
    run(b, 100);
    b.resetIfSynced();
    EXPECT_NEAR(b.tick(), 4.0 * b.rate / 44100.0, 1e-15);
}

TEST(CLfo, SampleRateChangeRestartsEvenAtTheSameRate)
{
    CLfo lfo;
    configure(lfo, DSP::FX::SawDown, 100.0, 44100.0);
    run(lfo, 123);
    // Unlike setShape, this does not skip an unchanged value; passing the same rate again costs
    // the running phase.
    lfo.setSampleRate(44100.0);
    EXPECT_DOUBLE_EQ(lfo.tick(), 1.0 - 2.0 * 100.0 / 44100.0);
}

TEST(CLfo, PhaseChangeIsStagedUntilTheNextTick)
{
    CLfo lfo;
    configure(lfo, DSP::FX::Sine, 6.0, 44100.0);
    run(lfo, 10);
    const double xBefore = lfo.x;
    lfo.setPhase(0.5);
    EXPECT_EQ(lfo.x, xBefore);
    EXPECT_TRUE(lfo.pending);
    // Half a cycle ahead of where it stood: the sign flips.
    const double w = 2.0 * kPi * 6.0 / 44100.0;
    // Ten ticks have passed, so this is the eleventh, shifted by half a cycle.
    EXPECT_NEAR(lfo.tick(), std::sin(11.0 * w + kPi), 1e-9);
    EXPECT_FALSE(lfo.pending);
}

TEST(CLfo, SawDownPhaseIsAnAbsoluteStart)
{
    CLfo lfo;
    configure(lfo, DSP::FX::SawDown, 100.0, 44100.0);
    lfo.setPhase(1.25);  // reduced into the cycle: 0.25
    EXPECT_NEAR(lfo.tick(), 1.0 - 2.0 * (0.25 + 100.0 / 44100.0), 1e-12);
}

TEST(CLfo, InitRestoresTheFreshState)
{
    CLfo lfo;
    // At 5000 Hz a draw comes every 2.205 ticks, so the 100 ticks use up some 45 draws. Only a
    // reseed in init can bring 0.244375 back as the next one.
    configure(lfo, DSP::FX::SampleHold, 5000.0, 44100.0);
    run(lfo, 100);
    lfo.init();
    EXPECT_EQ(lfo.shape, -1);
    EXPECT_EQ(lfo.rate, 10.0);
    EXPECT_EQ(lfo.tick(), 0.0);
    EXPECT_DOUBLE_EQ(lfo.drawRandom(), 0.244375);
}
