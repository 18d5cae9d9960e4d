/*
 * Tests how an oscillator turns a voice's note frequency into slot pitches and which band-limited
 * waves it loads for them. A Fixture supplies the oscillator; tests set a voice's inputs, call
 * start, and read the frequencies and load stamps left in the players. rebuildVoiceTables takes
 * new pitches and, if its last argument is true, loads waves whose band changed; its second
 * argument forces the load. reloadVoiceWaves leaves the pitches alone. renderRow raises a row's
 * render count, so a stamp that stays behind it shows that nothing was loaded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TableVoiceFixture.h"
#include "source/engine/wavetable/CRealFFT.h"
#include "support/engine/SampleZones.h"

using tablevoice::Fixture;

namespace {

// The pitch factor G of pitch index t: 1.0 at t = 97, a semitone per step.
double pitchFactorOf(double t) { return 13.75 * std::pow(2.0, (t - 9.0) / 12.0) / 2217.4612; }

}  // namespace

TEST(COscillatorVoiceTables, SlotPitchCases)
{
    struct Row {
        const char* name;
        float frequency;
        float modifier;
        float randomAmount;
        float randomOffset;
        float alternation;
        float keytrack;
        double expected;
    };
    // 22005.9 Hz, just under half the sample rate.
    const double top = 0.499 * 44100.0;
    const Row rows[] = {
        {"unmodulated note", 440.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 440.0},
        {"modifier 2 limits t to 255", 1.0f, 2.0f, 0.0f, 0.0f, 1.0f, 1.0f, pitchFactorOf(255.0)},
        {"random pitch limits t to 225", 1.0f, 2.0f, 0.5f, 0.0f, 1.0f, 1.0f, pitchFactorOf(225.0)},
        {"random +1 follows the alternation down", 440.0f, 0.0f, 1.0f, 0.0f, -1.0f, 1.0f,
         440.0 * std::pow(2.0, -1.0 / 12.0)},
        {"random -1 takes the offset", 440.0f, 0.0f, -1.0f, 0.5f, 1.0f, 1.0f, 440.0 * std::pow(2.0, -0.5 / 12.0)},
        {"below 1 Hz counts as 1 Hz", 0.25f, 2.0f, 0.0f, 0.0f, 1.0f, 1.0f, pitchFactorOf(255.0)},
        {"keytrack 0 plays middle C", 880.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 261.6256},
        {"a slot at or below 1 Hz plays 1 Hz", 3.0f, -1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0},
        {"the top is 0.499 of the rate", 3000.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, top},
    };
    // One oscillator for all rows: each row sets every input it reads.
    auto f = std::make_unique<Fixture>();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OscVoice& voice = f->voice(5);
        f->osc.pitchModifierValues[5] = row.modifier;
        voice.randomPitchAmount = row.randomAmount;
        voice.randomPitchOffset = row.randomOffset;
        voice.randomPitchAlternation = row.alternation;
        f->osc.sampleKeytrack = row.keytrack;
        // Comes last, because it computes the pitches from the fields set above.
        f->start(5, row.frequency);
        const float slot = voice.groups[0].slots[0].slotFrequency;
        // The tolerance is relative, since the expected values run from 1 Hz to about 22 kHz.
        EXPECT_NEAR(slot, row.expected, 2e-4 * row.expected);
        EXPECT_EQ(voice.baseFrequency, slot);
        EXPECT_EQ(f->player(5).state->frequency, slot);
    }
}

TEST(COscillatorVoiceTables, ChordUnisonAndSubOscillatorPitches)
{
    auto f = std::make_unique<Fixture>();
    Fixture& fx = *f;
    OscVoice& voice = fx.voice(2);
    fx.osc.unisonCount = 3;
    voice.unisonRatios[1] = 1.01f;
    voice.unisonRatios[2] = 0.99f;
    voice.groups[1].active = 1;
    voice.groups[1].ratio = 1.5f;
    voice.groups[2].ratio = 2.0f;
    voice.transposeRatio = 2.0f;
    // This factor and the transpose ratio of 2 cancel, so the first slot still plays 220 Hz.
    fx.osc.tablePitchFactor = 0.5f;
    fx.start(2, 220.0f);
    EXPECT_NEAR(voice.groups[0].slots[0].slotFrequency, 220.0f, 0.05f);
    EXPECT_NEAR(voice.groups[0].slots[1].slotFrequency, 220.0f * 1.01f, 0.05f);
    // Chord and unison ratios multiply: 220 x 1.5 x 0.99 = 326.7 Hz.
    EXPECT_NEAR(voice.groups[1].slots[2].slotFrequency, 220.0f * 1.5f * 0.99f, 0.05f);
    // An inactive group's pitches are not set.
    EXPECT_EQ(voice.groups[2].slots[0].slotFrequency, 0.0f);
    // The sub oscillator has no table level: 0.5 x octave 1 x (scale 0.5 x 220 x transpose 2).
    EXPECT_NEAR(voice.voicePlayer->state->frequency, 110.0f, 0.05f);

    fx.osc.subOscOctaveFactor = 2.0f;
    fx.osc.rebuildVoiceTables(2, false, false);
    EXPECT_NEAR(voice.voicePlayer->state->frequency, 220.0f, 0.05f);
    // The layer players are made by a switch to a layer mode; the mode itself is set bare, with
    // the table pitch the switch would reset.
    const float tablePitch = fx.osc.tablePitchFactor;
    fx.osc.setGeneratorMode(1);
    fx.osc.setGeneratorMode(0);
    fx.osc.tablePitchFactor = tablePitch;
    fx.osc.generatorMode = 1;
    const auto sample = enginetest::makeSampleZone(enginetest::ZoneSpec(std::vector<float>(100, 0.0f)));
    CStackLayerPlayer& layer = *voice.groups[0].slots[1].layerPlayer;
    layer.setSlotSample(0, sample->zones.front());
    layer.start();
    fx.osc.rebuildVoiceTables(2, false, false);
    // The sample player halves it and sets its layer players instead.
    EXPECT_NEAR(voice.voicePlayer->state->frequency, 110.0f, 0.05f);
    EXPECT_NEAR(layer.state->layers[0].frequency, 220.0f * 1.01f, 0.05f);
    // The zone goes with the local sample, which is destroyed before the fixture, so the player
    // has to drop it first.
    layer.setSlotSample(0, nullptr);
}

TEST(COscillatorVoiceTables, BandsFollowTheStepWithTheirTolerance)
{
    struct Row {
        double step;
        int32_t band;
    };
    auto f = std::make_unique<Fixture>();
    // The band is the whole part of step + 0.02: 2.985 + 0.02 = 3.005 gives 3, while 2.975 + 0.02
    // = 2.995 gives 2.
    for (const Row row : {Row{2.985, 3}, Row{2.975, 2}, Row{1.0, 1}, Row{40.3, 40}}) {
        SCOPED_TRACE(row.step);
        f->start(1, static_cast<float>(row.step * 44100.0 / 2048.0));
        EXPECT_EQ(f->player(1).state->loadedTableKey, row.band);
        EXPECT_EQ(f->player(1).state->loadedRenderCount, f->osc.manipulator.getRow(1).renderCount);
    }
}

TEST(COscillatorVoiceTables, NothingIsReloadedWhenNothingChanged)
{
    auto f = std::make_unique<Fixture>();
    Fixture& fx = *f;
    COscillator& osc = fx.osc;
    OscVoice& voice = fx.voice(3);
    fx.start(3, 300.0f);
    const int32_t firstRender = osc.manipulator.getRow(3).renderCount;
    // Moves the row's count ahead of the player's stamp, so that an unneeded reload would show.
    osc.manipulator.renderRow(3);

    osc.reloadVoiceWaves(3);
    osc.rebuildVoiceTables(3, false, true);
    EXPECT_EQ(fx.player(3).state->loadedRenderCount, firstRender);

    // Pitches alone: a new note frequency, no wave.
    voice.frequency = 600.0f;
    osc.rebuildVoiceTables(3, false, false);
    EXPECT_NEAR(voice.baseFrequency, 600.0f, 0.1f);
    EXPECT_EQ(fx.player(3).state->loadedRenderCount, firstRender);

    // A new band reloads, stamping the band and the row's render count.
    osc.rebuildVoiceTables(3, false, true);
    EXPECT_EQ(fx.player(3).state->loadedRenderCount, firstRender + 1);
    // 600 x 2048 / 44100 is about 27.86, so the band is 27; at 300 Hz it was 13.
    EXPECT_EQ(fx.player(3).state->loadedTableKey, int32_t(600.0 * 2048.0 / 44100.0 + 0.02));

    // A pitch factor change reloads through reloadVoiceWaves without new pitches.
    osc.manipulator.renderRow(3);
    voice.pitchFactor = 2.0f;
    osc.reloadVoiceWaves(3);
    EXPECT_EQ(fx.player(3).state->loadedRenderCount, firstRender + 2);
    EXPECT_NEAR(voice.baseFrequency, 600.0f, 0.1f);

    // Force reloads everything; a started voice is left alone.
    osc.manipulator.renderRow(3);
    osc.rebuildVoiceTables(3, true, true);
    EXPECT_EQ(fx.player(3).state->loadedRenderCount, firstRender + 3);
    // Being started outranks force: otherwise the 100 Hz set next would replace the 600.
    voice.started = 1;
    voice.frequency = 100.0f;
    osc.rebuildVoiceTables(3, true, true);
    osc.reloadVoiceWaves(3);
    EXPECT_NEAR(voice.baseFrequency, 600.0f, 0.1f);
}

TEST(COscillatorVoiceTables, ChordGroupsGetWavesAsTheirActiveFlagsSay)
{
    auto f = std::make_unique<Fixture>();
    Fixture& fx = *f;
    OscVoice& voice = fx.voice(4);
    voice.groups[1].ratio = 2.0f;
    voice.groups[3].active = 1;
    voice.groups[3].ratio = 3.0f;
    // An extra render makes the row's count differ from the 0 of a slot that has loaded nothing.
    fx.osc.manipulator.renderRow(4);
    fx.start(4, 200.0f);
    const int32_t rc = fx.osc.manipulator.getRow(4).renderCount;
    // Group 1 is expected to have a wave although this test sets no flag for it; group 2, also
    // left alone, has none.
    EXPECT_EQ(fx.player(4, 1, 0).state->loadedRenderCount, rc);
    EXPECT_EQ(fx.player(4, 2, 0).state->loadedRenderCount, 0);
    EXPECT_EQ(fx.player(4, 3, 0).state->loadedRenderCount, rc);
    // Group 1 reads its wave for its own ratio: fewer harmonics than group 0.
    const float* base = fx.loadedTable(4, 0, 0);
    const float* octave = fx.loadedTable(4, 1, 0);
    bool differs = false;
    for (int i = 0; i < 2048; ++i)
        differs = differs || base[i] != octave[i];
    EXPECT_TRUE(differs);
}

TEST(COscillatorVoiceTables, OctaveModeSharesFourBuffersBetweenTheSlots)
{
    auto f = std::make_unique<Fixture>();
    Fixture& fx = *f;
    COscillator& osc = fx.osc;
    OscVoice& voice = fx.voice(6);
    osc.unisonCount = 7;
    osc.unisonOctaveMode = 2;
    voice.unisonPairCount = 7;
    // Slots 1 and 2 are detuned far apart so that the buffers differ clearly: at 1000 Hz their
    // steps are about 372 and 186, against 46 for slot 0.
    const float ratios[7] = {1.0f, 8.0f, 4.0f, 1.3f, 1.6f, 1.9f, 2.2f};
    for (int k = 0; k < 7; ++k)
        voice.unisonRatios[k] = ratios[k];
    fx.start(6, 1000.0f);
    // Slots play buffers 0, 2, 1, 0, 1, 0, 2.
    const int buffers[7] = {0, 2, 1, 0, 1, 0, 2};
    auto sameTable = [&](int a, int b) {
        const float* x = fx.loadedTable(6, 0, a);
        const float* y = fx.loadedTable(6, 0, b);
        for (int i = 0; i < 2049; ++i)
            if (x[i] != y[i])
                return false;
        return true;
    };
    for (int a = 0; a < 7; ++a)
        for (int b = a + 1; b < 7; ++b)
            EXPECT_EQ(sameTable(a, b), buffers[a] == buffers[b]) << a << " " << b;
    // Buffer 2 is read for slot 1's detune (8), buffer 1 for slot 2's (4).
    std::vector<float> expected(2049);
    const float base = voice.baseFrequency;
    osc.manipulator.getBandLimitedWave(6, tableStepForFrequency(base * 8.0f), expected.data(), true, true);
    // Read through slot 6, whose own ratio is 2.2, to show that it plays the wave made for slot 1
    // and not one of its own.
    EXPECT_EQ(std::vector<float>(fx.loadedTable(6, 0, 6), fx.loadedTable(6, 0, 6) + 2049), expected);
    osc.manipulator.getBandLimitedWave(6, tableStepForFrequency(base * 4.0f), expected.data(), true, true);
    // The same for slot 4, whose own ratio is 1.6.
    EXPECT_EQ(std::vector<float>(fx.loadedTable(6, 0, 4), fx.loadedTable(6, 0, 4) + 2049), expected);
}

TEST(COscillatorVoiceTables, SampleModesSetOnlyTheBandAndTheSubOscillatorWave)
{
    for (int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        auto f = std::make_unique<Fixture>();
        Fixture& fx = *f;
        fx.osc.setGeneratorMode(mode);
        fx.voice(7).subOscShapeCopy = 2;
        fx.start(7, 500.0f);
        // 500 x 2048 / 44100 is about 23.22, so the band is 23. The wave player's stamp stays at
        // 0, as no table is loaded into it in these modes.
        EXPECT_EQ(fx.voice(7).groups[0].slots[0].layerPlayer->waveBandIndex, int32_t(500.0 * 2048 / 44100 + 0.02));
        EXPECT_EQ(fx.player(7).state->loadedRenderCount, 0);
        EXPECT_EQ(fx.voice(7).loadedSubOscShape, 2);
    }
}

TEST(COscillatorVoiceTables, ATakenShapeCacheSkipsTheSubOscillatorUntilLater)
{
    auto f = std::make_unique<Fixture>();
    Fixture& fx = *f;
    fx.start(8, 400.0f);
    fx.voice(8).subOscShapeCopy = 1;
    // Marks the shape cache as in use. The rebuild has to go on without waiting, and
    // loadedSubOscShape keeps differing from subOscShapeCopy, so a later rebuild still loads the
    // shape.
    fx.osc.shapeWaveBusy.store(1);
    fx.osc.rebuildVoiceTables(8, false, true);
    EXPECT_EQ(fx.voice(8).loadedSubOscShape, 0);
    fx.osc.shapeWaveBusy.store(0);
    fx.osc.rebuildVoiceTables(8, false, true);
    EXPECT_EQ(fx.voice(8).loadedSubOscShape, 1);
    EXPECT_EQ(fx.osc.shapeWaveBusy.load(), 0);
}

TEST(COscillatorVoiceTables, SubOscillatorShapesComeFromTheBasicShapeRows)
{
    auto f = std::make_unique<Fixture>();
    COscillator& osc = f->osc;
    struct Row {
        int32_t index;
        int32_t sample;
        float expected;
    };
    // 0 sine (starts falling), 1 triangle, 2 square, 3 saw; outside 0..3 clamps.
    const Row rows[] = {{0, 512, -1.0f}, {1, 512, -1.0f}, {2, 1024, -1.0f}, {2, 1025, 1.0f},
                        {3, 2047, 1.0f}, {9, 0, -1.0f + 1.0f / 1024.0f}, {-4, 0, 0.0f}};
    // The saw rises as -1 + (n + 1) / 1024, from -1 + 1/1024 at sample 0 to 1 at sample 2047.
    // Index 9 reads that saw, and -4 reads the sine, which is 0 at sample 0.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        osc.setSubOscShape(row.index);
        const float* wave = osc.getSubOscWave(1.0);
        EXPECT_NEAR(wave[row.sample], row.expected, 1e-6f);
        // The extra value after the period repeats the first one, so interpolating past sample
        // 2047 needs no wrap.
        EXPECT_EQ(wave[2048], wave[0]);
        EXPECT_EQ(osc.shapeWaveBusy.load(), 0);
    }
    // A band-limited read of the square at step 100 keeps harmonics below 10 only.
    osc.setSubOscShape(2);
    const float* limited = osc.getSubOscWave(100.0);
    CRealFFT fft;
    // Room for 1025 bins of two floats each, the real and the imaginary part.
    std::vector<float> spectrum(2050);
    fft.forward(limited, spectrum.data());
    // At step 100 there is room for 1024 / 100 = 10.24 harmonics. A square has odd ones only, so 9
    // is the last that stays and 11 the first that goes.
    EXPECT_GT(std::hypot(spectrum[2 * 9], spectrum[2 * 9 + 1]), 0.01f);
    EXPECT_LT(std::hypot(spectrum[2 * 11], spectrum[2 * 11 + 1]), 1e-5f);
}
