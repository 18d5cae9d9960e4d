#include "source/engine/trancegate/CTranceGateEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "source/engine/trancegate/TranceGateTables.h"
#include "support/TestSupport.h"
#include "trancegate/TranceGateTestSupport.h"

using tgtest::GateTrace;
using tgtest::kBar;
using tgtest::setStep;
using tgtest::startGate;
using tgtest::traceGate;

namespace {

// A pattern that moves: levels, off steps and a tie.
void varyPattern(CTranceGateEngine& gate)
{
    for (int32_t i = 0; i < 32; ++i)
        setStep(gate, i, i % 4 != 3, 0.25f + 0.15f * float(i % 5), i % 7 == 5 ? 1 : 0, 0.7f);
    for (int32_t i = 0; i < 32; ++i) {
        TranceGateStep right;
        right.on = i % 3 != 1;
        right.level = 1.0f - 0.2f * float(i % 4);
        storeTranceGateStep(gate.stepsRight[i], right);
    }
}

}  // namespace

// Step, delay and fade lengths at 120 BPM and 44,100 Hz (a bar is 88,200 samples), with the
// option names the parameters and the settings blob use.
TEST(CTranceGateEngineTiming, TablesGiveTheLengthsOfTheirOptionsInBars)
{
    struct SpeedRow {
        int32_t index;
        const char* name;
        double samples;
    };
    const SpeedRow speeds[] = {{0, "1/128", 689.0625}, {2, "1/32", 2756.25},  {3, "1/16", 5512.5},
                               {7, "1/1", 88200.0},    {8, "1/128T", 459.375}, {11, "1/16T", 3675.0},
                               {15, "1/1T", 58800.0},  {16, "1/128D", 1033.59375}, {20, "1/8D", 16537.5},
                               {23, "1/1D", 132300.0}};
    for (const SpeedRow& row : speeds) {
        SCOPED_TRACE(row.name);
        CTranceGateEngine gate;
        gate.setSpeedIndex(row.index);
        EXPECT_STREQ(kTGSpeedTable[row.index].name, row.name);
        EXPECT_NEAR(gate.getStepDuration(), row.samples, 1e-9);
        EXPECT_NEAR(gate.phaseIncrement * row.samples, 1.0, 1e-12);
        EXPECT_NEAR(gate.attackFraction * row.samples, 88.2, 1e-9);
        EXPECT_NEAR(gate.releaseFraction * row.samples, 220.5, 1e-9);
    }

    struct LengthRow {
        int32_t index;
        const char* name;
        int32_t delay;
    };
    const LengthRow delays[] = {{0, "Off", 0},      {1, "1/16", 5512},   {3, "1/4", 22050},
                                {5, "1/1", 88200},  {8, "4/1", 352800}};
    for (const LengthRow& row : delays) {
        CTranceGateEngine gate;
        gate.delayIndex = row.index;
        gate.updateTiming();
        EXPECT_STREQ(kTGDelayTable[row.index].name, row.name);
        EXPECT_EQ(gate.delayLength, row.delay) << row.name;
    }

    struct FadeRow {
        int32_t index;
        const char* name;
        int32_t in;
        int32_t out;
    };
    const FadeRow fades[] = {{0, "Off", 0, 0},          {1, "IN 1/16", 5512, 0}, {5, "IN 1/1", 88200, 0},
                             {8, "IN 4/1", 352800, 0},  {9, "OUT 1/16", 0, 5512}, {13, "OUT 1/1", 0, 88200},
                             {16, "OUT 4/1", 0, 352800}};
    for (const FadeRow& row : fades) {
        CTranceGateEngine gate;
        gate.fadeIndex = row.index;
        gate.updateTiming();
        EXPECT_STREQ(kTGFadeTable[row.index].name, row.name);
        EXPECT_EQ(gate.fadeInLength, row.in) << row.name;
        EXPECT_EQ(gate.fadeOutLength, row.out) << row.name;
    }

    // Other rates scale the samples per step and the contour's coefficient, which stops at 1.
    CTranceGateEngine gate;
    gate.setSpeedIndex(5);
    gate.setSampleRate(48000.0f);
    EXPECT_NEAR(gate.getStepDuration(), 24000.0, 1e-9);
    EXPECT_NEAR(gate.contourCoefficient, 0.0005f * 44100.0f / 48000.0f, 1e-9);
    gate.setContour(1.0f);
    EXPECT_FLOAT_EQ(gate.contourCoefficient, 44100.0f / 48000.0f);
    gate.setSampleRate(22050.0f);
    EXPECT_EQ(gate.contourCoefficient, 1.0f);
    EXPECT_NEAR(gate.getStepDuration(), 11025.0, 1e-9);
}

