#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "support/TestSupport.h"
#include "source/engine/wavetable/BasicWaveforms.h"
#include "source/engine/wavetable/CWavePlayer.h"
#include "source/engine/wavetable/CrtRand.h"

namespace {

using Table = std::vector<float>;

// 2048 samples and the guard sample, as the table code hands them over.
Table withGuard(const float* cycle)
{
    Table t(cycle, cycle + 2048);
    t.push_back(cycle[0]);
    return t;
}

Table constantTable(float value) { return Table(2049, value); }

Table sineTable() { return withGuard(basicWaveTables().basicSineTable); }

Table seededTable(uint32_t seed)
{
    const std::vector<float> n = testsupport::noise(2048, seed);
    return withGuard(n.data());
}

// A player bound to zero-filled state, as voice memory gives it.
struct BoundPlayer {
    std::unique_ptr<WavePlayerState> state = std::make_unique<WavePlayerState>();
    std::unique_ptr<WavePlayerBuffers> buffers = std::make_unique<WavePlayerBuffers>();
    CWavePlayer player;

    BoundPlayer() { player.bindState(state.get(), buffers.get()); }

    // A note start with one table installed.
    void start(const Table& table, float frequency, double phase = 0.0)
    {
        player.reset();
        player.setFrequency(frequency);
        player.setPhase(phase);
        player.loadWave(table.data(), false);
    }

    std::vector<float> render(int32_t frames, CWavePlayer::Step step)
    {
        std::vector<float> out(static_cast<size_t>(frames));
        for (float& x : out)
            x = (player.*step)();
        return out;
    }
};

double decibels(double ratio) { return 20.0 * std::log10(ratio); }

}  // namespace

TEST(CWavePlayerTest, ModulatorRatioForEveryRateMode)
{
    struct Case {
        float value;
        int32_t mode;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 1, 1.0f},
        {1.0f, 1, 17.0f},
        {0.5f, 1, 9.0f},
        {0.0f, 2, 2.0f},
        {1.0f, 2, 17.0f},
        {0.25f, 2, 1.0f + std::pow(2.0f, 1.0f)},
        {1.0f, 0, 16.1f},
        {0.0f, 0, 0.1f},
        {0.5f, 3, 5.0f},
        {1.0f, 3, 17.0f},
        {0.3f, 4, 3.0f},
        {1.0f, 4, 1.0f + std::pow(2.0f, 39.0f / 12.0f)},
        {1.0f, 5, 1.0f + std::pow(2.0f, 40.0f / 12.0f)},
        {0.15f, 6, 1.0f + std::pow(2.0f, 5.0f / 12.0f)},
        {1.0f, 7, 1.0f + std::pow(2.0f, 43.0f / 12.0f)},
        {0.5f, 9, 1.0f},
        {0.5f, -1, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(computeModRatio(c.value, c.mode), c.expected, 1e-4 * c.expected)
            << "value " << c.value << " mode " << c.mode;
    EXPECT_EQ(fmAmountCurve(1.0f), 40.0f);
    EXPECT_EQ(fmAmountCurve(0.5f), 10.0f);
}

TEST(CWavePlayerTest, ModulatorSettingsStoreWhatTheFiveSettersStore)
{
    struct Case {
        float fm;
        float am;
        float rate;
        int32_t rateMode;
        int32_t amShape;
        int32_t fmShape;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0, kModShapeSine, kModShapeSine},
        {0.5f, 0.0f, 0.3f, 1, kModShapeTri, kModShapeSquare},
        {0.0f, 0.7f, 1.0f, 2, kModShapeCustom1, kModShapeRampUp},
        {1.0f, 1.0f, 0.25f, 4, kModShapeCustom2, kModShapeCustom3},
        {0.2f, 0.4f, 0.6f, 7, kModShapeNoiseSmooth, kModShapeCustom1},
        // Out of range: the shape functions clamp, the stored indexes stay as given.
        {0.3f, 0.1f, 0.5f, 9, 40, -3},
    };
    const Table customA = seededTable(1);
    const Table customB = seededTable(2);
    const Table customC = seededTable(3);
    const float* const custom[3] = {customA.data(), customB.data(), customC.data()};
    for (const Case& c : cases) {
        BoundPlayer one;
        BoundPlayer bulk;
        for (BoundPlayer* p : {&one, &bulk}) {
            p->player.setCustomShapes(custom);
            // Earlier custom tables on both, which only a custom shape replaces.
            p->player.setAMShape(kModShapeCustom3);
            p->player.setFMShape(kModShapeCustom2);
        }
        one.player.setFMAmount(c.fm);
        one.player.setAMAmount(c.am);
        one.player.setModRatio(c.rate, c.rateMode);
        one.player.setAMShape(c.amShape);
        one.player.setFMShape(c.fmShape);
        bulk.player.setModulator(
            CWavePlayer::modulatorSettings(c.fm, c.am, c.rate, c.rateMode, c.amShape, c.fmShape));

        const WavePlayerState& a = *one.state;
        const WavePlayerState& b = *bulk.state;
        SCOPED_TRACE(testing::Message() << "fm " << c.fm << " am " << c.am << " rate mode " << c.rateMode
                                        << " shapes " << c.amShape << "/" << c.fmShape);
        EXPECT_EQ(b.fmAmount, a.fmAmount);
        EXPECT_EQ(b.amAmount, a.amAmount);
        EXPECT_EQ(b.fmAmOn, a.fmAmOn);
        EXPECT_EQ(b.modRate, a.modRate);
        EXPECT_EQ(b.amShape, a.amShape);
        EXPECT_EQ(b.fmShape, a.fmShape);
        EXPECT_EQ(b.amFunction, a.amFunction);
        EXPECT_EQ(b.fmFunction, a.fmFunction);
        EXPECT_EQ(b.modulator.unipolarTable, a.modulator.unipolarTable);
        EXPECT_EQ(b.modulator.bipolarTable, a.modulator.bipolarTable);
        EXPECT_EQ(b.modulator.tableLength, a.modulator.tableLength);
    }
}

