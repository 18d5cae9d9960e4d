#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TableVoiceFixture.h"
#include "source/engine/wavetable/CRealFFT.h"
#include "support/TestSupport.h"

using tablevoice::Fixture;

namespace {

constexpr int32_t kBlock = 64;

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

// Renders blocks of one group, group 0 first when the group is a chorder note.
Stereo render(Fixture& fx, int32_t v, int32_t group, int32_t blocks, float gain = 1.0f, float fill = 0.0f)
{
    Stereo out{std::vector<float>(size_t(blocks) * kBlock, fill), std::vector<float>(size_t(blocks) * kBlock, fill)};
    OscVoice& voice = fx.voice(v);
    for (int32_t b = 0; b < blocks; ++b)
        fx.osc.renderTableGenerator(out.left.data() + b * kBlock, out.right.data() + b * kBlock, v, voice,
                                    voice.groups[group], kBlock, group != 0, gain);
    return out;
}

// Level in dB of every bin of a Blackman-Harris windowed spectrum, relative to the largest.
std::vector<double> spectrumDb(const std::vector<float>& signal, int size)
{
    std::vector<float> windowed(size);
    for (int i = 0; i < size; ++i) {
        const double x = 6.283185307179586 * i / (size - 1);
        const double w = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        windowed[i] = static_cast<float>(signal[i] * w);
    }
    CRealFFT fft(size);
    std::vector<float> bins(size + 2);
    fft.forward(windowed.data(), bins.data());
    std::vector<double> db(size / 2 + 1);
    double top = 0.0;
    for (int k = 0; k <= size / 2; ++k)
        top = std::max(top, std::hypot(double(bins[2 * k]), double(bins[2 * k + 1])));
    for (int k = 0; k <= size / 2; ++k)
        db[k] = 20.0 * std::log10(std::hypot(double(bins[2 * k]), double(bins[2 * k + 1])) / top + 1e-30);
    return db;
}

}  // namespace

TEST(COscillatorTableKernel, SawAtFiveKilohertzHasNoAliasPartials)
{
    auto f = std::make_unique<Fixture>();
    Fixture& fx = *f;
    fx.setLevels(0, 0.0f);
    fx.start(0, 5000.0f);
    ASSERT_NEAR(fx.voice(0).groups[0].slots[0].slotFrequency, 5000.0f, 0.5f);
    constexpr int kSize = 8192;
    const Stereo out = render(fx, 0, 0, kSize / kBlock);
    ASSERT_TRUE(testsupport::allFinite(out.left));
    const std::vector<double> db = spectrumDb(out.left, kSize);
    const double binHz = 44100.0 / kSize;
    double worstAlias = -300.0;
    double fundamental = -300.0;
    for (int k = 1; k <= kSize / 2; ++k) {
        const double hz = k * binHz;
        const double nearestHarmonic = std::round(hz / 5000.0) * 5000.0;
        // The window's main lobe spans four bins either side of a partial.
        if (std::fabs(hz - nearestHarmonic) <= 5 * binHz && nearestHarmonic > 0.0) {
            if (nearestHarmonic == 5000.0)
                fundamental = std::max(fundamental, db[k]);
            continue;
        }
        worstAlias = std::max(worstAlias, db[k]);
    }
    EXPECT_GT(fundamental, -0.1);
    EXPECT_LT(worstAlias, -70.0);
}

