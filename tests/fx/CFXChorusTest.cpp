/*
 * Checks the chorus through its parameters, its voices and its rendered audio. Tests set
 * properties, run silence, sines or an impulse through the harness and compare the result with
 * delays worked out by hand: voice k reads k offsets behind the shared base delay, even voices on
 * the left and odd ones on the right. Parameters glide, so a test either renders until they have
 * settled or reads the targets instead of the sound.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "EffectHarness.h"
#include "InsertFXTestSupport.h"
#include "libFX/CLfo.h"
#include "source/editor/fx/CFXChorusEditor.h"
#include "source/fx/effects/CFXChorus.h"
#include "support/TestSupport.h"

namespace {

using fxtest::EffectRef;
using fxtest::HarnessRender;
constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 44100.0;

// Correlates x with one frequency: the angle of the result is the phase, its size grows with the
// amplitude and the window length. The sum is not normalised, so callers divide two phasors taken
// over the same window. There is no bounds check, so `to` must not exceed the size of x.
std::complex<double> phasor(const std::vector<float>& x, double hz, size_t from, size_t to)
{
    std::complex<double> sum;
    for (size_t n = from; n < to; ++n)
        sum += double(x[n]) * std::exp(std::complex<double>(0.0, -2.0 * kPi * hz * double(n) / kRate));
    return sum;
}

// Sum of magnitudes: an impulse read between two frames keeps a sum of 1.
double area(const std::vector<float>& x, size_t from, size_t to)
{
    // A read at a fraction of a frame splits an impulse, say into 0.9 and 0.1; the sum still gives
    // 1 where a peak reading would give 0.9. The end is clipped to the vector.
    double sum = 0.0;
    for (size_t n = from; n < to && n < x.size(); ++n)
        sum += std::fabs(double(x[n]));
    return sum;
}

class CFXChorusTest : public fxtest::ContentLocationTest {
protected:
    EffectRef<CFXChorus> make() { return harness.make<CFXChorus>(2); }

    // Goes through the property, and the effect's targets follow at once: the frame test reads
    // baseTarget right after a set, with no render between.
    static void set(CFXChorus* effect, int32_t id, float value) { effect->getProperty(id)->setValue(value); }

    // Depth 0, time 1 ms, full mix, the glides settled over a second of silence; then the
    // response to an impulse.
    HarnessRender impulseResponse(CFXChorus* effect, int32_t stages, float offsetMs)
    {
        set(effect, CFXChorus::kLfoDepth, 0.0f);
        set(effect, CFXChorus::kTime, 1.0f);
        set(effect, CFXChorus::kStages, float(stages));
        set(effect, CFXChorus::kOffset, offsetMs);
        set(effect, CFXChorus::kMix, 1.0f);
        // The effect keeps its state from this run to the next. Without the silence the impulse
        // would meet delay, depth and mix still on their way, and the taps would not lie where the
        // callers look for them.
        harness.run(effect, std::vector<float>(44100, 0.0f));
        return harness.run(effect, testsupport::impulse(2048));
    }

    fxtest::EffectHarness harness;
};

TEST_F(CFXChorusTest, TheFactoryMakesItWithItsTableAndEditor)
{
    EffectRef<CFXChorus> chorus = make();
    ASSERT_NE(chorus.get(), nullptr);
    EXPECT_STREQ(chorus->getName(), "Chorus");
    EXPECT_EQ(chorus->getParameterCount(), 6);
    struct Row {
        const char* key;
        const char* name;
        const char* shortName;
        float min, max, initial, defaultValue, curve;
        int32_t unit;
    } const rows[] = {
        {"ChorusTime", "Chorus Time", "ChrsTime", 0.01f, 10.0f, 1.0f, 0.1f, 10.0f, 0},
        {"ChorusStages", "Chorus Stages", "ChrsStages", 1.0f, 4.0f, 3.0f, 2.0f, 0.0f, 13},
        {"ChorusOffset", "Chorus Offset", "ChrsOffset", 0.01f, 10.0f, 8.0f, 3.5f, 0.0f, 0},
        {"ChorusVSpeed", "Chorus LFOSpeed", "ChrsLFOSpd", 0.0001f, 10.0f, 2.5f, 2.0f, 10.0f, 5},
        {"ChorusVDepth", "Chorus LFO Depth", "ChrsLFODpth", 0.0f, 0.6f, 0.51f, 0.3f, 0.0f, 1},
        {"ChorusMix", "Chorus Mix", "ChrsMIX", 0.0f, 1.0f, 0.25f, 0.25f, 0.0f, 1},
    };
    // The row index doubles as the parameter id, so the rows must stay in id order.
    for (int32_t id = 0; id < 6; ++id) {
        const Row& row = rows[id];
        SCOPED_TRACE(row.key);
        Ostra::ParameterProperty* property = chorus->getProperty(id);
        ASSERT_NE(property, nullptr);
        EXPECT_STREQ(property->getInternalNameText(), row.key);
        EXPECT_STREQ(property->getNameText(), row.name);
        EXPECT_STREQ(property->getShortName(), row.shortName);
        EXPECT_EQ(property->getMin(), row.min);
        EXPECT_EQ(property->getMax(), row.max);
        EXPECT_EQ(property->getDefault(), row.defaultValue);
        EXPECT_EQ(property->getSkew(), row.curve);
        EXPECT_EQ(property->getUnitKind(), row.unit);
        // The starting value and the property's default are separate figures: ChorusTime starts at
        // 1.0 but has a default of 0.1.
        EXPECT_EQ(CFXChorus::getParameterRow(id)->value, row.initial);
    }
    // Id 6 is one past the last parameter, and both lookups must answer null for it.
    EXPECT_EQ(CFXChorus::getParameterRow(6), nullptr);
    EXPECT_EQ(chorus->getParameter(6), nullptr);
    EXPECT_EQ(chorus->getTailLength(), 4410);

    chorus->createEditor();
    EXPECT_NE(dynamic_cast<Merra::CFXChorusEditor*>(chorus->getEditor()), nullptr);
}

TEST_F(CFXChorusTest, BaseAndOffsetFramesFollowTimeOffsetAndRate)
{
    EffectRef<CFXChorus> chorus = make();
    set(chorus.get(), CFXChorus::kTime, 1.0f);
    set(chorus.get(), CFXChorus::kOffset, 3.5f);
    // 1 ms at 44.1 kHz is 44.1 frames, the same for voices 0 and 7. The spread comes from the
    // offset: 3.5 ms is 154.35 frames, so voice 7 lies 7 x 154.35 = 1080.45 frames further back.
    EXPECT_NEAR(chorus->getVoice(0)->baseTarget, 44.1f, 1e-4f);
    EXPECT_NEAR(chorus->getVoice(7)->baseTarget, 44.1f, 1e-4f);
    EXPECT_EQ(chorus->getVoice(0)->offsetTarget, 0.0f);
    EXPECT_NEAR(chorus->getVoice(1)->offsetTarget, 154.35f, 1e-3f);
    EXPECT_NEAR(chorus->getVoice(7)->offsetTarget, 1080.45f, 1e-2f);

    chorus->setSampleRate(8000.0f);
    set(chorus.get(), CFXChorus::kTime, 0.01f);
    // 0.01 ms at 8 kHz would be 0.08 frames; the expected 0.1 shows that the base delay has a
    // lower limit.
    EXPECT_FLOAT_EQ(chorus->getVoice(3)->baseTarget, 0.1f);
    // The offset is not set again after the rate change, so 3.5 ms x 8 frames = 28 shows that
    // setSampleRate recomputes it by itself.
    EXPECT_NEAR(chorus->getVoice(1)->offsetTarget, 28.0f, 1e-3f);
    EXPECT_EQ(chorus->getVoice(5)->sampleRate, 8000.0f);
    EXPECT_EQ(chorus->getTailLength(), 800);
}

TEST_F(CFXChorusTest, WithoutDepthTheWetSignalIsTheInputDelayedByBasePlusTwo)
{
    EffectRef<CFXChorus> chorus = make();
    set(chorus.get(), CFXChorus::kLfoDepth, 0.0f);
    set(chorus.get(), CFXChorus::kStages, 1.0f);
    set(chorus.get(), CFXChorus::kTime, 1.0f);
    set(chorus.get(), CFXChorus::kMix, 1.0f);
    // The right voice lies 0.441 frames further back.
    set(chorus.get(), CFXChorus::kOffset, 0.01f);
    chorus->reset();
    const double hz = 441.0;
    const size_t frames = 44100;
    const std::vector<float> in = testsupport::sine(hz, kRate, frames);
    const HarnessRender out = harness.run(chorus.get(), in);
    EXPECT_EQ(out.allocations, 0);
    // The last tenth of a second, ten whole cycles.
    const size_t from = frames - 4410;
    for (const std::vector<float>* wet : {&out.left, &out.right}) {
        const double expected = 44.1 + 2.0 + (wet == &out.right ? 0.441 : 0.0);
        // Dividing input by output turns a lag into a positive angle. At 441 Hz a cycle is 100
        // frames, so the angle is unambiguous up to a lag of 50 frames. The expected 46.1 and
        // 46.541 fit; a longer delay or a higher tone would wrap round.
        const double shift = std::arg(phasor(in, hz, from, frames) / phasor(*wet, hz, from, frames));
        const double delay = shift / (2.0 * kPi * hz / kRate);
        EXPECT_NEAR(delay, expected, 0.05);
        EXPECT_NEAR(std::abs(phasor(*wet, hz, from, frames)) / std::abs(phasor(in, hz, from, frames)), 1.0, 0.01);
    }
}

TEST_F(CFXChorusTest, StagesChooseHowManyVoicePairsSound)
{
    // Offset 1 ms puts voice k 44.1 k frames after the base delay of 46.1 frames.
    for (int32_t stages : {1, 4}) {
        SCOPED_TRACE(stages);
        EffectRef<CFXChorus> chorus = make();
        const HarnessRender out = impulseResponse(chorus.get(), stages, 1.0f);
        EXPECT_EQ(out.allocations, 0);
        for (int32_t k = 0; k < CFXChorus::kNumVoices; ++k) {
            const std::vector<float>& channel = k % 2 == 0 ? out.left : out.right;
            // Voice 3 gives 46.1 + 132.3 = 178.4, so the tap is 178 and the window covers frames
            // 175 to 181. That is wide enough for a read between frames and far too narrow to
            // touch the next voice, 44.1 frames away.
            const size_t tap = size_t(46.1 + 44.1 * k);
            const double e = area(channel, tap - 3, tap + 4);
            // One stage is a left and right pair: with 1 stage voices 0 and 1 sound, with 4 stages
            // voices 0 to 7.
            if (k < 2 * stages)
                EXPECT_NEAR(e, 1.0, 0.01) << "voice " << k;
            else
                EXPECT_LT(e, 1e-6) << "voice " << k;
        }
        // Nothing before the first voice, but the dry share that the mix glide leaves (1e-4).
        EXPECT_LT(area(out.left, 1, 40) + area(out.right, 1, 40), 1e-6);
    }
}

TEST_F(CFXChorusTest, ReadDistanceStaysInsideTheLineAtHighRates)
{
    // The settings below ask voice 7 for 10 + 7 x 10 = 80 ms even before the LFO swings: 15360
    // frames at 192 kHz and 30720 at 384 kHz.
    for (float rate : {192000.0f, 384000.0f}) {
        SCOPED_TRACE(rate);
        EffectRef<CFXChorus> chorus = make();
        chorus->setSampleRate(rate);
        set(chorus.get(), CFXChorus::kTime, 10.0f);
        set(chorus.get(), CFXChorus::kOffset, 10.0f);
        set(chorus.get(), CFXChorus::kLfoDepth, 0.6f);
        set(chorus.get(), CFXChorus::kLfoSpeed, 10.0f);
        set(chorus.get(), CFXChorus::kStages, 4.0f);
        set(chorus.get(), CFXChorus::kMix, 1.0f);
        // The sine is built for 44.1 kHz whatever rate the effect has. Its pitch does not matter
        // here, just that the samples are bounded.
        const std::vector<float> in = testsupport::sine(300.0, kRate, 44100);
        HarnessRender out = harness.run(chorus.get(), in);
        // A reset while the delays sit at their longest restarts the lines at position 0.
        chorus->reset();
        out = harness.run(chorus.get(), in);
        for (int32_t k = 0; k < CFXChorus::kNumVoices; ++k) {
            EXPECT_LE(chorus->getVoice(k)->line.currentDelay, float(ChorusVoice::kLineLength));
            EXPECT_GE(chorus->getVoice(k)->line.currentDelay, 1.0f);
        }
        EXPECT_TRUE(std::all_of(out.left.begin(), out.left.end(), [](float x) { return std::isfinite(x) && std::fabs(x) < 5.0f; }));
        // Silence would pass the finite and bounded check as well, so this one proves that the
        // voices sound.
        EXPECT_GT(area(out.left, 0, out.left.size()), 1000.0);
    }
}

TEST_F(CFXChorusTest, MixGlidesBetweenDryAndVoiceSumsAndSendModeIsWet)
{
    const std::vector<float> in = testsupport::sine(441.0, kRate, 44100);
    {
        EffectRef<CFXChorus> chorus = make();
        set(chorus.get(), CFXChorus::kMix, 0.0f);
        const HarnessRender out = harness.run(chorus.get(), in);
        // The glide of 0.001 per frame from 0.25 has died out after two thirds of a second.
        for (size_t n = 30000; n < in.size(); ++n)
            ASSERT_NEAR(out.left[n], in[n], 1e-6f) << n;
    }
    {
        EffectRef<CFXChorus> chorus = make();
        const HarnessRender out = impulseResponse(chorus.get(), 1, 1.0f);
        // No dry impulse at frame 0, only the voice. The glide towards 1 stalls within a
        // float step of the mix, 6e-5 below it: -84 dB of dry signal remain.
        EXPECT_LT(std::fabs(out.left[0]), 1e-4f);
        EXPECT_NEAR(area(out.left, 43, 50), 1.0, 0.01);
    }
    {
        EffectRef<CFXChorus> chorus = make();
        set(chorus.get(), CFXChorus::kMix, 0.2f);
        chorus->setSendMode(true);
        EXPECT_EQ(chorus->getMixTarget(), 1.0f);
        EXPECT_FALSE(chorus->getProperty(CFXChorus::kMix)->isAutomatable());
        set(chorus.get(), CFXChorus::kMix, 0.0f);
        EXPECT_EQ(chorus->getMixTarget(), 1.0f);
        // A mix set during send mode is held back, not lost: leaving the mode gives the later 0.0,
        // not the 0.2 from before it.
        chorus->setSendMode(false);
        EXPECT_EQ(chorus->getMixTarget(), 0.0f);
    }
    {
        EffectRef<CFXChorus> chorus = make();
        chorus->setBypass(true);
        const HarnessRender out = harness.run(chorus.get(), in);
        EXPECT_EQ(out.left, in);
        EXPECT_EQ(out.right, in);
    }
}

TEST_F(CFXChorusTest, ResetSpreadsTheVoicePhasesInSevenths)
{
    EffectRef<CFXChorus> chorus = make();
    // Moves the LFO phases and write positions away from their start, so that the checks below
    // show the work of the reset.
    harness.run(chorus.get(), testsupport::sine(441.0, kRate, 3000));
    chorus->reset();
    const double rate = chorus->getProperty(CFXChorus::kLfoSpeed)->getValue();
    for (int32_t k = 0; k < CFXChorus::kNumVoices; ++k) {
        SCOPED_TRACE(k);
        // A sine LFO started at a phase of k / 7 cycles (k = 7 is a whole cycle: phase 0).
        DSP::FX::CLfo reference;
        reference.setShape(DSP::FX::Sine);
        reference.setRate(rate);
        reference.setPhase(k == 7 ? 0.0 : double(k) / 7.0);
        reference.reset();
        // A reference, not a copy: the ticks below advance the voice's own LFO in step with the
        // reference one.
        DSP::FX::CLfo& lfo = chorus->getVoice(k)->lfo;
        for (int i = 0; i < 100; ++i)
            ASSERT_NEAR(lfo.tick(), reference.tick(), 1e-9) << i;
        EXPECT_EQ(chorus->getVoice(k)->line.writePos, 0);
    }
}

TEST_F(CFXChorusTest, AMissingVoiceIsSilentAndTheOthersPlayOn)
{
    // Voice 2 (left of the second pair) could not be allocated.
    EffectRef<CFXChorus> chorus(new CFXChorus(1u << 2));
    chorus->setSampleRate(44100.0f);
    EXPECT_EQ(chorus->getVoice(2), nullptr);
    ASSERT_NE(chorus->getVoice(3), nullptr);
    chorus->reset();
    // Two stages ask for voices 0 to 3, with taps at 46.1, 90.2, 134.3 and 178.4. The left channel
    // must lose its second tap while the other three keep their full level.
    const HarnessRender out = impulseResponse(chorus.get(), 2, 1.0f);
    EXPECT_EQ(out.allocations, 0);
    EXPECT_NEAR(area(out.left, 43, 50), 1.0, 0.01);  // voice 0
    EXPECT_LT(area(out.left, 131, 138), 1e-6);  // voice 2 missing
    EXPECT_NEAR(area(out.right, 87, 94), 1.0, 0.01);  // voice 1
    EXPECT_NEAR(area(out.right, 175, 182), 1.0, 0.01);  // voice 3
}

}  // namespace