TEST(CWavePlayerTest, AnUnboundPlayerIgnoresEverySetter)
{
    CWavePlayer player;
    const Table table = sineTable();
    player.reset();
    player.setSampleRate(48000.0f);
    player.setFrequency(440.0f);
    player.setFrequencyFactor(2.0f);
    player.setPhase(0.5);
    player.randomizePhase();
    player.setModPhase(0.5);
    player.setVibratoPhase(0.5);
    player.setVibrato(5.0f, 0.5f);
    player.setVibratoFade(10.0f);
    player.setVibratoCurve(0.5f);
    player.setVibratoMode(1);
    player.setVibratoShape(9);
    player.setFMShape(9);
    player.setAMShape(9);
    player.setModRatio(0.5f, 1);
    player.setFMAmount(1.0f);
    player.setAMAmount(1.0f);
    player.setModulator(CWavePlayer::modulatorSettings(1.0f, 1.0f, 0.5f, 1, kModShapeCustom1, kModShapeCustom1));
    player.setVibratoSource(nullptr);
    player.loadWave(table.data(), false);
    player.loadWave(table.data(), true);
    player.applyPendingFade();
    player.updateVoicePhaseOffset();
    EXPECT_FALSE(player.isBound());
    EXPECT_EQ(player.getVibratoValueSlot(), nullptr);
    EXPECT_EQ(player.getRenderVariant(), 0);
}

TEST(CWavePlayerTest, BindingSetsOnlyTheNonZeroDefaults)
{
    BoundPlayer p;
    const WavePlayerState& s = *p.state;
    EXPECT_EQ(s.buffers, p.buffers.get());
    EXPECT_EQ(s.current, &s.buffers->slots[0]);
    EXPECT_EQ(s.other, &s.buffers->slots[1]);
    EXPECT_EQ(s.frequencyFactor, 1.0f);
    EXPECT_EQ(s.vibratoSource, &s.vibratoValue);
    EXPECT_EQ(s.buffers->slots[0].effectiveFadeLength(), 40);
    EXPECT_EQ(s.buffers->slots[1].effectiveFadeLength(), 40);
    EXPECT_EQ(s.sampleRate, 44100.0f);
    EXPECT_FLOAT_EQ(s.sampleRateReciprocal, 1.0f / 44100.0f);
    EXPECT_EQ(p.player.mode, 1);
    EXPECT_EQ(p.player.fullStep, &CWavePlayer::stepFull);
}

