/*
 * Drives a phaser and watches the LFO pair inside it. Properties choose sync, division, free rate,
 * phase and spread, while the song position and tempo arrive with a process call, so a synced rate
 * is read only after a block has run. The countdown holds the frames left until the LFOs restart,
 * and a negative one means that no restart is due. Tests use either the fixture's own block call
 * or the harness with its stored transport.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EffectHarness.h"
#include "libFX/CLfo.h"
#include "source/fx/effects/CFXPhaser.h"
#include "source/fx/effects/SyncedLfoPair.h"

namespace {

using fxtest::EffectRef;

class SyncedLfoPairTest : public fxtest::ContentLocationTest {
protected:
    EffectRef<CFXPhaser> make() { return harness.make<CFXPhaser>(3); }
    static void set(CInsertFX* effect, int32_t id, float value) { effect->getProperty(id)->setValue(value); }

    // One process call of `frames` silent frames at that song position and tempo.
    void block(CInsertFX* effect, double position, float tempo, int32_t frames = 64)
    {
        // The buffers hold 64 samples per channel, so frames must not exceed 64.
        float in[2][64] = {};
        float out[2][64] = {};
        float* inputs[2] = {in[0], in[1]};
        float* outputs[2] = {out[0], out[1]};
        FXTransport transport{position, 0.0, tempo, 1};
        effect->process(inputs, outputs, &transport, frames);
    }

    fxtest::EffectHarness harness;
};

TEST_F(SyncedLfoPairTest, DivisionsGiveRatesAndRestartPeriodsAt120Bpm)
{
    EffectRef<CFXPhaser> phaser = make();
    set(phaser.get(), CFXPhaser::kSync, 1.0f);
    // At 120 BPM a beat is 22050 samples. Division 0 is a quarter of that, 5512.5, cut to 5512.
    // Rows 12 and 24 have cycles of 33075 and 58800 samples, yet restart every 88200, the length
    // of a plain bar, so the restart period is not simply the LFO cycle.
    struct Case {
        int32_t division;
        float hz;
        int32_t period;
    } const cases[] = {{0, 8.0f, 5512}, {4, 0.5f, 88200}, {12, 1.3333334f, 88200}, {24, 0.75f, 88200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.division);
        set(phaser.get(), CFXPhaser::kSyncedSpeed, float(c.division));
        // One frame is enough to bring in the tempo, and it takes just one off the countdown.
        block(phaser.get(), 0.0, 120.0f, 1);
        EXPECT_NEAR(phaser->lfoPair().getRate(), c.hz, 1e-4f);
        EXPECT_NEAR(phaser->lfoPair().firstLfo().rate, c.hz, 1e-4);
        EXPECT_NEAR(phaser->lfoPair().secondLfo()->rate, c.hz, 1e-4);
        EXPECT_NEAR(phaser->channel(1).rate, c.hz, 1e-4f);
        EXPECT_EQ(SyncedLfoPair::restartPeriod(120.0f, c.division, 44100.0f), c.period);
        // Song position 0 lies on a multiple: the first restart is a full period away.
        EXPECT_EQ(phaser->lfoPair().getCountdown(), c.period - 1);
    }
    // Off again: the free rate returns.
    set(phaser.get(), CFXPhaser::kSpeed, 3.0f);
    set(phaser.get(), CFXPhaser::kSync, 0.0f);
    EXPECT_FLOAT_EQ(phaser->lfoPair().getRate(), 3.0f);
    block(phaser.get(), 0.0, 120.0f, 1);
    EXPECT_LT(phaser->lfoPair().getCountdown(), 0);
}

TEST_F(SyncedLfoPairTest, RestartsLockToTheSongPosition)
{
    EffectRef<CFXPhaser> phaser = make();
    set(phaser.get(), CFXPhaser::kSync, 1.0f);
    set(phaser.get(), CFXPhaser::kSyncedSpeed, 4.0f);
    block(phaser.get(), 100000.0, 120.0f, 64);
    // The period is 88200, so the next multiple after 100000 is 176400, which is 76400 frames
    // away; the block then uses up 64 of them.
    EXPECT_EQ(phaser->lfoPair().getCountdown(), 76400 - 64);
    block(phaser.get(), 176400.0, 120.0f, 64);
    EXPECT_EQ(phaser->lfoPair().getCountdown(), 88200 - 64);

    // A restart due after frame 10 of a 64-frame call: the LFO then runs as a fresh one for the
    // remaining 54 frames.
    block(phaser.get(), 176400.0 - 10.0, 120.0f, 64);
    // The reference gets what division 4 at 120 BPM should give the phaser's first LFO: 0.5 Hz
    // from phase 0.
    DSP::FX::CLfo reference;
    reference.setShape(DSP::FX::Triangle);
    reference.setRate(0.5);
    reference.setPhase(0.0);
    reference.reset();
    for (int32_t i = 0; i < 54; ++i)
        reference.tick();
    DSP::FX::CLfo& lfo = phaser->lfoPair().firstLfo();
    // Several further ticks are compared, so a difference in slope or rate shows as well as one in
    // the current value.
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_NEAR(lfo.tick(), reference.tick(), 1e-9) << i;
}

TEST_F(SyncedLfoPairTest, PhaseAndSpreadPlaceTheTwoLfos)
{
    EffectRef<CFXPhaser> phaser = make();
    // Phase is degrees / 360 brought into the positive range, and the second LFO is ahead by half
    // the spread: 90 degrees gives 0.25, and spread 1 adds 0.5. In the last row 0.5 + 0.5 stays
    // 1.0 and is not wrapped to 0.
    struct Case {
        float degrees, spread;
        double first, second;
    } const cases[] = {{90.0f, 1.0f, 0.25, 0.75}, {-90.0f, 0.0f, 0.75, 0.75}, {180.0f, 1.0f, 0.5, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        set(phaser.get(), CFXPhaser::kSpread, c.spread);
        set(phaser.get(), CFXPhaser::kPhase, c.degrees);
        EXPECT_NEAR(phaser->lfoPair().firstLfo().phase, c.first, 1e-6);
        EXPECT_NEAR(phaser->lfoPair().secondLfo()->phase, c.second, 1e-6);
    }
}

TEST_F(SyncedLfoPairTest, NearZeroPhaseOrSpreadRestartsAndResetsTheOwner)
{
    EffectRef<CFXPhaser> phaser = make();
    set(phaser.get(), CFXPhaser::kSpread, 0.5f);
    // Leaves non-zero filter state behind and confirms it; without that, the checks for zero below
    // would pass even if nothing had been reset.
    const auto filled = [&] {
        harness.run(phaser.get(), std::vector<float>(256, 0.5f));
        return phaser->channel(0).states[0] != 0.0f && phaser->channel(1).coefficient != 0.0f;
    };
    ASSERT_TRUE(filled());
    set(phaser.get(), CFXPhaser::kPhase, 45.0f);
    EXPECT_NE(phaser->channel(0).states[0], 0.0f);  // a real phase change keeps the chains

    set(phaser.get(), CFXPhaser::kPhase, 0.5f);
    // Half a degree is not zero but counts as near zero, unlike the 45 degrees above.
    EXPECT_EQ(phaser->channel(0).states[0], 0.0f);
    EXPECT_EQ(phaser->channel(1).coefficient, 0.0f);

    // The reset has just emptied the chains, so they are filled again before the spread is tried.
    ASSERT_TRUE(filled());
    set(phaser.get(), CFXPhaser::kSpread, 0.005f);
    EXPECT_EQ(phaser->channel(0).states[0], 0.0f);
    EXPECT_EQ(phaser->channel(1).lastOutput, 0.0f);
}

TEST_F(SyncedLfoPairTest, DivisionTextsShowTheLabelOfTheValue)
{
    EffectRef<CFXPhaser> phaser = make();
    Ostra::ParameterProperty* division = phaser->getProperty(CFXPhaser::kSyncedSpeed);
    // 3.7 shows entry 3, so values are not rounded to the nearest entry, yet 21.99 below shows
    // entry 22: a value just short of a whole number counts as that number.
    EXPECT_EQ(fxtest::textOf(division, 3.7f), "1/2");
    EXPECT_EQ(fxtest::textOf(division, 29.0f), "32/1T");
    EXPECT_EQ(fxtest::textOf(division, 10.0f), "1/16D");
    EXPECT_EQ(fxtest::textOf(division, 21.99f), "1/4T");
    // Indices outside the table take its nearest end.
    EXPECT_STREQ(SyncedLfoPair::divisionLabel(99), "32/1T");
    EXPECT_STREQ(SyncedLfoPair::divisionLabel(-3), "1/16");
}

TEST_F(SyncedLfoPairTest, WithoutAUsableTempoTheSweepKeepsItsRateAndNeverRestarts)
{
    EffectRef<CFXPhaser> phaser = make();
    set(phaser.get(), CFXPhaser::kSync, 1.0f);
    set(phaser.get(), CFXPhaser::kSyncedSpeed, 4.0f);
    // Sets a known synced rate first, so that a rate kept later can be told from a default.
    block(phaser.get(), 0.0, 120.0f);
    ASSERT_FLOAT_EQ(phaser->lfoPair().getRate(), 0.5f);

    for (float tempo : {0.0f, NAN}) {
        SCOPED_TRACE(tempo);
        harness.transport.tempo = tempo;
        harness.run(phaser.get(), std::vector<float>(64, 0.0f));
        // A new division at that tempo has no rate either.
        set(phaser.get(), CFXPhaser::kSyncedSpeed, 0.0f);
        const fxtest::HarnessRender out = harness.run(phaser.get(), testsupport::sine(440.0, 44100.0, 4096));
        EXPECT_FLOAT_EQ(phaser->lfoPair().getRate(), 0.5f);
        // This is -1 less one block of 64. A countdown that ran on through all the frames rendered
        // here would be far lower, so it is put back to -1 as blocks arrive.
        EXPECT_EQ(phaser->lfoPair().getCountdown(), -1 - 64);
        bool finite = true;
        for (float x : out.left)
            finite = finite && std::isfinite(x);
        EXPECT_TRUE(finite);
    }
    // A usable tempo again: the rate and the lock return.
    harness.transport.tempo = 120.0f;
    harness.run(phaser.get(), std::vector<float>(64, 0.0f));
    // 8 Hz belongs to division 0, which was chosen while the tempo was unusable: the choice was
    // remembered and takes effect now.
    EXPECT_FLOAT_EQ(phaser->lfoPair().getRate(), 8.0f);
    EXPECT_GT(phaser->lfoPair().getCountdown(), 0);
}

}  // namespace
