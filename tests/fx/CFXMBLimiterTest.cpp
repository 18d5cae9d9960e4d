/*
 * Checks the three-band limiter, whose bands are limited apart, delayed by 110 frames and summed
 * again. Under the ceiling the output is held against the multiband distortion at its defaults;
 * over it, band gains and settled peaks are measured. Part of the state moves per process call:
 * the splits glide one step and a mute fades over the whole call, so the way a signal is cut into
 * calls matters to the results. Solo, mute and split rules are tested for single changes and for
 * loads, which keep the switches as stored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "EffectHarness.h"
#include "InsertFXTestSupport.h"
#include "framework/CPropertyManager.h"
#include "source/editor/fx/CFXMBLimiterEditor.h"
#include "source/fx/effects/CFXMBDistortion.h"
#include "source/fx/effects/CFXMBLimiter.h"
#include "support/TestSupport.h"

namespace {

using fxtest::EffectRef;
using MB = CFXMBLimiter;

constexpr size_t kLatency = 110;

// A bare property chunk holding only the given keys and values.
std::vector<uint8_t> chunkWith(const std::vector<std::pair<std::string, float>>& values)
{
    Ostra::CPropertyManager manager;
    int32_t id = 0;
    for (const auto& [key, value] : values)
        manager.getProperty(Ostra::EffectParameterRow{key, key, key, 0.0f, 20000.0f, value, value, true, 0.0f, 1, id++});
    void* chunk = nullptr;
    const int32_t size = manager.getChunk(&chunk);
    const auto* bytes = static_cast<const uint8_t*>(chunk);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// Amplitude of a sine of a whole number of Hz over one second of the output.
double amplitudeAt(const std::vector<float>& out, size_t from, double frequency)
{
    // The phase counts from the start of the measured second. Its origin only shifts weight
    // between s and c and leaves the root of their squares alone, so the 110 frames of delay do
    // not alter the amplitude either.
    double s = 0.0;
    double c = 0.0;
    for (size_t i = 0; i < 44100; ++i) {
        const double phase = 2.0 * M_PI * frequency * double(i) / 44100.0;
        s += double(out[from + i]) * std::sin(phase);
        c += double(out[from + i]) * std::cos(phase);
    }
    return 2.0 * std::sqrt(s * s + c * c) / 44100.0;
}

class CFXMBLimiterTest : public fxtest::ContentLocationTest {
protected:
    // Reset, as a slot's effect is before it runs: the crossovers sit at their targets.
    EffectRef<MB> make()
    {
        // A missing effect, or one of another type, becomes null and is passed on as null for the
        // table test to assert against; hence the check before the reset.
        auto* effect = dynamic_cast<MB*>(harness.manager().createEffect(25));
        if (effect)
            effect->reset();
        return EffectRef<MB>(effect);
    }

    void set(CInsertFX* effect, int32_t id, float value) { effect->getProperty(id)->setValue(value); }

    struct Flags {
        bool mute[3];
        bool solo[3];
    };

    // The mute gain read here is the target and switches at once; the gain applied to the band,
    // kept in its band record, follows only during the next process call.
    void expectFlags(MB* effect, const Flags& flags)
    {
        for (int32_t band = 0; band < 3; ++band) {
            SCOPED_TRACE(band);
            EXPECT_EQ(effect->isMuted(band), flags.mute[band]);
            EXPECT_EQ(effect->isSoloed(band), flags.solo[band]);
            EXPECT_EQ(effect->getMuteGain(band), flags.mute[band] ? 0.0f : 1.0f);
            EXPECT_EQ(effect->getProperty(MB::kMute1 + band)->getValue(), flags.mute[band] ? 1.0f : 0.0f);
            EXPECT_EQ(effect->getProperty(MB::kSolo1 + band)->getValue(), flags.solo[band] ? 1.0f : 0.0f);
        }
    }

    fxtest::EffectHarness harness;
};

TEST_F(CFXMBLimiterTest, TheFactoryMakesItWithItsTableAndLinkedSplitRanges)
{
    EffectRef<MB> effect = make();
    ASSERT_NE(effect.get(), nullptr);
    EXPECT_STREQ(effect->getName(), "MB Limiter");
    std::vector<fxtest::ExpectedRow> rows = {
        {"FreqB0B1", "Split Freq. B1-B2", "FreqB1B2", 40.0f, 10000.0f / 1.4f, 2000.0f, 0.0f, 5},
        {"FreqB1B2", "Split Freq. B2-B3", "FreqB2B3", 1.4f * 2000.0f, 18000.0f, 10000.0f, 0.0f, 5},
    };
    const char* const kinds[] = {"PreGain", "Release", "PostGain", "Treshold"};
    const char* const names[] = {"PreGain Band", "Release Band", "PostGain Band", "Threshold Band"};
    const char* const shortNames[] = {"PreGain B", "Release B", "PostGain B", "Threshold B"};
    const float mins[] = {-24.0f, 0.5f, -24.0f, -24.0f};
    const float maxs[] = {24.0f, 1000.0f, 24.0f, 0.0f};
    const float values[] = {0.0f, 100.0f, 0.0f, 0.0f};
    const float curves[] = {0.0f, 10.0f, 0.0f, 0.0f};
    const int32_t units[] = {4, 0, 4, 4};
    std::vector<std::string> texts;
    // The rows are filled from c_str() pointers, and a vector that regrows would invalidate those
    // taken earlier, because short strings keep their characters inside the string object. Room
    // for 64 covers the 4 x 3 x 3 = 36 texts of the band rows and the 6 x 2 = 12 of the switches.
    texts.reserve(64);
    for (int32_t kind = 0; kind < 4; ++kind)
        for (int32_t band = 0; band < 3; ++band) {
            texts.push_back("B" + std::to_string(band) + "_" + kinds[kind]);
            texts.push_back(names[kind] + std::to_string(band + 1));
            texts.push_back(shortNames[kind] + std::to_string(band + 1));
        }
    for (size_t t = 0; t < texts.size(); t += 3) {
        // Three texts to a row and three bands to a kind make nine texts per kind: t = 27 starts
        // the fourth kind, the threshold.
        const size_t kind = t / 9;
        rows.push_back({texts[t].c_str(), texts[t + 1].c_str(), texts[t + 2].c_str(), mins[kind], maxs[kind],
                        values[kind], curves[kind], units[kind]});
    }
    rows.push_back({"DistMix", "Mix", "Mix", 0.0f, 1.0f, 1.0f, 0.0f, 1});
    for (const char* key : {"MuteB0", "MuteB1", "MuteB2", "SoloB0", "SoloB1", "SoloB2"}) {
        const std::string k = key;
        texts.push_back(k);
        // The keys count from 0 and the names from 1: for MuteB1, k[5] is '1' and the name becomes
        // Mute Band 2.
        texts.push_back((k[0] == 'M' ? "Mute Band " : "Solo Band ") + std::string(1, char('1' + (k[5] - '0'))));
    }
    for (size_t t = 36; t < texts.size(); t += 2)
        rows.push_back({texts[t].c_str(), texts[t + 1].c_str(), texts[t + 1].c_str(), 0.0f, 1.0f, 0.0f, 0.0f, 8, false});
    fxtest::expectRows(effect.get(), rows);
    EXPECT_EQ(effect->getLatency(), 110);
    effect->createEditor();
    EXPECT_NE(dynamic_cast<Merra::CFXMBLimiterEditor*>(effect->getEditor()), nullptr);
}

TEST_F(CFXMBLimiterTest, UnderTheCeilingItIsTheCrossoverSumDelayed)
{
    EffectRef<MB> effect = make();
    // The multiband distortion at level 0 and full mix is the same crossover tree, summed.
    EffectRef<CFXMBDistortion> reference = harness.make<CFXMBDistortion>(14);
    // The limiter was reset in make(); the reference gets its own reset so that both crossovers
    // start on their targets.
    reference->reset();
    const std::vector<float> left = testsupport::noise(4096, 7, 0.3f);
    const std::vector<float> right = testsupport::noise(4096, 8, 0.3f);
    const fxtest::HarnessRender out = harness.run(effect.get(), left, right);
    const fxtest::HarnessRender sum = harness.run(reference.get(), left, right);
    for (size_t i = 0; i < kLatency; ++i)
        ASSERT_EQ(out.left[i], 0.0f) << i;
    float largest = 0.0f;
    for (size_t i = 0; i + kLatency < left.size(); ++i) {
        // The reference has no lookahead, so its frame i is compared with frame i + 110 of the
        // limiter, and one worst difference covers both channels.
        largest = std::max(largest, std::fabs(out.left[i + kLatency] - sum.left[i]));
        largest = std::max(largest, std::fabs(out.right[i + kLatency] - sum.right[i]));
    }
    // Float rounding of the band signals only.
    EXPECT_LT(largest, 1e-5f);
    for (int32_t band = 0; band < 3; ++band)
        EXPECT_EQ(*effect->getBand(band), 1.0f);
}

TEST_F(CFXMBLimiterTest, TheBandsSumToAFlatResponse)
{
    EffectRef<MB> effect = make();
    for (double frequency : {50.0, 1000.0, 2000.0, 6000.0, 10000.0, 16000.0}) {
        SCOPED_TRACE(frequency);
        const std::vector<float> signal = testsupport::sine(frequency, 44100.0, 44100 + 8192, 0.4f);
        const fxtest::HarnessRender out = harness.run(effect.get(), signal);
        const double gain = amplitudeAt(out.left, 8192, frequency) / 0.4;
        EXPECT_NEAR(20.0 * std::log10(gain), 0.0, 0.01);
    }
}

TEST_F(CFXMBLimiterTest, EachBandIsLimitedToItsThreshold)
{
    EffectRef<MB> effect = make();
    set(effect.get(), MB::kThreshold1, -6.0f);
    const std::vector<float> low = testsupport::sine(100.0, 44100.0, 16384, 0.9f);
    fxtest::HarnessRender out = harness.run(effect.get(), low);
    const std::vector<float> settled(out.left.begin() + 8192, out.left.end());
    // The low band carries nearly all of a 100 Hz sine; the mid band's share is under 1 %.
    EXPECT_NEAR(testsupport::peak(settled), 0.5f, 0.01f);
    // Two views of the same limiting: the peak falls from 0.9 to the -6 dB ceiling of about 0.5,
    // and the band's gain is their ratio, 0.5 / 0.9 = 0.556. The top band hardly sees the tone and
    // stays at exactly 1.
    EXPECT_NEAR(*effect->getBand(0), 0.5f / 0.9f, 0.02f);
    EXPECT_EQ(*effect->getBand(2), 1.0f);
    effect->createEditor();
    auto* editor = static_cast<Merra::CFXMBLimiterEditor*>(effect->getEditor());
    // Addresses are compared, not values: a meter points at the gain inside the effect, so it
    // follows later changes without being told and depends on the effect staying alive.
    EXPECT_EQ(editor->getMeter(0)->getBandGain(), effect->getBand(0));
    EXPECT_EQ(editor->getMeter(1)->getBandGain(), effect->getBand(1));
    EXPECT_EQ(effect->getBand(3), nullptr);

    // Post-gain and pre-gain move the band; mix 0 leaves it unlimited.
    set(effect.get(), MB::kThreshold1, 0.0f);
    set(effect.get(), MB::kPostGain1, -6.0f);
    set(effect.get(), MB::kPreGain1, 0.0f);
    effect->reset();
    out = harness.run(effect.get(), low);
    EXPECT_NEAR(testsupport::peak(std::vector<float>(out.left.begin() + 8192, out.left.end())), 0.9f * 0.501f, 0.01f);
    set(effect.get(), MB::kPostGain1, 0.0f);
    set(effect.get(), MB::kPreGain1, 12.0f);
    set(effect.get(), MB::kMix, 0.0f);
    effect->reset();
    // With 12 dB of pre-gain the wet band would be held at its 0 dB ceiling of 1.0; a peak of 0.9
    // shows that only the unlimited signal is heard.
    out = harness.run(effect.get(), low);
    EXPECT_NEAR(testsupport::peak(std::vector<float>(out.left.begin() + 8192, out.left.end())), 0.9f, 0.01f);
}

TEST_F(CFXMBLimiterTest, SplitRangesStayAFactorApart)
{
    EffectRef<MB> effect = make();
    Ostra::ParameterProperty* lower = effect->getProperty(MB::kLowerSplit);
    Ostra::ParameterProperty* upper = effect->getProperty(MB::kUpperSplit);
    // The order matters, since each split is limited by the other. The upper one goes first
    // because 12000 / 1.4 = 8571 makes room for 7500, where the default of 10000 would cap the
    // lower at 7142.86. On the way back the lower goes first, as its 7500 holds the upper at 10500
    // or more.
    upper->setValue(12000.0f);
    lower->setValue(7500.0f);
    EXPECT_FLOAT_EQ(upper->getMin(), 10500.0f);
    EXPECT_FLOAT_EQ(upper->getValue(), 12000.0f);
    EXPECT_FLOAT_EQ(effect->getLowerSplitTarget(), 7500.0f);
    lower->setValue(2000.0f);
    upper->setValue(8000.0f);
    EXPECT_FLOAT_EQ(lower->getMax(), 8000.0f / 1.4f);

    struct Case {
        float storedLower;
        float storedUpper;
        float lower;
        float upper;
    };
    const std::vector<Case> cases = {
        {9000.0f, 16000.0f, 9000.0f, 16000.0f},      // above the row's 7500, still 1.4 apart: kept
        {7500.0f, 9000.0f, 7500.0f, 10500.0f},       // too close: the upper split moves up
        {15000.0f, 16000.0f, 12857.143f, 18000.0f},  // the upper one cannot: the lower moves down
        {10.0f, 30000.0f, 40.0f, 18000.0f},          // outside every range
    };
    // Stored pairs are weighed together: 9000 and 16000 pass because 1.4 x 9000 = 12600, while
    // 7500 needs 10500 and lifts 9000 to it. For 15000 the need is 21000, past the limit of 18000,
    // so the lower split falls to 18000 / 1.4 = 12857.143.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedLower);
        const std::vector<uint8_t> chunk = chunkWith({{"FreqB0B1", c.storedLower}, {"FreqB1B2", c.storedUpper}});
        effect->setChunk(chunk.data(), int32_t(chunk.size()));
        EXPECT_NEAR(lower->getValue(), c.lower, 0.01f);
        EXPECT_NEAR(upper->getValue(), c.upper, 0.01f);
        // The load ends with a reset: the crossovers sit at their targets.
        EXPECT_EQ(effect->getLowerSplit(), lower->getValue());
        EXPECT_EQ(effect->getUpperSplit(), upper->getValue());
        EXPECT_DOUBLE_EQ(effect->getSplitter().getBandStage(0).left.getFrequency(), double(lower->getValue()));
        EXPECT_DOUBLE_EQ(effect->getSplitter().getStage().right.getFrequency(), double(upper->getValue()));
    }
}

TEST_F(CFXMBLimiterTest, ASplitChangeGlidesOncePerBlock)
{
    EffectRef<MB> effect = make();
    const CCrossoverBank& crossover = effect->getSplitter().getBandStage(0).left;
    set(effect.get(), MB::kLowerSplit, 3000.0f);
    const std::vector<float> frame(1, 0.0f);
    harness.run(effect.get(), frame, 1);
    // Each process call covers 1 % of what is left: 2000 + 0.01 x 1000 = 2010, then 2010 + 0.01 x
    // 990 = 2019.9.
    EXPECT_NEAR(effect->getLowerSplit(), 2010.0f, 1e-3f);
    EXPECT_NEAR(crossover.getFrequency(), 2010.0, 1e-3);
    harness.run(effect.get(), frame, 1);
    EXPECT_NEAR(effect->getLowerSplit(), 2019.9f, 1e-3f);
    // A block of many frames glides as far as a block of one.
    harness.run(effect.get(), std::vector<float>(64, 0.0f));
    EXPECT_NEAR(effect->getLowerSplit(), 3000.0f - 1000.0f * 0.99f * 0.99f * 0.99f, 1e-2f);

    double applied = crossover.getFrequency();
    // Three calls have run by now. The loop goes on one call at a time until a call leaves the
    // filter frequency as it was, with 2000 as a stop in case that does not happen.
    int32_t blocks = 3;
    for (; blocks < 2000; ++blocks) {
        harness.run(effect.get(), frame, 1);
        if (crossover.getFrequency() == applied)
            break;
        applied = crossover.getFrequency();
    }
    // 1000 x 0.99^n falls to 0.707 after 722 blocks; the glide itself goes on towards 3000.
    EXPECT_NEAR(double(blocks), 722.0, 2.0);
    // The last redesign is the last one still more than sqrt(0.5) away, within one 1 % step.
    EXPECT_GT(std::fabs(applied - 3000.0), 0.7071);
    // The next step, 1 % nearer, was no longer applied, so 0.99 times this distance is at most
    // 0.7071, which bounds the distance at 0.7142.
    EXPECT_LT(std::fabs(applied - 3000.0), 0.7071 / 0.99);
    // Twenty more calls of 64 frames: the glided value still closes in, to about 1000 x 0.99^742 =
    // 0.58 Hz, while the filter keeps its last tuning.
    harness.run(effect.get(), std::vector<float>(64 * 20, 0.0f));
    EXPECT_EQ(crossover.getFrequency(), applied);
    EXPECT_LT(std::fabs(effect->getLowerSplit() - 3000.0f), 0.7f);
}

TEST_F(CFXMBLimiterTest, SoloAndMuteSequences)
{
    struct Step {
        int32_t id;
        float value;
        Flags after;
    };
    constexpr int32_t kMute1 = MB::kMute1;
    constexpr int32_t kSolo1 = MB::kSolo1;
    // Muting a soloed band takes its solo away, and unmuting a band beside a solo gives it one: in
    // the third sequence solo 1 mutes 2 and 3, unmuting 2 adds a solo, and muting 1 leaves 2 as
    // the only solo.
    const std::vector<std::pair<const char*, std::vector<Step>>> sequences = {
        {"solo 3, solo 1, un-solo 1, un-solo 3",
         {{kSolo1 + 2, 1.0f, {{true, true, false}, {false, false, true}}},
          {kSolo1 + 0, 1.0f, {{false, true, false}, {true, false, true}}},
          {kSolo1 + 0, 0.0f, {{true, true, false}, {false, false, true}}},
          {kSolo1 + 2, 0.0f, {{false, false, false}, {false, false, false}}}}},
        {"all three soloed ends with none",
         {{kSolo1 + 0, 1.0f, {{false, true, true}, {true, false, false}}},
          {kSolo1 + 1, 1.0f, {{false, false, true}, {true, true, false}}},
          {kSolo1 + 2, 1.0f, {{false, false, false}, {false, false, false}}}}},
        {"unmuting while another band is soloed solos it",
         {{kSolo1 + 0, 1.0f, {{false, true, true}, {true, false, false}}},
          {kMute1 + 1, 0.0f, {{false, false, true}, {true, true, false}}},
          {kMute1 + 0, 1.0f, {{true, false, true}, {false, true, false}}}}},
        {"a mute without solos only mutes",
         {{kMute1 + 2, 1.0f, {{false, false, true}, {false, false, false}}},
          {kMute1 + 2, 0.0f, {{false, false, false}, {false, false, false}}}}},
    };
    for (const auto& [name, steps] : sequences) {
        SCOPED_TRACE(name);
        EffectRef<MB> effect = make();
        for (size_t s = 0; s < steps.size(); ++s) {
            SCOPED_TRACE(s);
            set(effect.get(), steps[s].id, steps[s].value);
            expectFlags(effect.get(), steps[s].after);
        }
    }
}

TEST_F(CFXMBLimiterTest, LoadsOnlyStoreTheSwitches)
{
    // A pair the logic itself would never leave: band 1 muted beside a soloed band 2.
    const std::vector<uint8_t> chunk = chunkWith({{"MuteB0", 1.0f}, {"SoloB1", 1.0f}});
    // Run through the switch logic, solo 2 would have muted band 3 as well; a load has to leave
    // that switch off.
    const Flags stored = {{true, false, false}, {false, true, false}};
    EffectRef<MB> fromState = make();
    fromState->setChunk(chunk.data(), int32_t(chunk.size()));
    expectFlags(fromState.get(), stored);

    const std::string path = (root / "flags.fxPreset").string();
    ASSERT_TRUE(CInsertFX::savePresetFile(fromState.get(), path.c_str()));
    EffectRef<MB> fromPreset = make();
    ASSERT_TRUE(CInsertFX::loadPresetFile(fromPreset.get(), path.c_str()));
    expectFlags(fromPreset.get(), stored);

    // A saved solo comes back whole.
    EffectRef<MB> soloed = make();
    set(soloed.get(), MB::kSolo1 + 1, 1.0f);
    set(soloed.get(), MB::kThreshold1 + 2, -3.0f);
    const std::vector<uint8_t> saved = fxtest::chunkOf(soloed.get());
    EffectRef<MB> restored = make();
    restored->setChunk(saved.data(), int32_t(saved.size()));
    expectFlags(restored.get(), {{true, false, true}, {false, true, false}});
    EXPECT_FLOAT_EQ(restored->getProperty(MB::kThreshold1 + 2)->getValue(), -3.0f);
}

TEST_F(CFXMBLimiterTest, AMuteFadesTheBandOverOneBlock)
{
    const std::vector<float> tone = testsupport::sine(100.0, 44100.0, 4096, 0.5f);
    // Its first 4096 frames equal the tone, so the last 320 carry on from it without a jump in
    // phase.
    const std::vector<float> rest = testsupport::sine(100.0, 44100.0, 4096 + 320, 0.5f);
    // Only band 1 sounds in both; the second is then muted for one block and unmuted.
    EffectRef<MB> reference = make();
    EffectRef<MB> effect = make();
    // Soloing band 1 mutes the other two, and the long render lets those fades finish and fills
    // the lookahead before the comparison starts.
    for (CInsertFX* fx : {static_cast<CInsertFX*>(reference.get()), static_cast<CInsertFX*>(effect.get())}) {
        set(fx, MB::kSolo1, 1.0f);
        harness.run(fx, tone);
    }
    const std::vector<float> tail(rest.begin() + 4096, rest.end());
    const fxtest::HarnessRender sounding = harness.run(reference.get(), tail);
    set(effect.get(), MB::kMute1, 1.0f);
    EXPECT_EQ(effect->getBandRecord(0).gain, 1.0f);
    fxtest::HarnessRender faded = harness.run(effect.get(), std::vector<float>(tail.begin(), tail.begin() + 64));
    EXPECT_EQ(effect->getBandRecord(0).gain, 0.0f);
    const fxtest::HarnessRender after = harness.run(effect.get(), std::vector<float>(tail.begin() + 64, tail.end()));
    faded.left.insert(faded.left.end(), after.left.begin(), after.left.end());
    // The fade is applied ahead of the lookahead, so it is heard 110 frames late and the first 110
    // frames match the unmuted effect exactly.
    for (size_t i = 0; i < kLatency; ++i)
        EXPECT_EQ(faded.left[i], sounding.left[i]) << i;
    // The gain falls in a straight line over the 64 frames of the call: full at frame 0, half at
    // 32, 1/64 at 63.
    for (size_t i = 0; i < 64; ++i)
        EXPECT_NEAR(faded.left[kLatency + i], sounding.left[kLatency + i] * (1.0f - float(i) / 64.0f), 1e-6f) << i;
    for (size_t i = kLatency + 64; i < faded.left.size(); ++i)
        EXPECT_EQ(faded.left[i], 0.0f) << i;
    // Frame 174 is 110 + 64, where the fade has come through; the reference still sounds there, so
    // the silence above is the mute's doing.
    EXPECT_GT(testsupport::peak(std::vector<float>(sounding.left.begin() + 174, sounding.left.end())), 0.4f);

    // Unmuting fades back in over one block.
    set(effect.get(), MB::kMute1, 0.0f);
    const fxtest::HarnessRender back = harness.run(effect.get(), std::vector<float>(kLatency + 64 + 64, 0.5f));
    // The upward ramp starts from 0, so the first delayed frame is exactly silent; 32 frames on
    // the gain is one half, and by 100 the fade has ended.
    EXPECT_EQ(back.left[kLatency], 0.0f);
    EXPECT_LT(std::fabs(back.left[kLatency + 32]), std::fabs(back.left[kLatency + 100]));
    EXPECT_TRUE(testsupport::allFinite(back.left));
}

TEST_F(CFXMBLimiterTest, LongCallsRunInSlicesAndProcessingAllocatesNothing)
{
    const std::vector<float> left = testsupport::noise(1000, 31, 1.5f);
    const std::vector<float> right = testsupport::noise(1000, 32, 1.5f);
    EffectRef<MB> sliced = make();
    EffectRef<MB> small = make();
    for (CInsertFX* fx : {static_cast<CInsertFX*>(sliced.get()), static_cast<CInsertFX*>(small.get())}) {
        set(fx, MB::kThreshold1 + 1, -9.0f);
        set(fx, MB::kMute1 + 2, 1.0f);
        fx->reset();
    }
    // One call of 1000 frames against calls of 64: the mute's fade spans each whole call, so
    // it is reached in the first call alike once both have faded.
    std::vector<float> outLeft(1000, 0.0f);
    std::vector<float> outRight(1000, 0.0f);
    float* inputs[2] = {const_cast<float*>(left.data()), const_cast<float*>(right.data())};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    harness.run(sliced.get(), std::vector<float>(64, 0.0f));
    harness.run(small.get(), std::vector<float>(64, 0.0f));
    FXTransport transport{0.0, 0.0, 120.0f, 1, 0};
    testsupport::AllocationCounter counter;
    // Called directly, since the harness would cut the 1000 frames into calls of 64; the counter
    // starts after the buffers exist, so their allocations stay out of it.
    sliced->process(inputs, outputs, &transport, 1000);
    EXPECT_EQ(counter.count(), 0);
    const fxtest::HarnessRender expected = harness.run(small.get(), left, right);
    EXPECT_EQ(expected.allocations, 0);
    EXPECT_EQ(outLeft, expected.left);
    EXPECT_EQ(outRight, expected.right);
    // Shows that band 2 was really being limited, so the equal outputs also cover the gain carried
    // across slice borders.
    EXPECT_LT(*sliced->getBand(1), 1.0f);
}

TEST_F(CFXMBLimiterTest, ItsBusIsAlignedByItsLookahead)
{
    // Parallel buses stay in time only when the bus knows the bands come out 110 frames late.
    CFXManager& fx = harness.manager();
    EffectRef<MB> effect = make();
    FXSlotRecord* record = fx.getSlotRecord(1, 0);
    ASSERT_NE(record, nullptr);
    record->effect = effect.get();
    record->effectId = 25;
    fx.updateBusLatency(1);
    EXPECT_EQ(fx.getBusRecord(1)->latency, 110);
    // The slot holds a bare pointer while the EffectRef keeps the effect, so the slot is emptied
    // and the latency recomputed before the effect goes away.
    record->effect = nullptr;
    fx.updateBusLatency(1);
}

TEST_F(CFXMBLimiterTest, BypassCopiesAndSilenceIsCounted)
{
    EffectRef<MB> effect = make();
    harness.run(effect.get(), std::vector<float>(64, 0.0f));
    EXPECT_EQ(effect->getTailCounter(), 64);
    std::vector<float> block(64, 0.0f);
    block[10] = 0.5f;
    harness.run(effect.get(), block);
    harness.run(effect.get(), std::vector<float>(64, 0.0f));
    // The pulse at frame 10 of the block before leaves 110 frames later, at frame 56 of this
    // silent one, so there is still sound at the output and the counter stays at 0.
    EXPECT_EQ(effect->getTailCounter(), 0);

    effect->setBypass(true);
    const std::vector<float> signal = testsupport::noise(64, 2, 0.5f);
    // Bypass skips the lookahead: the output equals the input at the same frame.
    EXPECT_EQ(harness.run(effect.get(), signal).left, signal);
}

}  // namespace