TEST(CWavePlayerTest, FrequencyFactorOutsideItsRangeCountsAsOne)
{
    BoundPlayer p;
    const float cases[][2] = {{3.0f, 3.0f}, {0.0f, 0.0f}, {2000.0f, 2000.0f}, {-0.5f, 1.0f}, {2000.5f, 1.0f},
                              {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
    for (const auto& c : cases) {
        p.player.setFrequencyFactor(c[0]);
        EXPECT_EQ(p.state->frequencyFactor, c[1]) << c[0];
    }
}

TEST(CWavePlayerTest, PlainStepIsLinearInterpolationOfTheTable)
{
    BoundPlayer p;
    const Table table = seededTable(11);
    p.start(table, 317.3f, 0.123);
    const double step = static_cast<double>(317.3f * (1.0f / 44100.0f));
    double phase = 0.123;
    for (int32_t n = 0; n < 2000; ++n) {
        const double x = phase * 2048.0;
        const int32_t i = static_cast<int32_t>(x);
        const double expected = table[i] + (x - i) * (table[i + 1] - table[i]);
        ASSERT_NEAR(p.player.stepPlain(), expected, 1e-6) << "sample " << n;
        phase += step;
        if (phase >= 1.0)
            phase -= 1.0;
    }
}

TEST(CWavePlayerTest, SineTablePlaysAtItsFrequency)
{
    for (float frequency : {110.0f, 441.0f, 1234.5f}) {
        BoundPlayer p;
        p.start(sineTable(), frequency);
        const std::vector<float> out = p.render(8820, &CWavePlayer::stepPlain);
        // Zero crossings over 0.2 s resolve about 2.5 Hz; the table is exact, so it is closer.
        EXPECT_NEAR(testsupport::zeroCrossingFrequency(out, 44100.0), frequency, 2.5) << frequency;
        EXPECT_NEAR(testsupport::rms(out), std::sqrt(0.5), 1e-3);
    }
}

TEST(CWavePlayerTest, PhasesStayInsideTheCycle)
{
    const double cases[][2] = {{1.0, 0.0}, {-1.0, 0.0}, {-2.0, 0.0}, {-0.25, 0.75}, {2.5, 0.5},
                               {-1e-18, 0.0}, {0.999, 0.999}, {0.0, 0.0}};
    for (const auto& c : cases) {
        const double w = wrapPhase(c[0]);
        EXPECT_DOUBLE_EQ(w, c[1]) << c[0];
        EXPECT_GE(w, 0.0);
        EXPECT_LT(w, 1.0);
    }
    // A start phase of 100 % reads the first sample, not past the guard.
    BoundPlayer p;
    Table table = seededTable(3);
    p.start(table, 100.0f, 1.0);
    EXPECT_FLOAT_EQ(p.player.stepPlain(), table[0]);
}

TEST(CWavePlayerTest, FirstLoadPlaysAtOnceAndLaterLoadsFadeOver176Samples)
{
    BoundPlayer p;
    p.start(constantTable(0.0f), 100.0f);
    EXPECT_EQ(p.player.getRenderVariant(), 1) << "the first table plays without a fade";
    EXPECT_EQ(p.player.stepFull(), 0.0f);

    const Table one = constantTable(1.0f);
    p.player.loadWave(one.data(), false);
    EXPECT_EQ(p.player.getRenderVariant(), 0);
    const std::vector<float> fade = p.render(200, &CWavePlayer::stepFull);
    for (int32_t k = 0; k < 175; ++k)
        ASSERT_NEAR(fade[k], (k + 1) / 176.0f, 1e-6) << k;
    for (int32_t k = 175; k < 200; ++k)
        ASSERT_EQ(fade[k], 1.0f) << k;
    EXPECT_EQ(p.player.getRenderVariant(), 1);
}

TEST(CWavePlayerTest, ALoadDuringAFadeIsDroppedAndTheNextOneFadesAgain)
{
    BoundPlayer p;
    p.start(constantTable(0.0f), 100.0f);
    const Table one = constantTable(1.0f);
    const Table two = constantTable(2.0f);
    p.player.loadWave(one.data(), false);
    p.render(10, &CWavePlayer::stepFull);
    p.player.loadWave(two.data(), false);
    EXPECT_EQ(p.state->other->samples[100], 1.0f) << "the fading slot keeps its table";
    EXPECT_EQ(p.state->current->samples[100], 0.0f);
    const std::vector<float> rest = p.render(200, &CWavePlayer::stepFull);
    EXPECT_EQ(rest.back(), 1.0f);

    // The table code's own fade: it writes the other slot and asks for a fade that the next
    // block starts; meanwhile a load is dropped as well.
    for (float& x : p.state->other->samples)
        x = 2.0f;
    p.state->current->pendingFade = 1;
    const Table three = constantTable(3.0f);
    p.player.loadWave(three.data(), false);
    EXPECT_EQ(p.state->other->samples[100], 2.0f) << "a pending fade blocks loads";
    p.player.applyPendingFade();
    EXPECT_EQ(p.state->current->fadeCounter, 1);
    EXPECT_EQ(p.state->current->pendingFade, 0);
    EXPECT_EQ(p.render(200, &CWavePlayer::stepFull).back(), 2.0f);

    p.player.loadWave(three.data(), false);
    const std::vector<float> again = p.render(200, &CWavePlayer::stepFull);
    EXPECT_NEAR(again[0], 2.0f + 1.0f / 176.0f, 1e-6);
    EXPECT_EQ(again.back(), 3.0f);
}

TEST(CWavePlayerTest, OversampledFadesLast1056SubSamples)
{
    BoundPlayer p;
    VoiceDownsampler decimator;
    p.player.setDownsampler(&decimator);
    p.player.setOversampling(1);
    p.start(constantTable(0.0f), 100.0f);
    const Table one = constantTable(1.0f);
    p.player.loadWave(one.data(), false);
    p.render(175, &CWavePlayer::stepFull);
    EXPECT_EQ(p.player.getRenderVariant(), 0) << "1050 sub-samples into the fade";
    EXPECT_EQ(p.state->current->fadeCounter, 1051);
    p.render(1, &CWavePlayer::stepFull);
    EXPECT_EQ(p.player.getRenderVariant(), 1);
    EXPECT_EQ(p.state->current->samples[0], 1.0f);
}

TEST(CWavePlayerTest, ImmediateLoadReplacesThePlayingTable)
{
    BoundPlayer p;
    p.start(constantTable(0.0f), 100.0f);
    const Table one = constantTable(1.0f);
    p.player.loadWave(one.data(), true);
    EXPECT_EQ(p.player.stepFull(), 1.0f);
    EXPECT_EQ(p.state->current->fadeCounter, -1);
}

TEST(CWavePlayerTest, RenderVariantFollowsVibratoAndFmAm)
{
    BoundPlayer p;
    p.start(sineTable(), 100.0f);
    EXPECT_EQ(p.player.getRenderVariant(), 1);
    p.player.setVibrato(5.0f, 0.2f);
    EXPECT_EQ(p.player.getRenderVariant(), 2);
    p.player.setFMAmount(0.3f);
    EXPECT_EQ(p.player.getRenderVariant(), 0);
    p.player.setVibrato(5.0f, 0.0f);
    EXPECT_EQ(p.player.getRenderVariant(), 3) << "depth 0 turns the vibrato off";
    p.player.setFMAmount(0.0f);
    p.player.setAMAmount(0.5f);
    EXPECT_EQ(p.player.getRenderVariant(), 3);
    p.player.setAMAmount(0.0f);
    EXPECT_EQ(p.player.getRenderVariant(), 1);
}

TEST(CWavePlayerTest, VibratoFadeStepIsOneOverItsLength)
{
    BoundPlayer p;
    const float cases[][2] = {{10.0f, 1.0f / 441.0f}, {0.0f, 1.0f}, {-5.0f, 1.0f}, {0.01f, 1.0f}, {1.0f, 1.0f / 44.0f}};
    for (const auto& c : cases) {
        p.player.setVibratoFade(c[0]);
        EXPECT_FLOAT_EQ(p.state->vibratoFadeStep, c[1]) << c[0] << " ms";
    }
    // With no fade the first vibrato sample has full depth.
    p.start(sineTable(), 100.0f);
    p.player.setVibratoShape(kModShapeRampUp);
    p.player.setVibrato(441.0f, 1.0f);
    p.player.setVibratoFade(0.0f);
    p.player.stepVibrato();
    EXPECT_EQ(p.state->vibratoFadeLevel, 1.0f);
    EXPECT_NEAR(p.state->vibratoValue, 0.01 - 0.5, 1e-6);
}

TEST(CWavePlayerTest, AFollowerTakesTheLeadersVibrato)
{
    BoundPlayer leader;
    BoundPlayer follower;
    follower.start(sineTable(), 441.0f);
    follower.player.setVibrato(5.0f, 0.1f);
    follower.player.setVibratoSource(leader.player.getVibratoValueSlot());
    leader.state->vibratoValue = 0.5f;
    follower.player.stepVibrato();
    EXPECT_NEAR(follower.state->phase, 0.01 * 1.05, 1e-7);
    EXPECT_EQ(follower.state->vibratoValue, 0.0f) << "a follower keeps its own value";
}

TEST(CWavePlayerTest, FullFmDepthTurnsTheStepBackwardsAndThePhaseWraps)
{
    BoundPlayer p;
    p.start(sineTable(), 441.0f, 0.05);
    p.player.setFMShape(kModShapeSquare);
    p.player.setAMShape(kModShapeSine);
    p.player.setModRatio(0.0f, 1);
    p.player.setFMAmount(1.0f);
    EXPECT_EQ(p.state->fmAmount, 40.0f);
    p.player.stepFmAm();
    // The square is -1 at the modulator's start: 1 - 20 = -19 carrier steps.
    EXPECT_NEAR(p.state->phase, wrapPhase(0.05 - 19 * 0.01), 1e-6);
    EXPECT_GT(p.state->phase, 0.8);
}

TEST(CWavePlayerTest, NoteStartedAtAPhaseUnderFmMatchesACarrierStartedAtZero)
{
    auto fmPlayer = [](BoundPlayer& p, double phase) {
        p.player.reset();
        p.player.setFMShape(kModShapeSine);
        p.player.setAMShape(kModShapeSine);
        p.player.setModRatio(0.5f, 1);
        p.player.setFMAmount(0.5f);
        p.player.setFrequency(220.0f);
        p.player.setPhase(phase);
        p.player.loadWave(sineTable().data(), false);
    };
    BoundPlayer fromZero;
    BoundPlayer fromPhase;
    const double startPhase = 0.3;
    fmPlayer(fromZero, 0.0);
    fmPlayer(fromPhase, startPhase);
    const double step = static_cast<double>(220.0f * (1.0f / 44100.0f));
    const int32_t skipped = static_cast<int32_t>(startPhase / step);
    ASSERT_GT(skipped, 50);
    fromZero.render(skipped, &CWavePlayer::stepFmAm);
    const std::vector<float> a = fromZero.render(500, &CWavePlayer::stepFmAm);
    const std::vector<float> b = fromPhase.render(500, &CWavePlayer::stepFmAm);
    // The start phase sums the same FM values in one go; rounding differs by far less than
    // 1e-4 of full scale.
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i], b[i], 1e-4) << "sample " << i;
}