TEST(COscillatorTableKernel, GroupZeroWithOneUnisonVoiceIsMono)
{
    auto f = std::make_unique<Fixture>();
    Fixture& fx = *f;
    fx.setLevels(1, 0.0f);
    fx.osc.unisonCount = 3;
    // One sounding pair: only slot 0 plays, whatever unisonCount and the pairs say.
    fx.voice(1).unisonPairCount = 1;
    fx.voice(1).unisonPairs[0][0] = 0.2f;
    fx.voice(1).unisonPairs[0][1] = 0.9f;
    fx.start(1, 330.0f);
    const Stereo out = render(fx, 1, 0, 8);
    EXPECT_EQ(out.left, out.right);
    EXPECT_GT(testsupport::rms(out.left), 0.1);

    // With three sounding pairs each slot goes through its own pair.
    fx.voice(1).unisonPairCount = 3;
    for (int k = 0; k < 3; ++k) {
        fx.voice(1).unisonPairs[k][0] = k == 1 ? 1.0f : 0.0f;
        fx.voice(1).unisonPairs[k][1] = k == 2 ? 1.0f : 0.0f;
    }
    fx.voice(1).unisonRatios[2] = 1.5f;
    fx.start(1, 330.0f);
    const Stereo spread = render(fx, 1, 0, 16);
    EXPECT_GT(testsupport::rms(spread.left), 0.1);
    EXPECT_NE(spread.left, spread.right);
    EXPECT_NEAR(testsupport::zeroCrossingFrequency(spread.right, 44100.0) /
                    testsupport::zeroCrossingFrequency(spread.left, 44100.0),
                1.5, 0.1);
}

TEST(COscillatorTableKernel, ChorderPanCases)
{
    struct Row {
        const char* name;
        float pan;
        double leftShare;
        double rightShare;
    };
    const Row rows[] = {{"hard left", 0.0f, 1.0, 0.0}, {"hard right", 1.0f, 0.0, 1.0}, {"centre", 0.5f, 1.0, 1.0},
                        {"a quarter right", 0.75f, 0.5, 1.0}};
    auto f = std::make_unique<Fixture>();
    Fixture& fx = *f;
    // Group 0 of voice 0 is the reference: the same note at the same level.
    fx.setLevels(0, 0.0f);
    fx.start(0, 440.0f);
    const double reference = testsupport::rms(render(fx, 0, 0, 8).left);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fx.setLevels(2, 0.0f);
        fx.voice(2).groups[1].active = 1;
        fx.voice(2).groups[1].ratio = 1.0f;
        // Normalised 0.5 is level 1 in the volume's 0..2 range.
        fx.volumes[2][1] = 0.5f;
        fx.pans[2][1] = row.pan;
        fx.start(2, 440.0f);
        const Stereo out = render(fx, 2, 1, 8);
        // Every start plays from phase 0, so the reference holds sample for sample.
        EXPECT_NEAR(testsupport::rms(out.left), row.leftShare * reference, 1e-4);
        EXPECT_NEAR(testsupport::rms(out.right), row.rightShare * reference, 1e-4);
        if (row.leftShare == 0.0) {
            EXPECT_TRUE(testsupport::isSilent(out.left, 1e-12f));
        }
        if (row.rightShare == 0.0) {
            EXPECT_TRUE(testsupport::isSilent(out.right, 1e-12f));
        }
        // Both channels carry one signal: their ratio is the ratio of the pan gains.
        for (int i = 0; i < 512; i += 29)
            EXPECT_NEAR(out.left[i] * row.rightShare, out.right[i] * row.leftShare, 1e-6) << i;
    }
}

TEST(COscillatorTableKernel, SilentChorderNoteFreezesItsPhase)
{
    auto f = std::make_unique<Fixture>();
    Fixture& fx = *f;
    for (int v : {3, 4}) {
        fx.setLevels(v, 0.0f);
        fx.voice(v).groups[1].active = 1;
        fx.voice(v).groups[1].ratio = 1.0f;
        fx.volumes[v][1] = 1.0f;
        fx.pans[v][1] = 0.5f;
        fx.start(v, 250.0f);
    }
    const Stereo steady = render(fx, 4, 1, 2);
    render(fx, 3, 1, 1);
    fx.volumes[3][1] = 0.0f;
    const double phaseBefore = fx.player(3, 1, 0).state->phase;
    const Stereo silent = render(fx, 3, 1, 1, 1.0f, 0.25f);
    // The outputs are left as they were and the player did not move.
    EXPECT_TRUE(std::all_of(silent.left.begin(), silent.left.end(), [](float s) { return s == 0.25f; }));
    EXPECT_EQ(fx.player(3, 1, 0).state->phase, phaseBefore);
    fx.volumes[3][1] = 1.0f;
    const Stereo resumed = render(fx, 3, 1, 1);
    for (int i = 0; i < kBlock; ++i)
        ASSERT_NEAR(resumed.left[i], steady.left[kBlock + i], 1e-6f) << i;
}

