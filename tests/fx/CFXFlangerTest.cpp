/*
 * Checks the flanger insert effect by numbers: delay length, mix, feedback sign and the loading of
 * old states. The audio tests freeze the sweep, send a sine or an impulse through the harness and
 * compare where and how strongly the delayed copy returns with the length derived from the time
 * setting. That length is the time plus 10 ms, at 44.1 frames per millisecond. The last two tests
 * follow old parameter keys, first through the name converter alone, then through a whole chunk
 * into the properties, the delay and the LFO.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "EffectHarness.h"
#include "framework/CPropertyManager.h"
#include "source/editor/fx/CFXFlangerEditor.h"
#include "source/fx/effects/CFXFlanger.h"
#include "support/FXEditorOf.h"
#include "support/TestSupport.h"

namespace {

using fxtest::EffectRef;
using fxtest::HarnessRender;
constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 44100.0;

// Correlates the samples from 'from' up to but not including 'to' with a complex oscillation at
// hz. The sum is not normalised, so only the ratio of two results over the same range means
// something: its argument is the phase shift, its magnitude the gain. The range should hold whole
// cycles, or the negative frequency leaks into the sum.
std::complex<double> phasor(const std::vector<float>& x, double hz, size_t from, size_t to)
{
    std::complex<double> sum;
    for (size_t n = from; n < to; ++n)
        sum += double(x[n]) * std::exp(std::complex<double>(0.0, -2.0 * kPi * hz * double(n) / kRate));
    return sum;
}

class CFXFlangerTest : public fxtest::ContentLocationTest {
protected:
    EffectRef<CFXFlanger> make() { return harness.make<CFXFlanger>(1); }
    static void set(CInsertFX* effect, int32_t id, float value) { effect->getProperty(id)->setValue(value); }

    // A fixed delay: no sweep, no feedback, the mix settled.
    static void still(CFXFlanger* flanger, float mix, float feedback = 0.0f)
    {
        set(flanger, CFXFlanger::kLfoDepth, 0.0f);
        set(flanger, CFXFlanger::kFeedback, feedback);
        set(flanger, CFXFlanger::kMix, mix);
        // Has to come after the three writes, so that the new mix applies from the first frame
        // instead of being approached during the render.
        flanger->reset();
    }

    fxtest::EffectHarness harness;
};

TEST_F(CFXFlangerTest, TheFactoryMakesItWithItsTableAndEditor)
{
    EffectRef<CFXFlanger> flanger = make();
    ASSERT_NE(flanger.get(), nullptr);
    EXPECT_STREQ(flanger->getName(), "Flanger");
    fxtest::expectRows(
        flanger.get(),
        {
            {"FlangerTime", "Flanger Time", "Flgr Time", 0.01f, 50.0f, 2.5f, 10.0f, 0},
            {"FlangerFeedback", "Flanger Feedback", "Flgr Fbk", -0.95f, 0.95f, 0.0f, 0.0f, 1},
            {"FlangerLFOSpeed!", "Flanger LFO Speed", "LFO Speed", 0.0001f, 10.0f, 0.2f, 10.0f, 5},
            {"FlangerLFODepth!", "Flanger LFO Depth", "LFO Depth", 0.0f, 0.96f, 0.96f, 0.0f, 1},
            {"FlangerSpread!", "Flanger Stereo Sprd", "StereoSprd", 0.0f, 1.0f, 0.0f, 0.0f, 1},
            {"FlangerMIX!", "Flanger Mix", "Flgr MIX", 0.0f, 1.0f, 0.5f, 0.0f, 1},
            {"FlangerPhaseFB", "Flanger PhaseFeedback", "Phase FB", 0.0f, 1.0f, 0.0f, 0.0f, 8, false},
            {"FlangerPhaseOutput", "Flanger Phase Output", "Phase Outp", 0.0f, 1.0f, 0.0f, 0.0f, 8, false},
            {"FlangerGain", "Flanger Phase Output", "Output", 0.0f, 2.0f, 1.0f, 0.0f, 3},
            {"FlangerSync", "Flanger Sync", "Sync", 0.0f, 1.0f, 0.0f, 0.0f, 8},
            {"FlangerPhase", "Flanger Phase", "Phase", -180.0f, 180.0f, 0.0f, 0.0f, 15},
            {"FlangerLFOSpeedSnc", "Flanger LFO Speed Synced", "LFO SpdScd", 0.0f, 29.0f, 4.0f, 1.0f, 13},
        });
    // Twelve rows, so id 12 is the first one out of range.
    EXPECT_EQ(flanger->getParameter(12), nullptr);
    // One second at 44100 Hz. The longest swing needs far less: 60 ms times 1.96 is 117.6 ms,
    // about 5186 frames.
    EXPECT_EQ(flanger->line(0)->length, 44100);
    // The two escaped bytes in the expected text are the degree sign in UTF-8.
    EXPECT_EQ(fxtest::textOf(flanger->getProperty(CFXFlanger::kPhase), -90.0f, Ostra::kTextWithUnit),
              "-90.0\xC2\xB0");
    EXPECT_EQ(fxtest::textOf(flanger->getProperty(CFXFlanger::kSyncedSpeed), 24.0f), "1/1T");
    flanger->createEditor();
    CFXGenericEditor* editor = testsupport::fxEditorOf(flanger.get());
    EXPECT_NE(dynamic_cast<Merra::CFXFlangerEditor*>(editor), nullptr);
    flanger->createEditor();
    // A second call must keep the existing editor instead of replacing it.
    EXPECT_EQ(flanger->getEditor(), editor);
}

TEST_F(CFXFlangerTest, TimeSetsTheBaseAndTheDepthSwingsAroundIt)
{
    EffectRef<CFXFlanger> flanger = make();
    struct Case {
        float time;
        // Time plus 10 ms, times 44.1: 12.5 ms gives 551.25 frames, 10.01 ms gives 441.441 and 60
        // ms gives 2646.
        float frames;
    } const cases[] = {{2.5f, 551.25f}, {0.01f, 441.441f}, {50.0f, 2646.0f}};
    for (const Case& c : cases) {
        set(flanger.get(), CFXFlanger::kTime, c.time);
        EXPECT_NEAR(flanger->baseFrames(), c.frames, 1e-3f) << c.time;
    }
    set(flanger.get(), CFXFlanger::kTime, 2.5f);
    set(flanger.get(), CFXFlanger::kLfoDepth, 0.96f);
    float left = 0.0f;
    float right = 0.0f;
    // The first argument is the LFO position from -1 to 1. The distance is the base times one plus
    // position times depth: at -1 and depth 0.96 that is 551.25 times 0.04, or 22.05 frames. The
    // depth's limit of 0.96 keeps it above zero.
    flanger->distances(-1.0f, &left, &right);
    EXPECT_NEAR(left, 22.05f, 1e-3f);
    EXPECT_NEAR(right, 22.05f, 1e-3f);  // spread 0: both channels alike
    flanger->distances(1.0f, &left, &right);
    EXPECT_NEAR(left, 1080.45f, 1e-2f);
    set(flanger.get(), CFXFlanger::kSpread, 1.0f);
    flanger->distances(1.0f, &left, &right);
    EXPECT_NEAR(left, 1.96f * 551.25f, 1e-2f);
    // At full spread the right channel swings against the left, so it is at its shortest when the
    // left is at its longest.
    EXPECT_NEAR(right, 0.04f * 551.25f, 1e-3f);
}

TEST_F(CFXFlangerTest, TheWetSignalLagsBySubSampleBase)
{
    EffectRef<CFXFlanger> flanger = make();
    still(flanger.get(), 1.0f);
    // 50 Hz: one cycle (882 frames) is longer than the lag; the window holds whole cycles.
    const std::vector<float> in = testsupport::sine(50.0, kRate, 8192);
    const HarnessRender out = harness.run(flanger.get(), in);
    // Starts at frame 1024, after the delay of about 551 frames has filled, and spans eight
    // cycles. It ends at 8080, inside the 8192 frames rendered.
    const std::complex<double> a = phasor(in, 50.0, 1024, 1024 + 8 * 882);
    const std::complex<double> b = phasor(out.left, 50.0, 1024, 1024 + 8 * 882);
    // The argument lies between -pi and pi, so the lag is known only to within one cycle. A lag of
    // 551.25 frames is more than half of 882 and first shows as -330.75; adding a cycle brings it
    // back.
    double lag = -std::arg(b / a) / (2.0 * kPi * 50.0 / kRate);
    if (lag < 0.0)
        lag += 882.0;
    EXPECT_NEAR(lag, 551.25, 0.05);
    EXPECT_NEAR(std::abs(b) / std::abs(a), 1.0, 1e-3);
    EXPECT_EQ(out.allocations, 0);
}

TEST_F(CFXFlangerTest, HalfMixGivesDryAndWetAtFullLevel)
{
    EffectRef<CFXFlanger> flanger = make();
    still(flanger.get(), 0.5f);
    set(flanger.get(), CFXFlanger::kTime, 1.0f);  // 11 ms: 485.1 frames
    const HarnessRender out = harness.run(flanger.get(), testsupport::impulse(1024));
    EXPECT_FLOAT_EQ(out.left[0], 1.0f);
    double wet = 0.0;
    // At 485.1 frames the delayed impulse falls between two samples and interpolation spreads it
    // over its neighbours. The sum over the window recovers its full level, which no single sample
    // shows.
    for (size_t n = 480; n < 490; ++n)
        wet += out.left[n];
    EXPECT_NEAR(wet, 1.0, 1e-3);
}

TEST_F(CFXFlangerTest, InvertSwitchesTouchTheirChannels)
{
    const auto render = [&](bool invertFeedback, bool invertOutput) {
        // A new flanger for each render, so no echo is left over from the one before.
        EffectRef<CFXFlanger> flanger = make();
        still(flanger.get(), 1.0f, 0.5f);
        set(flanger.get(), CFXFlanger::kTime, 0.01f);  // 441.441 frames
        set(flanger.get(), CFXFlanger::kInvertFeedback, invertFeedback ? 1.0f : 0.0f);
        set(flanger.get(), CFXFlanger::kInvertOutput, invertOutput ? 1.0f : 0.0f);
        return harness.run(flanger.get(), testsupport::impulse(1024));
    };
    // Sum over the second echo around 882.9 frames.
    const auto echo = [](const std::vector<float>& x, size_t from) {
        // The echo is spread over neighbouring frames, so eight of them are added up. The starts
        // used below are 438 for the first echo near 441.4 and 879 for the second.
        double sum = 0.0;
        for (size_t n = from; n < from + 8; ++n)
            sum += x[n];
        return sum;
    };
    const HarnessRender plain = render(false, false);
    const HarnessRender fb = render(true, false);
    const HarnessRender out = render(false, true);
    // Inverting the feedback leaves the left channel exactly as it was; only the right one
    // changes.
    EXPECT_EQ(plain.left, fb.left);
    EXPECT_NEAR(echo(plain.right, 879), 0.5, 1e-3);
    // The second echo has been through the feedback once, so it has the gain of 0.5 and takes the
    // sign change. The first has not been fed back and stays at 1.
    EXPECT_NEAR(echo(fb.right, 879), -0.5, 1e-3);
    EXPECT_NEAR(echo(plain.right, 438), 1.0, 1e-3);
    EXPECT_NEAR(echo(fb.right, 438), 1.0, 1e-3);
    for (size_t n = 0; n < plain.left.size(); ++n) {
        ASSERT_FLOAT_EQ(out.left[n], -plain.left[n]) << n;
        ASSERT_FLOAT_EQ(out.right[n], -plain.right[n]) << n;
    }
}

TEST_F(CFXFlangerTest, SendModeMixesFullyAtOnce)
{
    EffectRef<CFXFlanger> flanger = make();
    flanger->setSendMode(true);
    // The current mix equals the target straight after the call, so no glide is left to run.
    EXPECT_EQ(flanger->getMix(), 1.0f);
    EXPECT_EQ(flanger->getMixTarget(), 1.0f);
    EXPECT_FALSE(flanger->getProperty(CFXFlanger::kMix)->isAutomatable());
}

TEST_F(CFXFlangerTest, OldKeysConvertAndUnfitOnesAreIgnored)
{
    EffectRef<CFXFlanger> flanger = make();
    CFXFlanger::CFlangerFXPPIDConverter converter(&flanger->getPropertyManager());
    struct Case {
        const char* key;
        // An empty result means that the key is to be ignored. Old keys carry a prefix with a pad
        // and an effect number before the name; a key with the pad but no FX part, such as
        // #FX#kPad2FlangerTime, does not fit. Current keys come back unchanged.
        std::string result;
    } const cases[] = {
        {"#FX#kPad2FX13FlangerMIX", "FlangerLFOSpeed!"},
        {"#FX#kPad1FX2FlangerSpread", "FlangerMIX!"},
        {"#FX#kPad3FX2FlangerTime", "FlangerTime"},
        {"#FX#kPad3FX2FlangerLFOSpeedSnc", "FlangerLFOSpeedSnc"},
        {"FlangerTime", "FlangerTime"},
        {"#FX#kPad2FlangerTime", ""},
        {"#FX#kPad1FX", "#FX#kPad1FX0"},
        {"#FX#kPad1FX7", "#FX#kPad1FX0"},
        {"#F", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The key in a block of its own size, so that a read past its end shows (ASan).
        std::vector<char> key(c.key, c.key + std::strlen(c.key) + 1);
        EXPECT_EQ(std::string(converter.convertName(key.data())), c.result);
    }
}

TEST_F(CFXFlangerTest, AnOldStateLoadsThroughTheConverter)
{
    Ostra::CPropertyManager older;
    const auto add = [&](const char* key, float min, float max, float value) {
        Ostra::EffectParameterRow row;
        row.key = key;
        row.name = key;
        row.min = min;
        row.max = max;
        row.value = row.defaultValue = value;
        // The count before the row is added serves as the next free id, giving 0, 1, 2 and so on.
        row.id = older.getNumProperties();
        older.getProperty(row)->setValue(value);
    };
    // The old name does not match its content: this record holds a speed, with the LFO's range of
    // 0.0001 to 10. The converter must send it to FlangerLFOSpeed! and the one below to the mix.
    add("#FX#kPad2FX13FlangerMIX", 0.0001f, 10.0f, 3.0f);
    add("#FX#kPad2FX13FlangerSpread", 0.0f, 1.0f, 0.75f);
    add("FlangerTime", 0.01f, 50.0f, 7.0f);
    add("#FX#kPad2FlangerGain", 0.0f, 2.0f, 0.25f);
    void* chunk = nullptr;
    const int32_t size = older.getChunk(&chunk);
    const std::vector<uint8_t> bytes(static_cast<uint8_t*>(chunk), static_cast<uint8_t*>(chunk) + size);

    EffectRef<CFXFlanger> flanger = make();
    set(flanger.get(), CFXFlanger::kSync, 1.0f);
    // Sync was switched on beforehand and is missing from the chunk, so the load has to put it
    // back to its default of 0.
    flanger->setChunk(bytes.data(), int32_t(bytes.size()));
    EXPECT_FLOAT_EQ(flanger->getProperty(CFXFlanger::kLfoSpeed)->getValue(), 3.0f);
    EXPECT_FLOAT_EQ(flanger->getProperty(CFXFlanger::kMix)->getValue(), 0.75f);
    EXPECT_FLOAT_EQ(flanger->getProperty(CFXFlanger::kTime)->getValue(), 7.0f);
    EXPECT_FLOAT_EQ(flanger->getProperty(CFXFlanger::kGain)->getValue(), 1.0f);  // ignored record
    EXPECT_EQ(flanger->getProperty(CFXFlanger::kSync)->getValue(), 0.0f);
    // 7 ms from the chunk plus the fixed 10 ms, so the loaded time has reached the delay.
    EXPECT_DOUBLE_EQ(flanger->getDelayMs(), 17.0);
    // The converted speed must also arrive in the LFO, not just in the property.
    EXPECT_FLOAT_EQ(flanger->lfoPair().getRate(), 3.0f);
}

}  // namespace