TEST(CWavePlayerTest, WithoutModeTheStartPhaseStays)
{
    BoundPlayer p;
    p.player.reset();
    p.player.setMode(0);
    p.player.setFMShape(kModShapeSine);
    p.player.setFMAmount(0.5f);
    p.player.setFrequency(220.0f);
    p.player.setPhase(0.3);
    p.player.loadWave(sineTable().data(), false);
    EXPECT_DOUBLE_EQ(p.state->phase, 0.3);
}

TEST(CWavePlayerTest, DecimatedConstantSettlesOnItself)
{
    BoundPlayer p;
    VoiceDownsampler decimator;
    p.player.setDownsampler(&decimator);
    p.player.setOversampling(1);
    p.start(constantTable(1.0f), 440.0f);
    const std::vector<float> out = p.render(400, &CWavePlayer::stepPlainOversampled);
    EXPECT_NEAR(out[0], 0.2139, 1e-4) << "the decimator's first frame of DC";
    for (size_t i = 200; i < out.size(); ++i)
        ASSERT_NEAR(out[i], 1.0f, 1e-6) << i;
}

TEST(CWavePlayerTest, DecimatedSineKeepsItsLevel)
{
    BoundPlayer plain;
    BoundPlayer oversampled;
    VoiceDownsampler decimator;
    oversampled.player.setDownsampler(&decimator);
    oversampled.player.setOversampling(1);
    plain.start(sineTable(), 1000.0f);
    oversampled.start(sineTable(), 1000.0f);
    const std::vector<float> a = plain.render(4410, &CWavePlayer::stepPlain);
    const std::vector<float> b = oversampled.render(4410, &CWavePlayer::stepPlainOversampled);
    // 441 frames let the decimator settle; the rest is whole periods of 1 kHz.
    const double level = decibels(testsupport::rms(b, 441) / testsupport::rms(a, 441));
    EXPECT_NEAR(level, 0.0, 0.1);
    EXPECT_NEAR(testsupport::zeroCrossingFrequency(b, 44100.0), 1000.0, 5.0);
}