TEST(COscillatorTableKernel, GainScalesTheMixBeforeTheSubOscillator)
{
    auto f = std::make_unique<Fixture>();
    Fixture& fx = *f;
    // Voice 5: mix only. Voices 6 and 7: mix and sub oscillator, at gain 1 and 0.5.
    const float subLevels[3] = {0.0f, 0.8f, 0.8f};
    for (int i = 0; i < 3; ++i) {
        fx.setLevels(5 + i, subLevels[i]);
        fx.start(5 + i, 300.0f);
    }
    const Stereo mix = render(fx, 5, 0, 4);
    const Stereo full = render(fx, 6, 0, 4);
    const Stereo half = render(fx, 7, 0, 4, 0.5f);
    double worst = 0.0;
    for (size_t i = 0; i < mix.left.size(); ++i) {
        const double sub = full.left[i] - mix.left[i];
        worst = std::max(worst, std::fabs(half.left[i] - (0.5 * mix.left[i] + sub)));
    }
    EXPECT_LT(worst, 1e-5);
    // The sub oscillator sounds, an octave and more below the note.
    EXPECT_GT(testsupport::rms(full.left.data(), full.left.size()) - testsupport::rms(mix.left.data(), mix.left.size()),
              0.01);

    // An inverted sub oscillator subtracts the same signal.
    fx.voice(6).subOscInvert = 1;
    fx.setLevels(5, 0.0f);
    fx.setLevels(6, 0.8f);
    fx.start(6, 300.0f);
    fx.start(5, 300.0f);
    const Stereo mixAgain = render(fx, 5, 0, 4);
    const Stereo inverted = render(fx, 6, 0, 4);
    for (size_t i = 0; i < mix.left.size(); i += 37)
        EXPECT_NEAR(inverted.left[i] - mixAgain.left[i], -(full.left[i] - mix.left[i]), 1e-5) << i;
}

TEST(COscillatorTableKernel, GroupZeroPublishesTwiceItsLeadPlayersVibrato)
{
    auto f = std::make_unique<Fixture>();
    Fixture& fx = *f;
    fx.setLevels(9, 0.0f);
    fx.start(9, 440.0f);
    fx.player(9).setVibratoShape(0);
    fx.player(9).setVibrato(5.0f, 0.5f);
    fx.player(9).setVibratoFade(0.0f);
    render(fx, 9, 0, 3);
    const float value = fx.player(9).state->vibratoValue;
    EXPECT_NE(value, 0.0f);
    EXPECT_EQ(fx.osc.vibratoModValues[9], 2.0f * value);
}