// A tempo that is not positive and finite keeps the bar of the last good one.
TEST(CTranceGateEngineTiming, UnusableTemposKeepTheBarLength)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const float bad : {0.0f, -120.0f, nan, inf, -inf}) {
        SCOPED_TRACE("tempo " + std::to_string(bad));
        CTranceGateEngine gate;
        gate.tempo = 140.0f;
        gate.delayIndex = 3;
        gate.updateTiming();
        const double length = gate.getStepDuration();
        gate.tempo = bad;
        gate.updateTiming();
        EXPECT_EQ(gate.getStepDuration(), length);
        EXPECT_EQ(gate.tempo, 140.0f);
        EXPECT_EQ(gate.delayLength, 18900);
        startGate(gate);
        const GateTrace t = traceGate(gate, 2000);
        EXPECT_TRUE(testsupport::allFinite(t.left));
    }
}

// Delay "1/4" holds the gate open for 22,050 samples after the restart, then step 0 begins.
TEST(CTranceGateEngineTiming, StartDelayHoldsUnityThenStartsAtStepZero)
{
    CTranceGateEngine gate;
    varyPattern(gate);
    startGate(gate, tgtest::kSpeed16th);
    gate.delayIndex = 3;
    gate.updateTiming();
    const GateTrace t = traceGate(gate, 22050 + 3000);
    for (int32_t i = 0; i < 22050; ++i)
        ASSERT_EQ(t.left[size_t(i)], 1.0f) << i;
    EXPECT_LT(t.left[22050], 0.5f);

    bool active = true;
    int32_t step = -1;
    float phase = -1.0f;
    CTranceGateEngine again;
    startGate(again, tgtest::kSpeed16th);
    again.delayIndex = 3;
    again.updateTiming();
    traceGate(again, 22050);
    again.getPlayState(active, step, phase);
    EXPECT_FALSE(active);
    EXPECT_EQ(step, 0);
    EXPECT_EQ(phase, 0.0f);
    traceGate(again, 1000);
    again.getPlayState(active, step, phase);
    EXPECT_TRUE(active);
    EXPECT_NEAR(phase, 1000.0 / 5512.5, 1e-6);
}

// "OUT 1/1" fades the gating out over 88,200 gating samples, then the output stays 1.0 until
// the next restart; "IN 1/1" fades it in over the same. Fades count gating samples only.
TEST(CTranceGateEngineTiming, FadesScaleTheGatingOverTheirLength)
{
    struct Row {
        int32_t fade;
        int32_t delay;
    };
    for (const Row row : {Row{13, 0}, Row{5, 0}, Row{5, 2}}) {
        SCOPED_TRACE(std::string(kTGFadeTable[row.fade].name) + " delay " + kTGDelayTable[row.delay].name);
        const int32_t delay = int32_t(kTGDelayTable[row.delay].bars * kBar);
        const int32_t frames = delay + 88200 + 6000;
        CTranceGateEngine reference;
        varyPattern(reference);
        startGate(reference, tgtest::kSpeed16th);
        reference.delayIndex = row.delay;
        reference.updateTiming();
        CTranceGateEngine faded = reference;
        faded.fadeIndex = row.fade;
        faded.updateTiming();
        const GateTrace r = traceGate(reference, frames);
        const GateTrace f = traceGate(faded, frames);

        const bool out = kTGFadeTable[row.fade].bars < 0;
        for (int32_t j = 88; j < frames - delay; ++j) {
            const size_t i = size_t(delay + j);
            const float k = j < 88200 ? float(88200 - j - 1) / 88200.0f : 0.0f;
            const float depth = out ? k : 1.0f - k;
            ASSERT_NEAR(f.left[i], 1.0f + (r.left[i] - 1.0f) * depth, 1e-6) << "gating sample " << j;
        }
        if (out) {
            for (size_t i = size_t(delay + 88200); i < size_t(frames); ++i)
                ASSERT_EQ(f.left[i], 1.0f);
            // The next restart arms the fade again.
            faded.restartAtStep(0, false);
            const GateTrace again = traceGate(faded, 3000);
            EXPECT_LT(*std::min_element(again.left.begin(), again.left.end()), 0.5f);
        } else {
            EXPECT_NEAR(f.left[size_t(delay + 200)], 1.0f, 0.01f);
        }
    }
}