TEST(CWavePlayerTest, OversampledStepsWithoutADecimatorRenderThePlainForm)
{
    BoundPlayer plain;
    BoundPlayer detached;
    detached.player.setOversampling(1);
    const Table table = seededTable(5);
    plain.start(table, 523.0f);
    detached.start(table, 523.0f);
    EXPECT_EQ(plain.render(300, &CWavePlayer::stepPlain), detached.render(300, &CWavePlayer::stepPlainOversampled));

    BoundPlayer fm;
    BoundPlayer fmDetached;
    for (BoundPlayer* p : {&fm, &fmDetached}) {
        p->start(table, 523.0f);
        p->player.setFMShape(kModShapeTri);
        p->player.setAMShape(kModShapeRampUp);
        p->player.setFMAmount(0.2f);
        p->player.setAMAmount(0.4f);
    }
    fmDetached.player.setOversampling(1);
    EXPECT_EQ(fm.render(300, &CWavePlayer::stepFull), fmDetached.render(300, &CWavePlayer::stepFull));
}

TEST(CWavePlayerTest, ResetClearsTheDecimatorAndTheFade)
{
    BoundPlayer p;
    VoiceDownsampler decimator;
    p.player.setDownsampler(&decimator);
    p.player.setOversampling(1);
    p.start(constantTable(1.0f), 440.0f);
    p.render(50, &CWavePlayer::stepPlainOversampled);
    p.state->vibratoValue = 0.3f;
    p.player.reset();
    for (int32_t k = 0; k < VoiceDownsampler::kNumStages; ++k) {
        EXPECT_EQ(decimator.getStage(k).pathA.sections[0].x0, 0.0);
        EXPECT_EQ(decimator.getStage(k).previousOutput, 0.0);
    }
    EXPECT_TRUE(p.state->pendingFirstLoad);
    EXPECT_EQ(p.state->loadedTableKey, -1);
    EXPECT_EQ(p.state->vibratoValue, 0.0f);
    p.player.loadWave(constantTable(1.0f).data(), false);
    EXPECT_NEAR(p.player.stepPlainOversampled(), 0.2139, 1e-4) << "a fresh decimator again";
}