// Slots the render does not play share their group's wave instead of a copy each; once they
// play, or a fade or a smaller unison count needs their own table, they hold what a copy of
// their own would have held. The second fixture copies every shared wave at once.
TEST(COscillatorTableKernel, SilentSlotsShareTheirWaveAndPlayAsOwnCopiesWould)
{
    auto shared = std::make_unique<Fixture>();
    auto copied = std::make_unique<Fixture>();
    const auto copyAll = [](Fixture& fx) {
        for (int32_t g = 0; g < OscVoice::kGroups; ++g)
            for (int32_t s = 0; s < OscChordGroup::kSlots; ++s)
                fx.player(2, g, s).takeSharedWave();
    };
    for (Fixture* fx : {shared.get(), copied.get()}) {
        fx->setLevels(2, 0.0f);
        fx->osc.unisonCount = 4;
        fx->voice(2).unisonPairCount = 1;
        for (int k = 0; k < 4; ++k) {
            fx->voice(2).unisonPairs[k][0] = 0.25f * float(k + 1);
            fx->voice(2).unisonPairs[k][1] = 1.0f - 0.2f * float(k);
            fx->voice(2).unisonRatios[k] = 1.0f + 0.01f * float(k);
        }
        fx->start(2, 330.0f);
    }
    copyAll(*copied);

    Fixture& fx = *shared;
    EXPECT_FALSE(fx.player(2, 0, 0).holdsSharedWave()) << "the playing slot has its own copy";
    for (int32_t s = 1; s < 4; ++s) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(fx.player(2, 0, s).holdsSharedWave());
        EXPECT_TRUE(fx.player(2, 1, s).holdsSharedWave()) << "an inactive chord group plays nothing";
        const auto* own = reinterpret_cast<const unsigned char*>(fx.player(2, 0, s).state->buffers);
        EXPECT_TRUE(std::all_of(own, own + sizeof(WavePlayerBuffers), [](unsigned char x) { return x == 0; }))
            << "its buffers are unwritten";
        EXPECT_EQ(std::vector<float>(fx.loadedTable(2, 0, s), fx.loadedTable(2, 0, s) + 2049),
                  std::vector<float>(copied->loadedTable(2, 0, s), copied->loadedTable(2, 0, s) + 2049));
    }
    const Stereo single = render(fx, 2, 0, 4);
    EXPECT_GT(testsupport::rms(single.left), 0.1);
    EXPECT_EQ(single.left, render(*copied, 2, 0, 4).left);

    // All four play and fade from the waves they held to a darker one.
    for (Fixture* f : {shared.get(), copied.get()}) {
        f->voice(2).unisonPairCount = 4;
        f->osc.manipulator.setRowParam(2, CTableManipulator::kLPF, 0.3f);
        f->osc.manipulator.renderRow(2);
        f->osc.reloadVoiceWaves(2);
    }
    const Stereo wide = render(fx, 2, 0, 16);
    const Stereo wideCopied = render(*copied, 2, 0, 16);
    EXPECT_EQ(wide.left, wideCopied.left);
    EXPECT_EQ(wide.right, wideCopied.right);
    EXPECT_NE(wide.left, wide.right);
    for (int32_t s = 0; s < 4; ++s)
        EXPECT_FALSE(fx.player(2, 0, s).holdsSharedWave()) << s;

    // Back to one pair, then to two slots: slots 2 and 3 stay out of the next load and keep
    // the wave they shared, not the next one.
    for (Fixture* f : {shared.get(), copied.get()}) {
        f->voice(2).unisonPairCount = 1;
        f->start(2, 330.0f);
    }
    copyAll(*copied);
    for (Fixture* f : {shared.get(), copied.get()}) {
        f->osc.unisonCount = 2;
        f->osc.manipulator.setRowParam(2, CTableManipulator::kLPF, 1.0f);
        f->start(2, 500.0f);
    }
    for (int32_t s : {2, 3}) {
        SCOPED_TRACE(s);
        EXPECT_FALSE(fx.player(2, 1, s).holdsSharedWave());
        EXPECT_EQ(std::vector<float>(fx.loadedTable(2, 1, s), fx.loadedTable(2, 1, s) + 2049),
                  std::vector<float>(copied->loadedTable(2, 1, s), copied->loadedTable(2, 1, s) + 2049));
    }
    EXPECT_NE(std::vector<float>(fx.loadedTable(2, 1, 1), fx.loadedTable(2, 1, 1) + 2049),
              std::vector<float>(fx.loadedTable(2, 1, 2), fx.loadedTable(2, 1, 2) + 2049))
        << "slot 1 took the new wave";
}