// A pending speed is taken at the next step change, keeping the samples already played in the
// step; until then the old speed plays on.
TEST(CTranceGateEngineTiming, PendingSpeedIsTakenAtTheNextStepChange)
{
    CTranceGateEngine gate;
    startGate(gate, tgtest::kSpeed16th);
    const GateTrace before = traceGate(gate, 8000);  // into step 1
    ASSERT_EQ(before.step.back(), 1);
    gate.pendingSpeedIndex = tgtest::kSpeed8th;
    const GateTrace t = traceGate(gate, 20000);
    const int32_t change = t.firstOf(2);
    EXPECT_NEAR(change, 11025 - 8000, 1);
    EXPECT_EQ(gate.pendingSpeedIndex, -1);
    EXPECT_EQ(gate.speedIndex, tgtest::kSpeed8th);
    // The step change carries the part of a sample past the old boundary into the new step.
    const double carried = (t.phase[size_t(change) - 1] + 1.0 / 5512.5 - 1.0) * 5512.5;
    ASSERT_GE(carried, 0.0);
    ASSERT_LT(carried, 1.0);
    EXPECT_NEAR(t.phase[size_t(change)] * 11025.0, carried, 1e-6);
    EXPECT_NEAR(t.phase[size_t(change) + 100] * 11025.0, carried + 100.0, 1e-6);
    EXPECT_NEAR(t.endOf(2, change) - change, 11025.0, 1.0);

    // A restart that comes first takes it instead.
    CTranceGateEngine restarting;
    startGate(restarting, tgtest::kSpeed16th);
    traceGate(restarting, 100);
    restarting.pendingSpeedIndex = 5;
    restarting.restartAtStep(3, false);
    traceGate(restarting, 10);
    EXPECT_EQ(restarting.speedIndex, 5);
    EXPECT_NEAR(restarting.getStepDuration(), 22050.0, 1e-9);
}

// Switching on restarts at step 0 on the second sample of the next render; samples while a
// restart is pending or the engine is stopped keep what the buffer held. Switching off leaves an
// already scheduled restart in place.
TEST(CTranceGateEngineTiming, SwitchingOnRestartsOnTheSecondSampleOfTheNextRender)
{
    CTranceGateEngine gate;
    varyPattern(gate);
    gate.setContour(1.0f);
    gate.setEnabled(true);
    float buffer[2][64];
    std::fill(&buffer[0][0], &buffer[0][0] + 128, -7.0f);
    float* out[2] = {buffer[0], buffer[1]};
    gate.render(out, 64);
    EXPECT_TRUE(gate.restarted);
    EXPECT_EQ(buffer[0][0], -7.0f);
    EXPECT_EQ(buffer[1][0], -7.0f);
    EXPECT_NEAR(buffer[0][1], gate.stepsLeft[0].level * 87.0f / 88.0f, 1e-6);
    bool active = false;
    int32_t step = -1;
    float phase = -1.0f;
    gate.getPlayState(active, step, phase);
    EXPECT_TRUE(active);
    EXPECT_EQ(step, 0);
    EXPECT_NEAR(phase, 63.0 / gate.getStepDuration(), 1e-7);

    // A restart 10 samples into a running block leaves those samples alone.
    std::fill(&buffer[0][0], &buffer[0][0] + 128, -7.0f);
    gate.restartAtStep(10, false);
    gate.render(out, 64);
    for (int32_t i = 0; i < 10; ++i)
        ASSERT_EQ(buffer[0][i], -7.0f) << i;
    EXPECT_NE(buffer[0][10], -7.0f);
    gate.render(out, 64);
    EXPECT_FALSE(gate.restarted);

    // Off: nothing is written; a disabled engine's restart request only cancels.
    gate.setEnabled(false);
    std::fill(&buffer[0][0], &buffer[0][0] + 128, -7.0f);
    gate.restartAtStep(0, false);
    gate.render(out, 64);
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_EQ(buffer[0][i], -7.0f) << i;

    CTranceGateEngine flicker;
    flicker.setEnabled(true);
    flicker.setEnabled(false);
    flicker.render(out, 64);
    EXPECT_TRUE(flicker.running);
    EXPECT_TRUE(flicker.restarted);
}

