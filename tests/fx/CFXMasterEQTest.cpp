/*
 * Measures the four-band equaliser from outside: sines or noise run through it, and the output is
 * compared with expected gains, with a filter computed in the test, or with the input itself. A
 * property change marks its band dirty; processing turns it into new coefficients and fades over
 * to them, while reset() takes it over at once, which is why soloBand() ends with it. The bypass
 * works through the bands' enable switches, so saving, loading and bypassing are tested together.
 * The analyser tests depend on the editor being shown, since the buffer stands still otherwise.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "EffectHarness.h"
#include "InsertFXTestSupport.h"
#include "source/editor/fx/CFXSmallEqEditor.h"
#include "source/fx/effects/CFXMasterEQ.h"
#include "support/CountingSmallEqEditor.h"
#include "support/FXEditorOperationRecorder.h"
#include "support/TestSupport.h"

namespace {

using fxtest::EffectRef;

constexpr int32_t kFreq = CFXEQ_Band::kFreq;
constexpr int32_t kGain = CFXEQ_Band::kGain;
constexpr int32_t kQ = CFXEQ_Band::kQ;
constexpr int32_t kType = CFXEQ_Band::kType;
constexpr int32_t kEnable = CFXEQ_Band::kEnable;

// The parameters lie band by band in steps of kSettings: with five settings, the q of band 1 is 1
// * 5 + 2 = 7. Bands count from 0 here, while the names EQ1 to EQ4 count from 1.
Ostra::ParameterProperty* property(CFXMasterEQ* eq, int32_t band, int32_t setting)
{
    return eq->getProperty(band * CFXEQ_Band::kSettings + setting);
}

// Band 1 as given, bands 2-4 off.
void soloBand(CFXMasterEQ* eq, float freq, float gain, float q, int32_t type)
{
    for (int32_t band = 1; band < CFXMasterEQ::kBands; ++band)
        property(eq, band, kEnable)->setValue(0.0f);
    property(eq, 0, kFreq)->setValue(freq);
    property(eq, 0, kGain)->setValue(gain);
    property(eq, 0, kQ)->setValue(q);
    property(eq, 0, kType)->setValue(float(type));
    eq->reset();
}

class CFXMasterEQTest : public fxtest::ContentLocationTest {
protected:
    EffectRef<CFXMasterEQ> make(uint32_t id = 19) { return harness.make<CFXMasterEQ>(id); }

    // Gain in dB of a sine at freq (a multiple of 10 Hz, so that a window of rate / 10 frames
    // holds whole periods), measured on the second of two such windows.
    double gainDb(CFXMasterEQ* eq, double freq, double rate = 44100.0)
    {
        // At 44,100 Hz a window is 4,410 frames, in which 100 Hz makes 10 whole periods; a cut
        // period would bend the rms. The first window gives the filter time to settle.
        const size_t window = size_t(rate / 10.0);
        const std::vector<float> in = testsupport::sine(freq, rate, 2 * window, 0.25f);
        const fxtest::HarnessRender out = harness.run(eq, in);
        const double wet = testsupport::rms(out.left, window, 0);
        const double dry = testsupport::rms(in, window, 0);
        EXPECT_NEAR(testsupport::rms(out.right, window, 0), wet, wet * 1e-4);
        return 20.0 * std::log10(wet / dry);
    }

    fxtest::EffectHarness harness;
};

TEST_F(CFXMasterEQTest, BothFactoryIdsMakeItWithItsTableAndNames)
{
    for (uint32_t id : {19u, 16000u}) {
        SCOPED_TRACE(id);
        EffectRef<CFXMasterEQ> eq = make(id);
        ASSERT_NE(eq.get(), nullptr);
        EXPECT_STREQ(eq->getName(), "Master EQ");
        EXPECT_TRUE(eq->matchesName("Master EQ"));
        EXPECT_TRUE(eq->matchesName("Equalizer"));
        EXPECT_FALSE(eq->matchesName("Equaliser"));
        EXPECT_FALSE(eq->matchesName(nullptr));
        EXPECT_FALSE(eq->getBypass());
    }
    EffectRef<CFXMasterEQ> eq = make();
    std::vector<fxtest::ExpectedRow> rows;
    const float freqs[4] = {220.0f, 1000.0f, 4000.0f, 12000.0f};
    static const char* const keys[4][5] = {
        {"EQ1_Freq", "EQ1_Gain", "EQ1_Q", "EQ1_Type", "EQ1_Enable"},
        {"EQ2_Freq", "EQ2_Gain", "EQ2_Q", "EQ2_Type", "EQ2_Enable"},
        {"EQ3_Freq", "EQ3_Gain", "EQ3_Q", "EQ3_Type", "EQ3_Enable"},
        {"EQ4_Freq", "EQ4_Gain", "EQ4_Q", "EQ4_Type", "EQ4_Enable"}};
    static const char* const names[4][5] = {
        {"EQ1 Freq", "EQ1 Gain", "EQ1 Q", "EQ1 Type", "EQ1 Enable"},
        {"EQ2 Freq", "EQ2 Gain", "EQ2 Q", "EQ2 Type", "EQ2 Enable"},
        {"EQ3 Freq", "EQ3 Gain", "EQ3 Q", "EQ3 Type", "EQ3 Enable"},
        {"EQ4 Freq", "EQ4 Gain", "EQ4 Q", "EQ4 Type", "EQ4 Enable"}};
    // Some short names keep a trailing dot.
    static const char* const shortNames[4][5] = {
        {"EQ1 Freq.", "EQ1 Gain.", "EQ1 Q.", "EQ1 Type.", "EQ1 Enable"},
        {"EQ2 Freq.", "EQ2 Gain", "EQ2 Q", "EQ2 Type.", "EQ2 Enable"},
        {"EQ3 Freq.", "EQ3 Gain", "EQ3 Q", "EQ3 Type.", "EQ3 Enable"},
        {"EQ4 Freq.", "EQ4 Gain.", "EQ4 Q", "EQ4 Type.", "EQ4 Enable"}};
    for (int32_t b = 0; b < 4; ++b) {
        rows.push_back({keys[b][0], names[b][0], shortNames[b][0], 20.0f, 18000.0f, freqs[b], 30.0f, 5});
        rows.push_back({keys[b][1], names[b][1], shortNames[b][1], -15.0f, 15.0f, 0.0f, 0.0f, 4});
        rows.push_back({keys[b][2], names[b][2], shortNames[b][2], 0.0f, 1.0f, 0.2f, 0.0f, 1});
        rows.push_back({keys[b][3], names[b][3], shortNames[b][3], 0.0f, 5.0f, 0.0f, 0.0f, 13, false});
        rows.push_back({keys[b][4], names[b][4], shortNames[b][4], 0.0f, 1.0f, 1.0f, 0.0f, 8, false});
    }
    fxtest::expectRows(eq.get(), rows);
    // Each parameter's pair lies inside its band.
    EXPECT_EQ(eq->getParameter(7), eq->getBand(1).getPair(kQ));
    EXPECT_EQ(eq->getParameter(20), nullptr);
    EXPECT_EQ(eq->getParameter(-1), nullptr);
}

TEST_F(CFXMasterEQTest, WithEveryBandOffOrTheFlagSetItIsBypassedAndPassesTheInput)
{
    EffectRef<CFXMasterEQ> eq = make();
    // A boost of 12 dB makes a working filter change the noise clearly; with flat bands the
    // equality checks below could pass without any bypass.
    for (int32_t band = 0; band < CFXMasterEQ::kBands; ++band)
        property(eq.get(), band, kGain)->setValue(12.0f);
    const std::vector<float> left = testsupport::noise(1500, 3);
    const std::vector<float> right = testsupport::sine(440.0, 44100.0, 1500, 0.5f);
    EXPECT_NE(harness.run(eq.get(), left, right).left, left);

    for (int32_t band = 0; band < CFXMasterEQ::kBands; ++band)
        property(eq.get(), band, kEnable)->setValue(0.0f);
    EXPECT_TRUE(eq->getBypass());
    fxtest::HarnessRender out = harness.run(eq.get(), left, right);
    EXPECT_EQ(out.left, left);
    EXPECT_EQ(out.right, right);

    property(eq.get(), 2, kEnable)->setValue(1.0f);
    EXPECT_FALSE(eq->getBypass());
    eq->setBypass(true);
    EXPECT_TRUE(eq->getBypass());
    out = harness.run(eq.get(), left, right);
    EXPECT_EQ(out.left, left);
    EXPECT_EQ(out.right, right);
    // Entering the bypass switched all four bands off; leaving it has to bring back the pattern
    // from before, band 2 on and the others off.
    eq->setBypass(false);
    EXPECT_FALSE(eq->getBypass());
    EXPECT_EQ(property(eq.get(), 2, kEnable)->getValue(), 1.0f);
    EXPECT_EQ(property(eq.get(), 0, kEnable)->getValue(), 0.0f);
}

TEST_F(CFXMasterEQTest, AZeroDbPeakIsFlatAtAnyFrequencyAndQ)
{
    EffectRef<CFXMasterEQ> eq = make();
    for (float q : {0.0f, 0.2f, 1.0f})
        for (float freq : {20.0f, 1000.0f, 18000.0f}) {
            SCOPED_TRACE(testing::Message() << "q " << q << " freq " << freq);
            soloBand(eq.get(), freq, 0.0f, q, CFXEQ_Band::kPeak);
            for (double probe : {100.0, 1000.0, 10000.0})
                EXPECT_NEAR(gainDb(eq.get(), probe), 0.0, 0.01);
        }
}

// At the centre or corner: a peak gives its gain, a shelf half of it, the passes their q.
TEST_F(CFXMasterEQTest, EachShapeMeetsTheCookbookAtItsCentreOrCorner)
{
    struct Case {
        int32_t type;
        float gain;
        float qControl;
        double expectedDb;
    };
    // A control of 0.2 gives q = 4 * 0.2 + 0.1 = 0.9, about -0.9 dB at the corner. The first low
    // pass has a gain of 15 dB set to show that the passes ignore it: the expected -20 dB follows
    // from q = 0.1 alone.
    const Case cases[] = {
        {CFXEQ_Band::kPeak, 12.0f, 0.2f, 12.0},
        {CFXEQ_Band::kPeak, -9.0f, 1.0f, -9.0},
        {CFXEQ_Band::kLowShelf, 12.0f, 0.2f, 6.0},
        {CFXEQ_Band::kHighShelf, -10.0f, 0.5f, -5.0},
        // q = 4 c + 0.1: 0.1 and 4.1 at the ends of the control.
        {CFXEQ_Band::kLowPass, 15.0f, 0.0f, 20.0 * std::log10(0.1)},
        {CFXEQ_Band::kLowPass, 0.0f, 1.0f, 20.0 * std::log10(4.1)},
        {CFXEQ_Band::kHighPass, 0.0f, 0.2f, 20.0 * std::log10(0.9)},
    };
    EffectRef<CFXMasterEQ> eq = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " gain " << c.gain << " q " << c.qControl);
        soloBand(eq.get(), 2000.0f, c.gain, c.qControl, c.type);
        EXPECT_NEAR(gainDb(eq.get(), 2000.0), c.expectedDb, 0.02);
    }
    // Far outside its bandwidth a peak leaves the signal nearly alone.
    soloBand(eq.get(), 2000.0f, 12.0f, 0.2f, CFXEQ_Band::kPeak);
    EXPECT_LT(std::fabs(gainDb(eq.get(), 200.0)), 0.3);
    // A type beyond the five shapes passes the signal.
    soloBand(eq.get(), 2000.0f, 12.0f, 0.2f, 5);
    for (double probe : {100.0, 2000.0, 15000.0})
        EXPECT_NEAR(gainDb(eq.get(), probe), 0.0, 1e-4);
}

TEST_F(CFXMasterEQTest, TheFrequencyIsHeldBelowHalfTheRateLessFifty)
{
    EffectRef<CFXMasterEQ> eq = make();
    // Set before soloBand, so that the reset there computes the coefficients for 32,000 Hz. The
    // limit is then 32,000 / 2 - 50 = 15,950 Hz.
    eq->setSampleRate(32000.0f);
    // The narrowest peak: its full boost is only at its centre.
    soloBand(eq.get(), 18000.0f, 15.0f, 0.0f, CFXEQ_Band::kPeak);
    // The limit acts on the coefficients; the band still reports the 18,000 Hz that were asked
    // for.
    EXPECT_EQ(eq->getBand(0).getAppliedFreq(), 18000.0f);
    EXPECT_NEAR(gainDb(eq.get(), 15950.0, 32000.0), 15.0, 0.02);
    // The same response as a band set to 15,950 Hz, unlike one at 15,000 Hz.
    std::vector<double> held;
    // The probes lie below the centre, on the slope of the peak, where a shift of the centre
    // changes the gain; the band at 15,000 Hz proves that they would notice one.
    for (double probe : {6000.0, 10000.0, 13000.0})
        held.push_back(gainDb(eq.get(), probe, 32000.0));
    soloBand(eq.get(), 15950.0f, 15.0f, 0.0f, CFXEQ_Band::kPeak);
    for (size_t i = 0; i < held.size(); ++i)
        EXPECT_NEAR(gainDb(eq.get(), std::vector<double>{6000.0, 10000.0, 13000.0}[i], 32000.0), held[i], 1e-3);
    soloBand(eq.get(), 15000.0f, 15.0f, 0.0f, CFXEQ_Band::kPeak);
    EXPECT_GT(std::fabs(gainDb(eq.get(), 13000.0, 32000.0) - held[2]), 0.5);
    // The base keeps its own rate.
    EXPECT_EQ(eq->getSampleRate(), 44100.0f);
}

// The fade law, computed here from the band's coefficients before and after the change.
TEST_F(CFXMasterEQTest, AChangeFadesFromTheOldToTheNewResponseOver176Samples)
{
    EffectRef<CFXMasterEQ> eq = make();
    soloBand(eq.get(), 1000.0f, 0.0f, 0.2f, CFXEQ_Band::kLowShelf);
    property(eq.get(), 0, kGain)->setValue(-12.0f);
    // Takes the starting gain over at once, so the first half runs without a fade and oldC
    // describes all of it.
    eq->reset();
    const std::vector<float> in = testsupport::noise(1024, 21, 0.5f);
    const std::vector<float> firstHalf(in.begin(), in.begin() + 512);
    const std::vector<float> secondHalf(in.begin() + 512, in.end());
    float oldC[5];
    std::memcpy(oldC, eq->getBand(0).getCoefficients(), sizeof oldC);
    const fxtest::HarnessRender before = harness.run(eq.get(), firstHalf);
    property(eq.get(), 0, kGain)->setValue(12.0f);
    // setValue marks the band dirty; the run that follows clears the mark and completes the fade,
    // after which the counter rests at -1.
    EXPECT_TRUE(eq->getBand(0).isDirty());
    const fxtest::HarnessRender after = harness.run(eq.get(), secondHalf);
    EXPECT_FALSE(eq->getBand(0).isDirty());
    EXPECT_EQ(eq->getBand(0).getFadeCounter(), -1);
    float newC[5];
    std::memcpy(newC, eq->getBand(0).getCoefficients(), sizeof newC);
    EXPECT_NE(std::memcmp(oldC, newC, sizeof oldC), 0);

    // A second-order filter whose state holds the last two inputs in s[0] and s[1] and the last
    // two outputs in s[2] and s[3]. s[1] and s[3] take over their values before s[0] and s[2] are
    // overwritten, or the older sample would be lost.
    auto filter = [](const float* c, double* s, double x, double guard) {
        const double y = c[0] * x + c[1] * s[0] + c[2] * s[1] - c[3] * s[2] - c[4] * s[3] + guard;
        s[1] = s[0];
        s[0] = x;
        s[3] = s[2];
        s[2] = y;
        return y;
    };
    double state[4] = {};
    for (size_t i = 0; i < 512; ++i)
        ASSERT_NEAR(filter(oldC, state, in[i], 1e-19), before.left[i], 1e-5) << i;
    double previous[4];
    // Both filters go on from the same history, so at the first sample after the change they
    // differ by their coefficients alone.
    std::memcpy(previous, state, sizeof state);
    for (size_t i = 0; i < 512; ++i) {
        const double old = filter(oldC, previous, in[512 + i], 1e-19);
        const double now = filter(newC, state, in[512 + i], 1e-19);
        // The old response has the full share at i = 0, half at i = 88 and 1/176 at i = 175; from
        // i = 176 on the new one stands alone.
        const double share = i < 176 ? double(176 - i) / 176.0 : 0.0;
        ASSERT_NEAR(after.left[i], now + (old - now) * share, 1e-4) << i;
    }
}

// A change that lands while a fade runs is applied when that fade ends.
TEST_F(CFXMasterEQTest, ChangesLandingInsideAFadeAreApplied)
{
    EffectRef<CFXMasterEQ> eq = make();
    soloBand(eq.get(), 2000.0f, 0.0f, 0.2f, CFXEQ_Band::kPeak);
    const std::vector<float> sixteen(16, 0.1f);
    // A fast automation ramp: a step every 16 frames, far quicker than a fade.
    for (int32_t step = 1; step <= 30; ++step) {
        // Thirty steps of 16 frames are 480 frames, and a fade lasts 176, so about eleven steps
        // land inside one fade. The last step sets 0.3 * 30 = 9 dB, which must arrive even if
        // steps before it get no fade of their own.
        property(eq.get(), 0, kGain)->setValue(0.3f * float(step));
        harness.run(eq.get(), sixteen, 16);
    }
    EXPECT_TRUE(eq->getBand(0).isDirty() || eq->getBand(0).getFadeCounter() > 0);
    // The first window of gainDb is 4,410 frames long, enough for the running fade and the one
    // after it (at most 352 frames), so the second window measures the final response.
    EXPECT_NEAR(gainDb(eq.get(), 2000.0), 9.0, 0.02);
    EXPECT_EQ(eq->getBand(0).getAppliedGain(), 9.0f);

    // A type change right after a gain change: the fade of the gain runs, then the type's.
    property(eq.get(), 0, kGain)->setValue(3.0f);
    harness.run(eq.get(), sixteen, 16);
    ASSERT_GT(eq->getBand(0).getFadeCounter(), 0);
    property(eq.get(), 0, kType)->setValue(float(CFXEQ_Band::kLowPass));
    EXPECT_NEAR(gainDb(eq.get(), 2000.0), 20.0 * std::log10(0.9), 0.02);
    EXPECT_EQ(eq->getBand(0).getType(), CFXEQ_Band::kLowPass);
    EXPECT_FALSE(eq->getBand(0).isDirty());
}

TEST_F(CFXMasterEQTest, SavingWhileBypassedStoresTheEnablesFromBefore)
{
    EffectRef<CFXMasterEQ> eq = make();
    property(eq.get(), 1, kEnable)->setValue(0.0f);
    property(eq.get(), 2, kGain)->setValue(6.0f);
    eq->setBypass(true);
    for (int32_t band = 0; band < CFXMasterEQ::kBands; ++band)
        EXPECT_EQ(property(eq.get(), band, kEnable)->getValue(), 0.0f);
    // The chunk has to hold the enables from before the bypass, 1, 0, 1, 1, and taking it must not
    // end the bypass. Stored as they read now, all bands would be off after a load.
    const std::vector<uint8_t> chunk = fxtest::chunkOf(eq.get());
    // The bypass still holds the bands off.
    for (int32_t band = 0; band < CFXMasterEQ::kBands; ++band)
        EXPECT_EQ(property(eq.get(), band, kEnable)->getValue(), 0.0f);

    EffectRef<CFXMasterEQ> copy = make();
    copy->setChunk(chunk.data(), int32_t(chunk.size()));
    const float expected[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    for (int32_t band = 0; band < CFXMasterEQ::kBands; ++band) {
        EXPECT_EQ(property(copy.get(), band, kEnable)->getValue(), expected[band]);
        EXPECT_TRUE(copy->getSavedEnable(band));
    }
    EXPECT_EQ(property(copy.get(), 2, kGain)->getValue(), 6.0f);

    // Leaving the bypass restores the bands as they were.
    eq->setBypass(false);
    for (int32_t band = 0; band < CFXMasterEQ::kBands; ++band)
        EXPECT_EQ(property(eq.get(), band, kEnable)->getValue(), expected[band]);
    // A load while bypassed leaves every saved enable true.
    eq->setBypass(true);
    eq->setChunk(chunk.data(), int32_t(chunk.size()));
    for (int32_t band = 0; band < CFXMasterEQ::kBands; ++band)
        EXPECT_TRUE(eq->getSavedEnable(band));
}

TEST_F(CFXMasterEQTest, LeavingABypassThatNeverStartedKeepsTheUsersEnables)
{
    EffectRef<CFXMasterEQ> eq = make();
    property(eq.get(), 3, kEnable)->setValue(0.0f);
    // No bypass was entered, so there is nothing to restore: writing the saved enables back
    // regardless could overwrite the 0 set here.
    eq->setBypass(false);
    EXPECT_EQ(property(eq.get(), 3, kEnable)->getValue(), 0.0f);
}

TEST_F(CFXMasterEQTest, SavingDuringPlaybackLeavesTheOutputAlone)
{
    const std::vector<float> in = testsupport::noise(4096, 8, 0.5f);
    EffectRef<CFXMasterEQ> plain = make();
    EffectRef<CFXMasterEQ> saved = make();
    for (CFXMasterEQ* eq : {plain.get(), saved.get()}) {
        property(eq, 0, kGain)->setValue(12.0f);
        property(eq, 1, kGain)->setValue(-6.0f);
        property(eq, 3, kType)->setValue(float(CFXEQ_Band::kHighPass));
    }
    const fxtest::HarnessRender reference = harness.run(plain.get(), in);
    std::vector<float> left;
    // The 4,096 frames split into 16 pieces of 256 with a save after each. The comparison is
    // exact, so a save must leave filter states, coefficients and running fades untouched, and
    // cutting the signal into pieces must not matter either.
    for (size_t at = 0; at < in.size(); at += 256) {
        const std::vector<float> piece(in.begin() + long(at), in.begin() + long(at + 256));
        const fxtest::HarnessRender out = harness.run(saved.get(), piece);
        left.insert(left.end(), out.left.begin(), out.left.end());
        EXPECT_FALSE(fxtest::chunkOf(saved.get()).empty());
    }
    EXPECT_EQ(left, reference.left);
}

TEST_F(CFXMasterEQTest, TheAnalyserFillsAndWrapsOnlyWhileTheEditorIsShown)
{
    // The two editor helpers are declared before the effect and so outlive it, since locals are
    // destroyed in reverse order.
    testsupport::FXEditorOperationRecorder operations;
    testsupport::CountingSmallEqEditors countingEditors;
    EffectRef<CFXMasterEQ> eq = make();
    const std::vector<float> left = testsupport::noise(1100, 4);
    const std::vector<float> right = testsupport::noise(1100, 5);
    harness.run(eq.get(), left, right);  // no editor
    EXPECT_EQ(eq->getAnalyzerPosition(), 0);

    eq->createEditor();
    auto* editor = dynamic_cast<testsupport::CountingSmallEqEditor*>(eq->getEditor());
    ASSERT_NE(editor, nullptr);
    harness.run(eq.get(), left, right);  // not shown
    EXPECT_EQ(eq->getAnalyzerPosition(), 0);
    EXPECT_EQ(editor->curveRefreshes(), 0);

    editor->setDisplayVisible(true);
    const fxtest::HarnessRender out = harness.run(eq.get(), left, right);
    // The curve is refreshed when the buffer wraps: 1,100 frames pass its end at 1,024 once, so
    // there is one refresh and 76 frames land after the wrap.
    EXPECT_EQ(editor->curveRefreshes(), 1);
    EXPECT_EQ(eq->getAnalyzerPosition(), 1100 - 1024);
    int32_t size = 0;
    const float* buffer = eq->getAnalyzerBuffer(&size);
    ASSERT_EQ(size, 1024);
    // Index 0 holds frame 1024 and index 75 frame 1099, while index 76 still holds frame 76 from
    // before the wrap. What is stored is the mean of both output channels.
    for (int32_t i = 0; i < 1024; ++i) {
        // Frames after the wrap overwrite the start.
        const size_t frame = size_t(i < 1100 - 1024 ? 1024 + i : i);
        ASSERT_FLOAT_EQ(buffer[i], (out.left[frame] + out.right[frame]) * 0.5f) << i;
    }
    // Bypassed it still feeds the analyser.
    eq->setBypass(true);
    // Another 948 frames fill the buffer from 76 exactly to its end, which counts as a wrap: the
    // position returns to 0 and a second refresh follows.
    harness.run(eq.get(), std::vector<float>(1024 - 76, 0.1f));
    EXPECT_EQ(editor->curveRefreshes(), 2);
    EXPECT_EQ(eq->getAnalyzerPosition(), 0);

    eq->refreshView();
    EXPECT_EQ(operations.of(editor).back(), "notifyDisplay");
}

TEST_F(CFXMasterEQTest, ProcessingAndParameterChangesAllocateNothing)
{
    EffectRef<CFXMasterEQ> eq = make();
    eq->createEditor();
    // The editor is shown so that the allocation count takes in the analyser and its refresh.
    static_cast<Merra::CFXSmallEqEditor*>(eq->getEditor())->setDisplayVisible(true);
    const std::vector<float> in = testsupport::noise(3000, 9);
    property(eq.get(), 0, kGain)->setValue(5.0f);
    EXPECT_EQ(harness.run(eq.get(), in).allocations, 0);
    // A pending type change puts the new coefficients and the fade inside the counted run.
    property(eq.get(), 2, kType)->setValue(float(CFXEQ_Band::kLowShelf));
    EXPECT_EQ(harness.run(eq.get(), in, 7).allocations, 0);
}

TEST_F(CFXMasterEQTest, TheFrequencyPairHalvesTheOffsetAndScalesAlongTheTravel)
{
    EffectRef<CFXMasterEQ> eq = make();
    Ostra::ParameterProperty* freq = property(eq.get(), 1, kFreq);
    const float none[2] = {0.0f, 0.0f};
    EXPECT_EQ(CFXMasterEQ::propertyValueWithOffset(freq, none), 1000.0f);
    const float n = freq->getNormalizedValue();
    // The pair is depth, then offset. An offset of 0.2 moves the normalised position by 0.1; a
    // depth of 0.5 covers half of the way left to the top, and -1 the whole way down to 20 Hz.
    const float offset[2] = {0.0f, 0.2f};
    EXPECT_NEAR(CFXMasterEQ::propertyValueWithOffset(freq, offset), freq->fromNormalizedFloat(n + 0.1f), 0.5f);
    const float up[2] = {0.5f, 0.0f};
    EXPECT_NEAR(CFXMasterEQ::propertyValueWithOffset(freq, up), freq->fromNormalizedFloat(n + (1.0f - n) * 0.5f),
                0.5f);
    const float full[2] = {-1.0f, 0.0f};
    EXPECT_NEAR(CFXMasterEQ::propertyValueWithOffset(freq, full), 20.0f, 1e-3f);

    // The band's pending frequency follows the same path once the property notifies.
    float* pair = eq->getParameter(5);
    pair[1] = 0.2f;
    // Writing to the pair signals nothing, so notifyChange makes the band work out its frequency
    // again, and reset() then applies it.
    freq->notifyChange();
    eq->reset();
    EXPECT_NEAR(eq->getBand(1).getAppliedFreq(), CFXMasterEQ::propertyValueWithOffset(freq, pair), 1e-3f);
}

}  // namespace