// Group 0's silent slots share slot 0's own table: its block of shared waves stays unwritten.
// Fading loads swap slot 0's two tables, so a later one writes the table slots past the unison
// count still share; they keep their wave, as own copies would, and play as those would.
TEST(COscillatorTableKernel, GroupZerosSilentSlotsShareItsLeadTableAndKeepTheirWave)
{
    auto shared = std::make_unique<Fixture>();
    auto copied = std::make_unique<Fixture>();
    const auto table = [](Fixture& fx, int32_t s) {
        return std::vector<float>(fx.loadedTable(2, 0, s), fx.loadedTable(2, 0, s) + 2049);
    };
    for (Fixture* fx : {shared.get(), copied.get()}) {
        fx->setLevels(2, 0.0f);
        fx->osc.unisonCount = 4;
        fx->voice(2).unisonPairCount = 1;
        for (int k = 0; k < 4; ++k) {
            fx->voice(2).unisonPairs[k][0] = 0.2f + 0.2f * float(k);
            fx->voice(2).unisonPairs[k][1] = 0.8f - 0.2f * float(k);
            fx->voice(2).unisonRatios[k] = 1.0f + 0.005f * float(k);
        }
        fx->start(2, 330.0f);
    }
    for (int32_t s = 0; s < 4; ++s)
        copied->player(2, 0, s).takeSharedWave();

    Fixture& fx = *shared;
    const float* lead = fx.player(2, 0, 0).state->current->samples;
    for (int32_t s = 1; s < 4; ++s) {
        SCOPED_TRACE(s);
        ASSERT_TRUE(fx.player(2, 0, s).holdsSharedWave());
        EXPECT_EQ(fx.loadedTable(2, 0, s), lead);
    }
    const float* block = fx.osc.sharedWaveBlock(2, 0);
    EXPECT_TRUE(std::all_of(block, block + 2049, [](float x) { return x == 0.0f; })) << "group 0 wrote its block";
    const std::vector<float> first = table(fx, 1);

    // Two slots count; an octave and then two up load with fades into slot 0 (and slot 1), the
    // render between them finishing slot 0's fade.
    for (Fixture* f : {shared.get(), copied.get()}) {
        f->osc.unisonCount = 2;
        for (float frequency : {660.0f, 1320.0f}) {
            f->voice(2).frequency = frequency;
            f->osc.rebuildVoiceTables(2, false, true);
            render(*f, 2, 0, 4);
        }
    }
    for (int32_t s : {2, 3}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(table(fx, s), first) << "a slot past the count kept its wave";
        EXPECT_EQ(table(fx, s), table(*copied, s));
    }
    EXPECT_NE(std::vector<float>(lead, lead + 2049), first) << "slot 0 wrote the table the slots shared";

    for (Fixture* f : {shared.get(), copied.get()}) {
        f->osc.unisonCount = 4;
        f->voice(2).unisonPairCount = 4;
    }
    const Stereo wide = render(fx, 2, 0, 8);
    EXPECT_GT(testsupport::rms(wide.left), 0.1);
    const Stereo wideCopied = render(*copied, 2, 0, 8);
    EXPECT_EQ(wide.left, wideCopied.left);
    EXPECT_EQ(wide.right, wideCopied.right);
    EXPECT_NE(wide.left, wide.right);
}