// Bound to fresh zero buffers, a reset leaves them unread until a load or a shared wave writes
// them; from then on it clears their fade state as for any buffers.
TEST(CWavePlayerTest, ResetOfZeroBuffersClearsTheFadeOnceALoadWroteThem)
{
    const Table first = constantTable(1.0f);
    const Table second = constantTable(0.5f);
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared);
        BoundPlayer p;
        p.player.bindState(p.state.get(), p.buffers.get(), true);
        p.player.reset();
        if (shared)
            p.player.shareWave(first.data());
        else
            p.player.loadWave(first.data(), true);
        p.player.applyPendingFade();
        p.player.loadWave(second.data(), false);  // the first table of the note
        p.player.loadWave(first.data(), false);   // a fade to the other slot
        ASSERT_GT(p.state->current->fadeCounter, 0);
        p.player.reset();
        for (const WaveTableSlot& slot : p.buffers->slots)
            EXPECT_EQ(slot.fadeCounter, 0);
        EXPECT_EQ(p.player.getRenderVariant(), 0) << "the first load after a reset plays at once";
    }
}

TEST(CWavePlayerTest, AmplitudeModulationScalesTheOutput)
{
    BoundPlayer p;
    p.start(constantTable(1.0f), 100.0f);
    p.player.setAMShape(kModShapeSquare);
    p.player.setAMAmount(1.0f);
    std::vector<float> out = p.render(2000, &CWavePlayer::stepFmAm);
    // The AM depth glides in by 1% per sample; with the square at 0 the gain tends to 0.
    EXPECT_NEAR(out.back(), 0.0f, 1e-3);
    EXPECT_GT(out.front(), 0.98f);
}