// A legato restart cross-fades over 200 samples from the last gains to the restarted curve.
TEST(CTranceGateEngineTiming, LegatoRestartCrossFadesFromTheLastGains)
{
    CTranceGateEngine legato;
    varyPattern(legato);
    startGate(legato, tgtest::kSpeed16th);
    legato.channelMode = 1;
    traceGate(legato, 7000);
    CTranceGateEngine plain = legato;
    const float fromLeft = legato.lastGainLeft;
    const float fromRight = legato.lastGainRight;
    ASSERT_GT(std::fabs(fromLeft - legato.stepsLeft[0].level), 0.1f);

    legato.restartAtStep(5, true);
    plain.restartAtStep(5, false);
    const GateTrace l = traceGate(legato, 600);
    const GateTrace p = traceGate(plain, 600);
    for (int32_t j = 0; j < 200; ++j) {
        const size_t i = size_t(5 + j);
        const float t = float(200 - j) / 200.0f;
        ASSERT_NEAR(l.left[i], p.left[i] + (fromLeft - p.left[i]) * t, 1e-6) << j;
        ASSERT_NEAR(l.right[i], p.right[i] + (fromRight - p.right[i]) * t, 1e-6) << j;
    }
    EXPECT_NEAR(l.left[5], fromLeft, 1e-7);
    for (size_t i = 205; i < 600; ++i)
        ASSERT_EQ(l.left[i], p.left[i]) << i;
}