// The silent slots of chord groups that do not sound share the table cache's wave, held for them
// (voices playing one table share one), instead of a copy in each group's block. Through more
// waves than the cache keeps (some of them past what it holds, which copy again), a table change
// and deactivation, they hold and play what own copies would; the second fixture copies every
// shared wave at once.
TEST(COscillatorTableKernel, SilentChordGroupsShareOneHeldWaveAndPlayAsOwnCopiesWould)
{
    auto shared = std::make_unique<Fixture>();
    auto copied = std::make_unique<Fixture>();
    const auto copyAll = [](Fixture& fx, int32_t v) {
        for (int32_t g = 0; g < OscVoice::kGroups; ++g)
            for (int32_t s = 0; s < OscChordGroup::kSlots; ++s)
                fx.player(v, g, s).takeSharedWave();
    };
    const auto table = [](Fixture& fx, int32_t v, int32_t g, int32_t s) {
        return std::vector<float>(fx.loadedTable(v, g, s), fx.loadedTable(v, g, s) + 2049);
    };
    const int32_t voices[] = {2, 3, 4};
    for (Fixture* fx : {shared.get(), copied.get()}) {
        fx->osc.unisonCount = 3;
        for (int32_t v : voices) {
            fx->setLevels(v, 0.0f);
            fx->volumes[v][1] = 1.0f;
            fx->pans[v][1] = 0.5f;
            fx->start(v, 220.0f * float(v));
        }
    }
    for (int32_t v : voices)
        copyAll(*copied, v);

    Fixture& fx = *shared;
    const float* wave = fx.loadedTable(2, 1, 0);
    for (int32_t v : voices)
        for (int32_t s = 0; s < 3; ++s) {
            SCOPED_TRACE(testing::Message() << "voice " << v << " slot " << s);
            ASSERT_TRUE(fx.player(v, 1, s).holdsSharedWave());
            EXPECT_EQ(fx.loadedTable(v, 1, s), wave) << "one wave for every voice";
            const float* block = fx.osc.sharedWaveBlock(v, 1);
            EXPECT_TRUE(std::all_of(block, block + 2049, [](float x) { return x == 0.0f; }));
        }
    // The count of the wave's holders, as a lease of the same wave gives it.
    float scratch[2049];
    const auto holderCount = [&scratch](Fixture& f) {
        const BandLimitedWaveCache::Lease lease = f.osc.manipulator.leaseBandLimitedWave(2, 0.0, scratch, false, true);
        EXPECT_EQ(lease.wave(), f.loadedTable(2, 1, 0));
        return lease.holderCount();
    };
    const int32_t* holders = holderCount(fx);
    ASSERT_NE(holders, nullptr);
    EXPECT_EQ(*holders, 9);

    // Forty more voices, each of its own darker table: more waves than the cache keeps.
    for (Fixture* f : {shared.get(), copied.get()})
        for (int32_t v = 10; v < 50; ++v) {
            f->osc.manipulator.setRowParam(v, CTableManipulator::kLPF, 0.3f + 0.01f * float(v));
            f->start(v, 100.0f + 37.0f * float(v));
        }
    for (int32_t v = 10; v < 50; ++v)
        copyAll(*copied, v);
    for (int32_t v = 10; v < 50; v += 13)
        EXPECT_EQ(table(fx, v, 1, 0), table(*copied, v, 1, 0)) << v;
    for (int32_t v : voices) {
        SCOPED_TRACE(v);
        for (int32_t s = 0; s < 3; ++s)
            EXPECT_EQ(table(fx, v, 1, s), table(*copied, v, 1, s));
        // Played now as three detuned slots, each at its own phase and place in the stereo
        // field, the group sounds as its own copies do.
        for (Fixture* f : {shared.get(), copied.get()}) {
            f->voice(v).unisonPairCount = 3;
            for (int32_t s = 0; s < 3; ++s) {
                f->voice(v).unisonPairs[s][0] = 0.2f + 0.3f * float(s);
                f->voice(v).unisonPairs[s][1] = 0.8f - 0.3f * float(s);
                f->player(v, 1, s).setFrequency(110.0f * float(v) * (1.0f + 0.01f * float(s)));
                f->player(v, 1, s).setPhase(0.1 * s);
            }
        }
        const Stereo out = render(fx, v, 1, 8);
        const Stereo own = render(*copied, v, 1, 8);
        EXPECT_GT(testsupport::rms(out.left), 0.1);
        EXPECT_EQ(out.left, own.left);
        EXPECT_EQ(out.right, own.right);
        EXPECT_NE(out.left, out.right);
        for (int32_t s = 0; s < 3; ++s)
            EXPECT_FALSE(fx.player(v, 1, s).holdsSharedWave());
    }
    EXPECT_EQ(*holders, 0) << "the played slots let go of the wave";

    // Started again, the three share it again; a darker table an octave up then fades in for
    // both groups of every voice at the point own copies fade.
    for (Fixture* f : {shared.get(), copied.get()})
        for (int32_t v : voices)
            f->start(v, 220.0f * float(v));
    for (int32_t v : voices)
        copyAll(*copied, v);
    holders = holderCount(fx);
    ASSERT_NE(holders, nullptr);
    EXPECT_EQ(*holders, 9);
    for (Fixture* f : {shared.get(), copied.get()})
        for (int32_t v : voices) {
            f->osc.manipulator.setRowParam(v, CTableManipulator::kLPF, 0.4f);
            f->osc.manipulator.renderRow(v);
            f->voice(v).frequency = 440.0f * float(v);
            f->osc.rebuildVoiceTables(v, false, true);
        }
    EXPECT_EQ(*holders, 0) << "the fading loads copied the wave first";
    for (int32_t v : voices)
        for (int32_t g : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "voice " << v << " group " << g);
            const Stereo out = render(fx, v, g, 8);
            EXPECT_GT(testsupport::rms(out.left), 0.05);
            EXPECT_EQ(out.left, render(*copied, v, g, 8).left);
        }

    // Deactivation lets go of every wave still held.
    for (int32_t v : voices)
        fx.start(v, 220.0f * float(v));
    holders = holderCount(fx);
    ASSERT_NE(holders, nullptr);
    EXPECT_EQ(*holders, 9);
    fx.osc.releaseVoicePlayers();
    EXPECT_EQ(*holders, 0);
}