namespace {

TEST(CWavePlayerTest, ABlockOfPlainStepsEqualsTheStepsOneByOne)
{
    const Table table = seededTable(5);
    // Low, high and above-Nyquist pitches: the phase wraps never, often and every sample.
    for (float frequency : {3.0f, 2900.0f, 61000.0f}) {
        SCOPED_TRACE(frequency);
        BoundPlayer block;
        BoundPlayer single;
        block.start(table, frequency, 0.7);
        single.start(table, frequency, 0.7);
        // Blocks longer than the render's run of 64 phases too.
        for (int32_t frames : {1, 7, 64, 64, 33, 80, 130}) {
            std::vector<float> out(static_cast<size_t>(frames));
            block.player.renderPlain(out.data(), frames);
            const std::vector<float> expected = single.render(frames, &CWavePlayer::stepPlain);
            ASSERT_EQ(out, expected) << frames << " frames";
            ASSERT_EQ(block.state->phase, single.state->phase);
        }
    }
}

// The block read makes its phases in runs of grid steps: rates and phases where those runs are
// odd or even, end inside a block, fall on a tie or never move must read what the steps one by
// one read, and leave the same phase.
TEST(CWavePlayerTest, PlainBlocksMatchTheStepsOneByOneForEdgeAndSweptRates)
{
    const Table table = seededTable(9);
    const double ulpBelowOne = 1.0 - std::nextafter(1.0, 0.0);
    struct Row {
        double phase;
        double step;
    };
    std::vector<Row> rows = {
        {0.0, 1.0 / 88200.0},
        {0.75, ulpBelowOne * 1.5},  // halfway between grid points
        {0.75, ulpBelowOne / 2.0},  // a tie every step
        {0.75, ulpBelowOne / 4.0},  // below half a grid point: never moves
        {std::nextafter(1.0, 0.0), ulpBelowOne},
        {0.25, 0.0},
        {0.0, 1.0 / 1024.0},
        {0.49, 0.37},
        {0.3, std::nextafter(1.0, 0.0)},
        {std::numeric_limits<double>::denorm_min(), 1e-3},
        // Steps below the smallest normal number: the phase leaves 0 through subnormal values.
        {0.0, 3.0 * std::numeric_limits<double>::denorm_min()},
        {0.5, std::numeric_limits<double>::min() / 2.0},
        // Just above and below a 64th of a cycle, with phases before and after 32 steps.
        {0.01, std::nextafter(1.0 / 64.0, 1.0)},
        {0.01, std::nextafter(1.0 / 64.0, 0.0)},
        {0.6, 1.0 / 64.0},
    };
    std::mt19937_64 random(20261220);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int32_t i = 0; i < 300; ++i)
        rows.push_back({unit(random) < 0.3 ? std::exp2(-30.0 * unit(random)) : unit(random),
                        std::exp2(-20.0 * unit(random))});
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "phase " << row.phase << ", step " << row.step);
        BoundPlayer block;
        BoundPlayer single;
        for (BoundPlayer* p : {&block, &single}) {
            p->start(table, 440.0f);
            p->state->frequencyFactor = 1.0f;
            p->state->phaseStep = row.step;
            p->state->phase = row.phase;
        }
        for (int32_t frames : {2, 1, 3, 64, 63, 5, 130}) {
            std::vector<float> out(static_cast<size_t>(frames) + 1, -7.0f);
            block.player.renderPlain(out.data(), frames);
            const std::vector<float> expected = single.render(frames, &CWavePlayer::stepPlain);
            ASSERT_EQ(out.back(), -7.0f) << "wrote past the block";
            out.pop_back();
            ASSERT_EQ(out, expected) << frames << " frames";
            ASSERT_EQ(block.state->phase, single.state->phase) << frames << " frames";
        }
    }
}

}  // namespace