// Positioning by S samples lands where an uninterrupted run is after S samples, and from the
// next step change on both curves agree.
TEST(CTranceGateEngineTiming, PositioningMatchesAnUninterruptedRun)
{
    struct Row {
        int64_t samples;
        int32_t speed;
        int32_t mode;
    };
    const Row rows[] = {{0, 3, 0},     {1000, 3, 1},  {12345, 3, 0}, {40000, 2, 1},
                        {123456, 3, 1}, {99999, 4, 0}, {7777, 11, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE("S " + std::to_string(row.samples) + " speed " + std::to_string(row.speed));
        auto prepare = [&](CTranceGateEngine& gate) {
            varyPattern(gate);
            gate.tempo = 123.0f;  // steps of no whole number of samples
            gate.channelMode = row.mode;
            gate.setShuffle(0.6f);
            startGate(gate, row.speed);
            gate.setGate(0.9f);
        };
        CTranceGateEngine run;
        prepare(run);
        traceGate(run, int32_t(row.samples));
        CTranceGateEngine placed;
        prepare(placed);
        placed.positionAtSamples(row.samples);
        EXPECT_EQ(placed.currentStep, run.currentStep);
        EXPECT_NEAR(placed.phase, run.phase, 1e-9);
        EXPECT_TRUE(placed.running);
        EXPECT_EQ(placed.restartCountdown, -1);

        const int32_t frames = int32_t(3 * run.getStepDuration()) + 200;
        const GateTrace a = traceGate(run, frames);
        const GateTrace b = traceGate(placed, frames);
        int32_t from = 88;
        while (b.step[size_t(from)] == b.step[size_t(from - 1)])
            ++from;
        for (size_t i = size_t(from); i < size_t(frames); ++i) {
            ASSERT_NEAR(b.left[i], a.left[i], 1e-6) << i;
            ASSERT_NEAR(b.right[i], a.right[i], 1e-6) << i;
        }
    }

    // Samples before the note start the pattern from its beginning.
    CTranceGateEngine early;
    early.positionAtSamples(-30000);
    EXPECT_EQ(early.currentStep, 0);
    EXPECT_EQ(early.phase, 0.0);
}

// After a restart at "1/16" the step before the first late step releases to 0, like every
// later one, instead of ending at the next level and dropping on the late step's silence.
TEST(CTranceGateEngineTiming, FirstLateStepAfterARestartHasNoJump)
{
    CTranceGateEngine gate;
    startGate(gate, tgtest::kSpeed16th);
    gate.setShuffle(1.0f);
    const GateTrace t = traceGate(gate, 4 * 5513);
    EXPECT_LT(testsupport::largestJump(t.left), 0.03f);
    EXPECT_LT(t.left[size_t(t.firstOf(1) - 1)], 1e-3f);
}

// The editor preview's operations, n = 0, and the step tables.
TEST(CTranceGateEngineTiming, PreviewOperationsAndStepTables)
{
    CTranceGateEngine gate;
    EXPECT_EQ(gate.channelMode, 1);  // construction resets playback as the preview does
    EXPECT_FALSE(gate.running);

    varyPattern(gate);
    startGate(gate, tgtest::kSpeed16th);
    traceGate(gate, 9000);
    float buffer[2][4] = {{-7, -7, -7, -7}, {-7, -7, -7, -7}};
    float* out[2] = {buffer[0], buffer[1]};
    const int32_t step = gate.currentStep;
    const double phase = gate.phase;
    gate.render(out, 0);
    EXPECT_EQ(buffer[0][0], -7.0f);
    EXPECT_EQ(buffer[1][0], -7.0f);
    EXPECT_EQ(gate.currentStep, step);
    EXPECT_EQ(gate.phase, phase);

    gate.resetPlayback();
    EXPECT_FALSE(gate.running);
    EXPECT_EQ(gate.currentStep, 0);
    EXPECT_EQ(gate.phase, 0.0);
    EXPECT_EQ(gate.restartCountdown, -1);
    EXPECT_EQ(gate.smoothedGainLeft, gate.lastGainLeft);
    EXPECT_EQ(gate.levelOutLeft, gate.lastGainLeft);

    gate.disableRestartRamp();
    gate.restartAtStep(0, false);
    const GateTrace t = traceGate(gate, 4);
    EXPECT_EQ(t.left[0], 0.0f);  // the attack from silence, no ramp over it

    // Mono keeps the right table equal to the left one; stereo leaves it alone.
    gate.channelMode = 1;
    syncTranceGatePattern(gate);
    EXPECT_NE(gate.stepsRight[1].on, gate.stepsLeft[1].on);
    gate.channelMode = 0;
    syncTranceGatePattern(gate);
    for (int32_t i = 0; i < kTGMaxSteps; ++i) {
        EXPECT_EQ(gate.stepsRight[i].on, gate.stepsLeft[i].on);
        EXPECT_EQ(gate.stepsRight[i].level, gate.stepsLeft[i].level);
        EXPECT_EQ(gate.stepsRight[i].tie, gate.stepsLeft[i].tie);
    }

    gate.resetStepTable();
    TranceGateStep fresh[2 * kTGMaxSteps];
    std::memset(static_cast<void*>(fresh), 0, sizeof fresh);
    for (TranceGateStep& s : fresh) {
        s.on = true;
        s.level = s.auxValue = s.tieLevel = 1.0f;
    }
    EXPECT_EQ(std::memcmp(static_cast<const void*>(gate.stepsLeft), static_cast<const void*>(fresh), sizeof fresh),
              0);

    for (int32_t s = 0; s < 8; ++s) {
        EXPECT_EQ(tgIsSwingStep(s, 2), s % 4 == 2);
        EXPECT_EQ(tgIsSwingStep(s, 3), s % 2 == 1);
        EXPECT_FALSE(tgIsSwingStep(s, 4));
    }
}

// The editor draws its cursor inside the current step: a phase just short of the step's end must
// not read as the end itself once it is narrowed to single precision.
TEST(CTranceGateEnginePlayState, APhaseJustBelowOneStaysInsideTheStep)
{
    CTranceGateEngine gate;
    gate.setEnabled(true);
    gate.phase = 1.0 - 1e-12;
    bool active = false;
    int32_t step = -1;
    float phase = -1.0f;
    gate.getPlayState(active, step, phase);
    EXPECT_LT(phase, 1.0f);
    EXPECT_GT(phase, 0.999f);
}