// A sub oscillator that first sounds after its voice started plays what a load at the start gave
// it: the start only claims the wave and the player takes it as it sounds. The second fixture
// takes every claim at once, as the start used to load it. Rows: switched on after silent
// blocks, after a new shape was set meanwhile, and after so many other pitches that the cache
// replaced the entries the voices claimed.
TEST(COscillatorTableKernel, ASubOscillatorSwitchedOnLaterPlaysTheWaveItsStartClaimed)
{
    struct Row {
        const char* name;
        bool newShape;
        int32_t otherPitches;
    };
    const Row rows[] = {{"switched on", false, 0},
                        {"after a new shape", true, 0},
                        {"after the cache replaced its entries", false, 200}};
    constexpr int32_t kVoices = 6;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto lazy = std::make_unique<Fixture>();
        auto eager = std::make_unique<Fixture>();
        for (Fixture* fx : {lazy.get(), eager.get()}) {
            const auto start = [&](int32_t v, float frequency) {
                fx->setLevels(v, 0.0f);
                fx->start(v, frequency);
                if (fx == eager.get())
                    fx->osc.takePendingSubOscWave(fx->voice(v));
            };
            for (int32_t v = 0; v < kVoices; ++v)
                start(v, 97.0f * float(v + 1) + 13.0f);
            for (int32_t n = 0; n < row.otherPitches; ++n)
                start(40 + n % 40, 1000.0f + 37.0f * float(n));
            if (row.newShape)
                fx->osc.setSubOscShape(2);
        }
        EXPECT_EQ(lazy->voice(0).voicePlayer->state->buffersWritten, 0) << "a silent sub oscillator writes no table";
        for (int32_t v = 0; v < kVoices; ++v) {
            SCOPED_TRACE(v);
            const Stereo silent = render(*lazy, v, 0, 2);
            EXPECT_EQ(silent.left, render(*eager, v, 0, 2).left);
            lazy->subLevels[v] = 0.8f;
            eager->subLevels[v] = 0.8f;
            const Stereo a = render(*lazy, v, 0, 6);
            const Stereo b = render(*eager, v, 0, 6);
            EXPECT_EQ(a.left, b.left);
            EXPECT_EQ(a.right, b.right);
            // The sub oscillator sounds in what is compared.
            EXPECT_GT(testsupport::rms(a.left.data() + kBlock, a.left.size() - kBlock),
                      testsupport::rms(silent.left.data(), silent.left.size()) + 0.01);
        }
    }
}
