/*
 * Checks the B-Verb effect from its parameter table down to the samples it renders. The fixture
 * makes effects through the harness, and the tests change them through their properties, render
 * noise, clicks or silence, and then read the output or the state of the engine. Pre-delay is
 * mostly read from the engine's target, while mix laws, stereo level and filters are judged by
 * comparing renders of separately made effects. Where smoothed values matter, settle() has to come
 * after the parameter changes and before the measured run. Saved states are loaded into a second
 * effect, so nothing left in the first can hide a missing value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "CORE/CSettingStore.h"
#include "EffectHarness.h"
#include "libFX/CBVerbEngine.h"
#include "source/editor/fx/CFXBVerbEditor.h"
#include "source/fx/effects/CFXBVerb.h"
#include "source/fx/effects/CFXMiniChain.h"
#include "support/TestSupport.h"

namespace {

using fxtest::EffectHarness;
using fxtest::EffectRef;
using fxtest::HarnessRender;

// The id under which the harness makes this effect.
constexpr uint32_t kBVerbId = 7;

class CFXBVerbTest : public ::testing::Test {
protected:
    CFXBVerbTest() : reverb(make()) {}

    // Each call gives a new effect with its own engine, so a test can compare several that share
    // no reverb tail.
    EffectRef<CFXBVerb> make() { return harness.make<CFXBVerb>(kBVerbId); }
    // Fully wet and without pre-delay: the reverb alone, early.
    static void makeWet(CFXBVerb* effect)
    {
        set(effect, CFXBVerb::kMix, 1.0f);
        set(effect, CFXBVerb::kPreDelay, 0.0f);
    }
    // Static, like the set() below that takes an effect, so that helpers and lambdas can use it on
    // effects other than the fixture's own.
    static Ostra::ParameterProperty* property(CFXBVerb* effect, int32_t id) { return effect->getProperty(id); }
    static void set(CFXBVerb* effect, int32_t id, float value) { property(effect, id)->setValue(value); }
    void set(int32_t id, float value) { set(reverb.get(), id, value); }

    // The engine's settled pre-delay in ms, from its target length in samples at 44.1 kHz.
    float enginePreDelayMs() { return (reverb->getEngine()->getPreDelayTarget() - 1.0f) / 44.1f; }

    HarnessRender run(CFXBVerb* effect, const std::vector<float>& left, const std::vector<float>& right)
    {
        // The transport is written anew for each run, so compared renders start at the same
        // position and at 120 BPM. A test that needs another tempo has to call harness.run itself,
        // because this line would overwrite it.
        harness.transport = FXTransport{0.0, 0.0, 120.0f, 1};
        return harness.run(effect, left, right);
    }

    // The engine's smoothed pre-delay and levels settle over a quarter second of silence; the
    // reset then clears the rings and keeps them.
    void settle(CFXBVerb* effect)
    {
        // 11025 frames are 0.25 s at 44.1 kHz.
        const std::vector<float> silence(11025, 0.0f);
        run(effect, silence, silence);
        effect->reset();
    }

    // Has to stay above reverb: members are built in the order of declaration, and make() already
    // uses the harness while reverb is initialised. On destruction the order turns round, so the
    // effect goes before the harness.
    EffectHarness harness;
    EffectRef<CFXBVerb> reverb;
};

TEST_F(CFXBVerbTest, FactoryRowsNameAndEditor)
{
    // Both checks are ASSERTs because the lines after them dereference these pointers.
    ASSERT_NE(reverb.get(), nullptr);
    ASSERT_NE(reverb->getEngine(), nullptr);
    // The table has 18 rows, ids 0 to 17. The side-chain mix would be the nineteenth and is
    // missing until send mode brings in the chain.
    fxtest::expectRows(reverb.get(), {
                                         {"Mix", "Mix", "Mix", 0, 1, 0.35f, 0, 1},
                                         {"PreDelay", "Pre Delay", "PreDelay", 0, 600, 35, 0, 0},
                                         {"PreDelaySynced", "Pre Delay Synced", "PreDelaySynced", 0, 17, 0, 0, 13},
                                         {"PreDelaySync", "Sync Pre Delay", "SyncPreDelay", 0, 1, 0, 0, 8},
                                         {"Decay", "Decay", "Decay", 0.6f, 18, 3.5f, 7, 15},
                                         {"Size", "Size", "Size", 0, 1, 0.9f, 0, 1},
                                         {"ERMIX", "Early/Tail Mix", "Early/TailMix", -1, 1, 0, 0, 15},
                                         {"Diffusion", "Diffusion", "Diffusion", 0, 1, 1, 0, 1},
                                         {"Modulation", "Modulation", "Modulation", 0, 1, 0, 0, 1},
                                         {"ModType", "Modulation Type", "ModulationType", 0, 1, 1, 0, 13},
                                         {"Damping", "Damping", "Damping", 0, 1, 0.33f, 0, 1},
                                         {"LowCut", "Low Cut", "LowCut", 0, 22050, 0, 10, 5},
                                         {"HighCut", "High Cut", "HighCut", 0, 22050, 22050, 10, 5},
                                         {"MonoLevel", "Mono Level", "MonoLevel", 0, 100, 100, 0, 2},
                                         {"StereoLevel", "Stereo Level", "StereoLevel", 0, 200, 100, 0, 2},
                                         {"FilterMode", "FilterMode", "FilterMode", 0, 1, 1, 0, 8},
                                         {"MixMode", "Mix Mode", "MixMode", 0, 1, 1, 0, 8},
                                         {"WetGain", "Wet Gain", "Wet Gain", -6, 6, 0, 0, 3, false},
                                     });
    EXPECT_STREQ(reverb->getName(), "B-Verb");
    EXPECT_TRUE(reverb->usesSideChain());
    EXPECT_EQ(reverb->getParameter(CFXBVerb::kSideChainMix), nullptr);
    // Parameters lie in one block with two floats for each id, the modulation pair, so the pair of
    // id n starts 2 x n floats after that of id 0.
    EXPECT_EQ(reverb->getParameter(CFXBVerb::kWetGain), reverb->getParameter(0) + 2 * CFXBVerb::kWetGain);

    // The send switch is the effect's own, not one of the host's parameters.
    Ostra::ParameterProperty& send = reverb->sendModeProperty();
    EXPECT_STREQ(send.getNameText(), "Send Mode");
    EXPECT_EQ(send.getValue(), 0.0f);
    EXPECT_EQ(send.getUnitKind(), 8);
    // The null result shows that the switch is kept outside the property manager, so a search by
    // its name there finds nothing.
    EXPECT_EQ(reverb->getPropertyManager().findProperty("Send Mode"), nullptr);

    // Follows from the FilterMode default of 1 in the table above.
    EXPECT_TRUE(reverb->isSmoothFilter());
    EXPECT_EQ(reverb->getLowShelf().type, 7);
    EXPECT_EQ(reverb->getHighShelf().type, 8);
    EXPECT_FLOAT_EQ(reverb->getHighShelf().q, 0.3f);
    EXPECT_EQ(reverb->getHighShelf().gain, -12.0f);
    EXPECT_TRUE(reverb->getHighShelf().bandwidthMode);

    reverb->createEditor();
    // The cast gives null both for a missing editor and for one of another class, so the assert
    // below covers both.
    auto* editor = dynamic_cast<Merra::CFXBVerbEditor*>(reverb->getEditor());
    ASSERT_NE(editor, nullptr);
    // The choices form three groups of six, from 1/32 to a bar: straight at 0 to 5, triplet at 6
    // to 11, dotted at 12 to 17. The first index past the end gives null instead of a text.
    ASSERT_EQ(CFXBVerb::getModeCount(), 18);
    EXPECT_STREQ(CFXBVerb::getModeLabel(6), "1/32T");
    EXPECT_STREQ(CFXBVerb::getModeLabel(17), "1D Bar");
    EXPECT_EQ(CFXBVerb::getModeLabel(18), nullptr);
}

TEST_F(CFXBVerbTest, ValueTexts)
{
    // The early/tail text gives the early part first, and moving to one side lowers the other:
    // -0.5 keeps early at 100 and leaves tail at 100 x (1 - 0.5) = 50. A mode of exactly 0.5 still
    // reads as the lower choice. Synced values are rounded, not cut: 5.99 shows choice 6, "1/32T",
    // and not choice 5, "1 Bar".
    const struct {
        int32_t id;
        float value;
        const char* text;
    } cases[] = {
        {CFXBVerb::kEarlyTailMix, 0.0f, "100/100 "},
        {CFXBVerb::kEarlyTailMix, -1.0f, "100/0 "},
        {CFXBVerb::kEarlyTailMix, 1.0f, "0/100 "},
        {CFXBVerb::kEarlyTailMix, -0.5f, "100/50 "},
        {CFXBVerb::kDecay, 3.5f, "3.50s"},
        {CFXBVerb::kModType, 1.0f, "Mode B"},
        {CFXBVerb::kModType, 0.5f, "Mode A"},
        {CFXBVerb::kFilterMode, 1.0f, "Smooth"},
        {CFXBVerb::kFilterMode, 0.0f, "Cut"},
        {CFXBVerb::kMixMode, 1.0f, "B (50% = 100% Dry / 100% Wet)"},
        {CFXBVerb::kMixMode, 0.0f, "A (50% = 50% Dry / 50% Wet)"},
        {CFXBVerb::kPreDelaySynced, 0.0f, "1/32"},
        {CFXBVerb::kPreDelaySynced, 5.0f, "1 Bar"},
        {CFXBVerb::kPreDelaySynced, 5.99f, "1/32T"},
        {CFXBVerb::kPreDelaySynced, 11.0f, "1T Bar"},
        {CFXBVerb::kPreDelaySynced, 12.0f, "1/32D"},
        {CFXBVerb::kPreDelaySynced, 17.0f, "1D Bar"},
        // Outside the list the ends hold.
        {CFXBVerb::kPreDelaySynced, 40.0f, "1D Bar"},
        {CFXBVerb::kPreDelaySynced, -3.0f, "1/32"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(fxtest::textOf(property(reverb.get(), row.id), row.value), row.text);
        // Asking for the unit changes nothing, since these texts already carry what unit they
        // need, such as the s in "3.50s".
        EXPECT_EQ(fxtest::textOf(property(reverb.get(), row.id), row.value, Ostra::kTextWithUnit), row.text);
    }
}

TEST_F(CFXBVerbTest, SyncSwitchConvertsBetweenFreeAndSyncedPreDelay)
{
    // The tempo has to be known before the switch is thrown, because the conversion compares
    // lengths in milliseconds. At 120 BPM a whole note lasts 2000 ms.
    reverb->setTempo(120.0f);
    ASSERT_EQ(property(reverb.get(), CFXBVerb::kPreDelay)->getValue(), 35.0f);
    // The engine's target holds one sample more than the delay: 35 ms is 1543.5 samples, so the
    // target is 1544.5 and (1544.5 - 1) / 44.1 gives 35 again.
    EXPECT_NEAR(enginePreDelayMs(), 35.0f, 0.05f);

    // 35 ms lies nearest to a triplet 1/32 at 120 BPM: 2000 / 48 ms.
    set(CFXBVerb::kPreDelaySync, 1.0f);
    EXPECT_TRUE(reverb->isPreDelaySynced());
    // Index 6 opens the triplet group. At 41.667 ms it is also the shortest choice of all, the
    // next being the straight 1/32 with 62.5 ms.
    EXPECT_EQ(reverb->getSyncedIndex(), 6);
    EXPECT_NEAR(property(reverb.get(), CFXBVerb::kPreDelaySynced)->getValue(), 6.0f, 1e-4f);
    EXPECT_NEAR(enginePreDelayMs(), 41.667f, 0.05f);
    // Switching on leaves the free value alone; the 35 ms are replaced when the switch goes off
    // again.
    EXPECT_EQ(property(reverb.get(), CFXBVerb::kPreDelay)->getValue(), 35.0f);

    set(CFXBVerb::kPreDelaySync, 0.0f);
    EXPECT_FALSE(reverb->isPreDelaySynced());
    // Switching off writes the synced length into the free value, so the delay heard does not
    // jump. The earlier 35 ms are gone from here on.
    EXPECT_NEAR(reverb->getFreePreDelay(), 41.667f, 0.01f);
    EXPECT_NEAR(property(reverb.get(), CFXBVerb::kPreDelay)->getValue(), 41.667f, 0.01f);
    EXPECT_NEAR(enginePreDelayMs(), 41.667f, 0.05f);

    // While synced a free change is kept but not heard.
    set(CFXBVerb::kPreDelaySync, 1.0f);
    set(CFXBVerb::kPreDelay, 300.0f);
    // The engine stays at choice 6, which switching on found again from 41.667 ms; the 300 ms just
    // sit in the property.
    EXPECT_NEAR(enginePreDelayMs(), 41.667f, 0.05f);

    // The dotted bar at 60 BPM, reached through the host's tempo in the process call.
    set(CFXBVerb::kPreDelaySynced, 17.0f);
    // A short block is enough, because the check reads the engine's target and not the smoothed
    // delay that is still on its way there.
    const std::vector<float> silence(64, 0.0f);
    // Goes through harness.run directly, since the fixture's run() would put the tempo back to
    // 120.
    harness.transport.tempo = 60.0f;
    harness.run(reverb.get(), silence);
    EXPECT_EQ(reverb->getTempo(), 60.0f);
    // A whole note at 60 BPM lasts 4000 ms and the dot makes it 6000. Synced lengths thus go far
    // beyond the 600 ms at which the free parameter ends.
    EXPECT_NEAR(enginePreDelayMs(), 6000.0f, 0.05f);
    EXPECT_NEAR(CFXBVerb::syncedLengthMs(17, 60.0f), 6000.0, 1e-9);
}

TEST_F(CFXBVerbTest, ModulationActsOnTheNormalisedPositionForTheEngineAndOnTheRangeForTimes)
{
    // The mix: depth first (0.2 pushed half way to 1 is 0.6), then the offset (0.8). The common
    // path would apply the offset first and give 0.7.
    set(CFXBVerb::kMix, 0.2f);
    // The pair's first float is the depth and the second the offset.
    float* mix = reverb->getParameter(CFXBVerb::kMix);
    mix[0] = 0.5f;
    mix[1] = 0.2f;
    // Writing into the pair does not reach the effect by itself; the notification makes it work
    // out the value again.
    property(reverb.get(), CFXBVerb::kMix)->notifyChange();
    EXPECT_NEAR(reverb->getMix(), 0.8f, 1e-6f);

    // The pre-delay's plain value: an offset of a quarter of the travel is 150 ms.
    set(CFXBVerb::kPreDelay, 0.0f);
    float* preDelay = reverb->getParameter(CFXBVerb::kPreDelay);
    // The travel is 600 ms, so 0.25 x 600 = 150. The depth stays zero here, which leaves the
    // offset as the one influence.
    preDelay[1] = 0.25f;
    property(reverb.get(), CFXBVerb::kPreDelay)->notifyChange();
    EXPECT_NEAR(enginePreDelayMs(), 150.0f, 0.05f);
}

TEST_F(CFXBVerbTest, SyncSwitchDoesNotConvertWhileAStateLoads)
{
    reverb->setTempo(120.0f);
    set(CFXBVerb::kPreDelay, 200.0f);
    set(CFXBVerb::kPreDelaySynced, 3.0f);
    set(CFXBVerb::kPreDelaySync, 1.0f);
    // Switching on converted 200 ms to the nearest choice, a 1/16 dotted (187.5 ms).
    ASSERT_EQ(reverb->getSyncedIndex(), 13);
    set(CFXBVerb::kPreDelaySynced, 3.0f);
    set(CFXBVerb::kPreDelay, 100.0f);
    // The saved values disagree deliberately: choice 3 is a quarter note, 500 ms at 120 BPM, while
    // the free value says 100 ms. A conversion in either direction during loading would change one
    // of them and show up below.
    const std::vector<uint8_t> state = fxtest::chunkOf(reverb.get());

    EffectRef<CFXBVerb> loaded = make();
    loaded->setTempo(120.0f);
    loaded->setChunk(state.data(), int32_t(state.size()));
    EXPECT_EQ(property(loaded.get(), CFXBVerb::kPreDelay)->getValue(), 100.0f);
    EXPECT_EQ(property(loaded.get(), CFXBVerb::kPreDelaySynced)->getValue(), 3.0f);
    EXPECT_TRUE(loaded->isPreDelaySynced());
    // The engine follows the synced choice, 500 ms, and not the free 100 ms loaded with it.
    EXPECT_NEAR((loaded->getEngine()->getPreDelayTarget() - 1.0f) / 44.1f, 500.0f, 0.05f);
}

// Onset of the wet signal after a click, in host frames, once the pre-delay has settled.
size_t wetOnset(EffectHarness& harness, CFXBVerb* effect, float preDelayMs)
{
    effect->getProperty(CFXBVerb::kMix)->setValue(1.0f);
    effect->getProperty(CFXBVerb::kPreDelay)->setValue(preDelayMs);
    // 0.3 s of silence comes before the click, a little more than the quarter second the smoothing
    // needs. It is counted in host frames, so the effect's sample rate must be set before this
    // call.
    const size_t settle = size_t(effect->getSampleRate() * 0.3f);
    // The 8000 frames after the click must hold the longest onset tested: 100 ms are 4800 frames
    // at 48 kHz, which leaves 3200 for the reverb's own delay.
    const size_t frames = settle + 8000;
    std::vector<float> click(frames, 0.0f);
    click[settle] = 1.0f;
    const HarnessRender out = harness.run(effect, click);
    EXPECT_EQ(out.allocations, 0);
    // The threshold is 5 % of the render's own peak, so it does not depend on how loud the reverb
    // is.
    const float level = testsupport::peak(out.left) * 0.05f;
    for (size_t n = settle; n < frames; ++n)
        if (std::fabs(out.left[n]) > level)
            return n - settle;
    // Cannot be mistaken for an onset, which is below 8000. Callers have to check for it before
    // they calculate with the result.
    return SIZE_MAX;
}

TEST_F(CFXBVerbTest, PreDelayMovesTheWetOnsetAtEitherHostRate)
{
    const struct {
        float rate;
        double frames;
    } rates[] = {{44100.0f, 4410.0}, {48000.0f, 4800.0}};
    for (const auto& row : rates) {
        SCOPED_TRACE(row.rate);
        // Two new effects, so the tail and the smoothing of one measurement cannot reach into the
        // other.
        EffectRef<CFXBVerb> early = make();
        EffectRef<CFXBVerb> late = make();
        early->setSampleRate(row.rate);
        late->setSampleRate(row.rate);
        // The onset without pre-delay holds the delays both effects share, such as that of the
        // rate conversion. Subtracting it leaves the pre-delay alone: 100 ms, which is 4410 or
        // 4800 frames.
        const size_t a = wetOnset(harness, early.get(), 0.0f);
        const size_t b = wetOnset(harness, late.get(), 100.0f);
        ASSERT_NE(a, SIZE_MAX) << "no wet onset";
        ASSERT_NE(b, SIZE_MAX) << "no wet onset";
        // Within two frames: the threshold may fall between samples of the converted click.
        EXPECT_NEAR(double(b) - double(a), row.frames, 2.0);
    }
}

// The output as dry x input + wet x (fully wet output), fitted by least squares.
struct MixFit {
    double dry;
    double wet;
};

// Solves the two normal equations, dry x xx + wet x xw = xo and dry x xw + wet x ww = wo, by
// Cramer's rule. With input {1, 0}, fully wet {0, 1} and output {0.65, 0.35} the determinant is 1
// and the result is dry 0.65, wet 0.35. Both reference signals must be at least as long as the
// output.
MixFit fitMix(const std::vector<float>& input, const std::vector<float>& fullyWet, const std::vector<float>& out)
{
    double xx = 0, ww = 0, xw = 0, xo = 0, wo = 0;
    for (size_t n = 0; n < out.size(); ++n) {
        const double x = input[n], w = fullyWet[n], o = out[n];
        xx += x * x;
        ww += w * w;
        xw += x * w;
        xo += x * o;
        wo += w * o;
    }
    // Becomes zero when one signal is silent or a multiple of the other; the division then gives
    // no usable fit.
    const double det = xx * ww - xw * xw;
    return {(xo * ww - wo * xw) / det, (wo * xx - xo * xw) / det};
}

TEST_F(CFXBVerbTest, MixLawsOnRenderedAudio)
{
    const std::vector<float> left = testsupport::noise(6000, 11u, 0.5f);
    const std::vector<float> right = testsupport::noise(6000, 12u, 0.5f);
    // Every render starts from a new effect with the same pre-delay, so the reverb behind each mix
    // is the same and the wet reference fits them all.
    auto render = [&](float mix, float law) {
        EffectRef<CFXBVerb> effect = make();
        set(effect.get(), CFXBVerb::kMixMode, law);
        set(effect.get(), CFXBVerb::kMix, mix);
        set(effect.get(), CFXBVerb::kPreDelay, 0.0f);
        return run(effect.get(), left, right);
    };
    // Law A at mix 1: the wet signal alone.
    const HarnessRender wet = render(1.0f, 0.0f);
    EXPECT_EQ(wet.allocations, 0);
    // A nearly silent reference would bring the fit's determinant close to zero and make its
    // results meaningless.
    ASSERT_GT(testsupport::rms(wet.left), 0.01);

    // Law A crossfades: dry is 1 - mix and wet is mix. Law B keeps one side full and fades the
    // other: dry is 2 x (1 - mix) and wet 2 x mix, both held at 1. So 0.35 gives 1.0 and 0.7, and
    // 0.8 gives 0.4 and 1.0.
    const struct {
        const char* name;
        float mix;
        float law;
        double dry;
        double wet;
    } cases[] = {
        {"law A", 0.35f, 0.0f, 0.65, 0.35},
        {"law B", 0.35f, 1.0f, 1.0, 0.7},
        {"law B, wet side", 0.8f, 1.0f, 0.4, 1.0},
        {"law A, dry", 0.0f, 0.0f, 1.0, 0.0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const HarnessRender out = render(row.mix, row.law);
        const MixFit l = fitMix(left, wet.left, out.left);
        const MixFit r = fitMix(right, wet.right, out.right);
        // The two parts are separated by a fit over noise: a little cross-talk remains.
        EXPECT_NEAR(l.dry, row.dry, 1e-3);
        EXPECT_NEAR(l.wet, row.wet, 1e-3);
        EXPECT_NEAR(r.dry, row.dry, 1e-3);
        EXPECT_NEAR(r.wet, row.wet, 1e-3);
    }
}

TEST_F(CFXBVerbTest, StereoLevelScalesTheSideAndWetGainChangesNothing)
{
    const std::vector<float> left = testsupport::noise(4000, 21u, 0.5f);
    const std::vector<float> right = testsupport::noise(4000, 22u, 0.5f);
    auto render = [&](float stereo, float wetGain) {
        EffectRef<CFXBVerb> effect = make();
        makeWet(effect.get());
        set(effect.get(), CFXBVerb::kStereoLevel, stereo);
        set(effect.get(), CFXBVerb::kWetGain, wetGain);
        effect->reset();
        return run(effect.get(), left, right);
    };
    // The level scales the difference of the channels and keeps their sum. For a left of 0.3 and a
    // right of 0.1, level 0 gives 0.2 on both sides, and level 200 gives 0.4 and 0.0.
    const HarnessRender normal = render(100.0f, 0.0f);
    const HarnessRender mono = render(0.0f, 0.0f);
    const HarnessRender wide = render(200.0f, 0.0f);
    const HarnessRender louder = render(100.0f, 6.0f);
    double side = 0.0;
    for (size_t n = 0; n < left.size(); ++n) {
        ASSERT_NEAR(mono.left[n], mono.right[n], 1e-7f) << n;
        const float m = normal.left[n] + normal.right[n];
        const float s = normal.left[n] - normal.right[n];
        ASSERT_NEAR(mono.left[n] + mono.right[n], m, 1e-5f) << n;
        ASSERT_NEAR(wide.left[n] + wide.right[n], m, 1e-5f) << n;
        ASSERT_NEAR(wide.left[n] - wide.right[n], 2.0f * s, 1e-5f) << n;
        // Compared for exact equality: even at its upper end of 6 the wet gain leaves each sample
        // as it was.
        ASSERT_EQ(louder.left[n], normal.left[n]) << n;
        ASSERT_EQ(louder.right[n], normal.right[n]) << n;
        side += double(s) * s;
    }
    // With equal channels s would be zero throughout and the checks on the side would pass without
    // testing anything.
    EXPECT_GT(side, 1.0) << "the reverb's channels differ";
}

TEST_F(CFXBVerbTest, TailEndsWhenTheEngineHasBeenSilentLongEnough)
{
    set(CFXBVerb::kDecay, 0.6f);
    set(CFXBVerb::kSize, 0.0f);
    set(CFXBVerb::kDamping, 1.0f);
    std::vector<float> click(64, 0.0f);
    click[0] = 1.0f;
    harness.run(reverb.get(), click);
    EXPECT_TRUE(reverb->isTailActive());

    // A bypassed effect reports no tail, even straight after a click.
    reverb->setBypass(true);
    EXPECT_FALSE(reverb->isTailActive());
    reverb->setBypass(false);

    // A new click sets the reverb ringing for the measurement, whatever the bypass did to the
    // first one.
    harness.run(reverb.get(), click);
    const std::vector<float> silence(4410, 0.0f);
    libFX::CBVerbEngine* engine = reverb->getEngine();
    int32_t blocks = 0;
    // 200 blocks of 4410 frames are 20 s. The limit turns a tail that never ends into a failed
    // test instead of an endless loop.
    while (reverb->isTailActive() && blocks < 200) {
        // While the tail counts as active the silent count has to be below the tail length; the
        // check after the loop covers the other side of the same rule.
        ASSERT_LT(engine->getSilentCounter(), engine->getTailLength());
        harness.run(reverb.get(), silence);
        ++blocks;
    }
    EXPECT_FALSE(reverb->isTailActive()) << "still ringing after 20 s";
    EXPECT_GE(engine->getSilentCounter(), engine->getTailLength());
    // Shows that the tail really lasted for a while and did not end with the first silent block.
    EXPECT_GT(blocks, 1);

    // Clearing the count starts the tail again.
    reverb->resetTail();
    EXPECT_TRUE(reverb->isTailActive());
}

TEST_F(CFXBVerbTest, FilterStyleSwitchesBetweenShelvesAndTheEnginesCuts)
{
    // "Cut" hands the stored cuts to the engine; "Smooth" opens them and moves the shelves.
    const std::vector<float> x = testsupport::noise(6000, 31u, 0.5f);
    // Returns the ratio of highs to lows, in which the overall level cancels out. A high cut
    // lowers it and a low cut raises it.
    auto highToLow = [&](float style, float highCut, float lowCut = 0.0f) {
        EffectRef<CFXBVerb> effect = make();
        makeWet(effect.get());
        set(effect.get(), CFXBVerb::kFilterMode, style);
        set(effect.get(), CFXBVerb::kHighCut, highCut);
        set(effect.get(), CFXBVerb::kLowCut, lowCut);
        // The shelf takes over the cut frequency in both styles, also while the engine does the
        // cutting.
        EXPECT_FLOAT_EQ(effect->getHighShelf().frequency, highCut);
        settle(effect.get());
        const HarnessRender out = run(effect.get(), x, x);
        // The first difference stands for the highs, a 32-frame average (below about 1.4 kHz)
        // for the lows.
        std::vector<float> highs, lows;
        // Starting at 1000 skips the onset and keeps n - k inside the buffer for all 32 frames of
        // the average.
        for (size_t n = 1000; n < out.left.size(); ++n) {
            highs.push_back(out.left[n] - out.left[n - 1]);
            float sum = 0.0f;
            for (size_t k = 0; k < 32; ++k)
                sum += out.left[n - k];
            lows.push_back(sum / 32.0f);
        }
        return testsupport::rms(highs) / testsupport::rms(lows);
    };
    // Both cuts at the ends of their range: the reference for all the comparisons below.
    const double open = highToLow(1.0f, 22050.0f);
    EXPECT_LT(highToLow(1.0f, 1000.0f), open * 0.5);
    EXPECT_LT(highToLow(0.0f, 1000.0f), open * 0.5);
    // With nothing cut the two styles need not match exactly, but they have to lie within a
    // quarter of each other.
    EXPECT_NEAR(highToLow(0.0f, 22050.0f), open, open * 0.25);
    EXPECT_GT(highToLow(1.0f, 22050.0f, 2000.0f), open * 2.0);
    EXPECT_GT(highToLow(0.0f, 22050.0f, 2000.0f), open * 2.0);
}

// A settings-store state whose property chunk holds one key.
std::vector<uint8_t> stateWithKey(const char* key, float value)
{
    Ostra::CPropertyManager manager;
    Ostra::EffectParameterRow row{key, key, key, -1.0f, 1.0f, value, value, true, 0.0f, 15, 0};
    // Asking for a row makes its property, and that gives the chunk its one key.
    manager.getProperty(row);
    void* chunk = nullptr;
    const int32_t length = manager.getChunk(&chunk);
    CSettingStore store;
    store.addData("PP_DATA", chunk, length);
    void* block = nullptr;
    int32_t size = 0;
    store.serialize(&block, &size);
    const auto* bytes = static_cast<const uint8_t*>(block);
    // Copied, because the result has to outlive the store and the manager, which both end with
    // this function.
    return std::vector<uint8_t>(bytes, bytes + size);
}

TEST_F(CFXBVerbTest, OlderEarlyTailKeysLoad)
{
    for (const char* key : {"ERMix", "BVerb_ERMix", "ERMIX"}) {
        SCOPED_TRACE(key);
        // Decay is moved to 10 before the load; otherwise its default afterwards could just as
        // well mean that the load never touched it.
        EffectRef<CFXBVerb> loaded = make();
        set(loaded.get(), CFXBVerb::kDecay, 10.0f);
        const std::vector<uint8_t> state = stateWithKey(key, -0.5f);
        loaded->setChunk(state.data(), int32_t(state.size()));
        EXPECT_FLOAT_EQ(property(loaded.get(), CFXBVerb::kEarlyTailMix)->getValue(), -0.5f);
        // Everything the state lacks went back to its default.
        EXPECT_FLOAT_EQ(property(loaded.get(), CFXBVerb::kDecay)->getValue(), 3.5f);
    }
}

// The chain delays what it passes by its own look-ahead, at the engine's 44.1 kHz.
constexpr size_t kChainLag = 66;

TEST_F(CFXBVerbTest, SendModeIsFullyWetAndLeavingItBringsTheLawBack)
{
    const std::vector<float> left = testsupport::noise(5000, 41u, 0.5f);
    const std::vector<float> right = testsupport::noise(5000, 42u, 0.5f);
    // The references never enter send mode, so they have no chain and come without its delay.
    auto reference = [&](float mix) {
        EffectRef<CFXBVerb> effect = make();
        set(effect.get(), CFXBVerb::kMix, mix);
        settle(effect.get());
        return run(effect.get(), left, right);
    };
    const HarnessRender wetOnly = reference(1.0f);
    const HarnessRender insert = reference(0.35f);

    reverb->setSendMode(true);
    ASSERT_NE(reverb->getSideChain(), nullptr);
    // The chain adds the side-chain mix as the nineteenth parameter.
    EXPECT_EQ(reverb->getParameterCount(), 19);
    Ostra::ParameterProperty* scMix = reverb->getProperty(CFXBVerb::kSideChainMix);
    ASSERT_NE(scMix, nullptr);
    EXPECT_STREQ(scMix->getShortName(), "SC MIX");
    EXPECT_EQ(scMix->getValue(), 0.0f);
    // Both calls return the same address: the effect hands out the chain's own pair, so modulation
    // written through the effect lands in the chain.
    EXPECT_EQ(reverb->getParameter(CFXBVerb::kSideChainMix),
              reverb->getSideChain()->getParameter(CFXMiniChain::kMix));
    EXPECT_FALSE(property(reverb.get(), CFXBVerb::kMix)->isAutomatable());
    // Send mode leaves the stored mix at 0.35, though the output compared below is fully wet.
    EXPECT_EQ(property(reverb.get(), CFXBVerb::kMix)->getValue(), 0.35f);

    settle(reverb.get());
    const HarnessRender sent = run(reverb.get(), left, right);
    EXPECT_EQ(sent.allocations, 0);
    double energy = 0.0;
    // The bound is written as a sum, since size() - kChainLag would wrap round for a buffer
    // shorter than the lag.
    for (size_t n = 0; n + kChainLag < left.size(); ++n) {
        ASSERT_NEAR(sent.left[n + kChainLag], wetOnly.left[n], 1e-5f) << n;
        ASSERT_NEAR(sent.right[n + kChainLag], wetOnly.right[n], 1e-5f) << n;
        energy += double(wetOnly.left[n]) * wetOnly.left[n];
    }
    // Rules out a match between two silent signals.
    EXPECT_GT(energy, 1.0);

    // Out of the send slot the chain stays, and the mix law applies again.
    reverb->setSendMode(false);
    // The count stays at 19 because the chain is kept, and for that reason the render below is
    // still compared with the lag.
    EXPECT_EQ(reverb->getParameterCount(), 19);
    EXPECT_FALSE(reverb->isSendMode());
    settle(reverb.get());
    const HarnessRender back = run(reverb.get(), left, right);
    // The engine's own positions (modulation phases, ring offsets) went on in between, so the
    // tail differs a little; a wrong law would be off by a third of the wet level or more.
    for (size_t n = 0; n + kChainLag < left.size(); ++n)
        ASSERT_NEAR(back.left[n + kChainLag], insert.left[n], 2e-3f) << n;
}

TEST_F(CFXBVerbTest, SendModeSwitchSavesAndRestoresTheMix)
{
    set(CFXBVerb::kMix, 0.6f);
    // This switch works differently from setSendMode(): it moves the mix parameter itself to 1 and
    // remembers the old value.
    Ostra::ParameterProperty& send = reverb->sendModeProperty();
    send.setValue(1.0f);
    EXPECT_EQ(property(reverb.get(), CFXBVerb::kMix)->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(reverb->getSavedMix(), 0.6f);

    // Fully wet: before the pre-delay has passed, the output is silent.
    set(CFXBVerb::kPreDelay, 600.0f);
    settle(reverb.get());
    // 2000 frames are about 45 ms, far less than the 600 ms of pre-delay, so no wet signal can
    // arrive within this run and whatever is heard must be dry.
    const std::vector<float> level(2000, 0.5f);
    const HarnessRender sent = run(reverb.get(), level, level);
    EXPECT_LT(testsupport::peak(sent.left), 1e-6f);

    send.setValue(0.0f);
    EXPECT_FLOAT_EQ(property(reverb.get(), CFXBVerb::kMix)->getValue(), 0.6f);
    reverb->reset();
    // The wet part is again still on its way, which leaves the dry level alone: 0.8 x 0.5 = 0.4.
    const HarnessRender dry = run(reverb.get(), level, level);
    // Law B at 0.6: dry 0.8; the converter passes the level unchanged at 44.1 kHz.
    EXPECT_NEAR(testsupport::rms(dry.left, 200), 0.4, 1e-3);
}

TEST_F(CFXBVerbTest, StateKeepsSendModeAndTheSideChainWithTheBuiltInEnvelope)
{
    // Has to come first: the side-chain mix set below does not exist until send mode has made the
    // chain.
    reverb->setSendMode(true);
    set(CFXBVerb::kDamping, 0.75f);
    set(CFXBVerb::kSideChainMix, 0.5f);
    reverb->sendModeProperty().setValue(1.0f);
    CFXMiniChain* chain = reverb->getSideChain();
    chain->setSyncMode(CFXMiniChain::kSeqBD);
    MiniChainEnvelope* envelope = chain->getEnvelope();
    // Read before the points are cleared, because the loaded chain is compared with this number.
    const size_t builtInPoints = size_t(envelope->numPoints);
    envelope->clearPoints();
    const std::vector<uint8_t> state = fxtest::chunkOf(reverb.get());
    ASSERT_FALSE(state.empty());

    EffectRef<CFXBVerb> loaded = make();
    // The second effect also needs its chain before the load, so that the side-chain values have
    // somewhere to go.
    loaded->setSendMode(true);
    loaded->setChunk(state.data(), int32_t(state.size()));
    EXPECT_FLOAT_EQ(property(loaded.get(), CFXBVerb::kDamping)->getValue(), 0.75f);
    EXPECT_FLOAT_EQ(property(loaded.get(), CFXBVerb::kSideChainMix)->getValue(), 0.5f);
    EXPECT_EQ(loaded->sendModeProperty().getValue(), 1.0f);
    CFXMiniChain* restored = loaded->getSideChain();
    EXPECT_FLOAT_EQ(restored->getMix(), 0.5f);
    EXPECT_EQ(restored->getSyncMode(), CFXMiniChain::kSeqBD);
    // The state was saved with an emptied envelope, yet the loaded chain has all its built-in
    // points: they do not come from the state.
    EXPECT_EQ(size_t(restored->getEnvelope()->numPoints), builtInPoints);
    EXPECT_GT(builtInPoints, 0u);

    // A state of an insert-slot effect switches send mode off and leaves the chain alone.
    EffectRef<CFXBVerb> insert = make();
    const std::vector<uint8_t> plain = fxtest::chunkOf(insert.get());
    loaded->setChunk(plain.data(), int32_t(plain.size()));
    EXPECT_EQ(loaded->sendModeProperty().getValue(), 0.0f);
    // The pointer taken before the second load is still good, since that load keeps the chain.
    EXPECT_EQ(restored->getSyncMode(), CFXMiniChain::kSeqBD);
    EXPECT_FLOAT_EQ(property(loaded.get(), CFXBVerb::kDamping)->getValue(), 0.33f);
}

TEST(CFXBVerbWithoutEngine, PassesTheInputAndIgnoresChanges)
{
    // Built directly with false, which leaves the effect without an engine.
    EffectRef<CFXBVerb> effect(new CFXBVerb(false));
    ASSERT_EQ(effect->getEngine(), nullptr);
    // Must not reach for the missing engine; the mix is set fully wet, and still the input comes
    // out below.
    effect->getProperty(CFXBVerb::kMix)->setValue(1.0f);
    EXPECT_FALSE(effect->isTailActive());
    const std::vector<float> left = testsupport::noise(300, 51u);
    const std::vector<float> right = testsupport::noise(300, 52u);
    const fxtest::StereoRender out = fxtest::render(effect.get(), left, right, 37);
    // Equal to the last bit, so the signal passes through no conversion and no gain.
    EXPECT_EQ(out.left, left);
    EXPECT_EQ(out.right, right);
}

}  // namespace
