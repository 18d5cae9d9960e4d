/*
 * Checks the compressor effect against hand-worked levels, against its own delayed input and
 * against the bare FXCompressor core. Most tests set properties and then call reset, which makes
 * the gains jump to their targets, so that the render starts from a settled state. The signal
 * leaves the effect one look-ahead late, so comparisons with the input shift by that latency. A
 * recording converter listens in while a saved chunk is restored, which shows what was stored as
 * well as what was applied.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EffectHarness.h"
#include "InsertFXTestSupport.h"
#include "source/editor/fx/CFXCompressorEditor.h"
#include "source/fx/FXCompressor.h"
#include "source/fx/effects/CFXCompressor.h"
#include "support/TestSupport.h"

namespace {

using fxtest::EffectRef;
using Compressor = CFXCompressor;

// The look-ahead at 44.1 kHz. The latencies tested below fit 2.5 ms rounded down to whole frames:
// 110.25 gives 110, 220.5 at 88.2 kHz gives 220, and 48 kHz gives 120.
constexpr size_t kLatency = 110;

// Amplitude of a sine of a whole number of Hz over 0.5 s of the output.
double amplitudeAt(const std::vector<float>& out, size_t from, double frequency)
{
    // Correlating with both sine and cosine makes the result independent of the tone's phase, so
    // the effect's delay does not disturb it. The caller must supply at least from + 22050 frames,
    // as the loop has no bounds check.
    double s = 0.0;
    double c = 0.0;
    for (size_t i = 0; i < 22050; ++i) {
        const double phase = 2.0 * M_PI * frequency * double(i + from) / 44100.0;
        s += double(out[from + i]) * std::sin(phase);
        c += double(out[from + i]) * std::cos(phase);
    }
    // A sine multiplied by itself averages one half, hence the factor 2 over the number of frames.
    // A full-scale tone thus reads 1.0.
    return 2.0 * std::sqrt(s * s + c * c) / 22050.0;
}

// Notes every record a chunk applies: its key, stored value and stored range.
class RecordingConverter : public Ostra::CPropertyManager::IIDConverter {
public:
    struct Record {
        std::string key;
        float value;
        float min;
        float max;
    };
    // Opens a new record that convertValue then completes, so the name of a property has to arrive
    // before its value. Both methods hand back what they were given, which leaves the restored
    // settings as stored.
    const char* convertName(const char* recordKey) override
    {
        records.push_back({recordKey, 0.0f, 0.0f, 0.0f});
        return recordKey;
    }
    float convertValue(Ostra::ParameterProperty* /*property*/, float value, float min, float max) override
    {
        // Writes into the newest record; with none opened by convertName, back() would have no
        // element to refer to.
        records.back().value = value;
        records.back().min = min;
        records.back().max = max;
        return value;
    }
    std::vector<Record> records;
};

class CFXCompressorTest : public fxtest::ContentLocationTest {
protected:
    EffectRef<Compressor> make() { return harness.make<Compressor>(17); }

    void set(CInsertFX* effect, int32_t id, float value) { effect->getProperty(id)->setValue(value); }

    // One call of any length, straight into the effect; the input pair is copied first.
    void processOnce(Compressor* effect, const std::vector<float>& in, std::vector<float>& left,
                     std::vector<float>& right)
    {
        // The effect takes pointers to writable samples, so it gets copies and the caller's vector
        // stays intact for a second render through the bare cores.
        std::vector<float> inL(in);
        std::vector<float> inR(in);
        left.assign(in.size(), 0.0f);
        right.assign(in.size(), 0.0f);
        float* inputs[2] = {inL.data(), inR.data()};
        float* outputs[2] = {left.data(), right.data()};
        effect->process(inputs, outputs, &harness.transport, int32_t(in.size()));
    }

    fxtest::EffectHarness harness;
};

TEST_F(CFXCompressorTest, TheFactoryMakesItWithItsTableAndLatency)
{
    EffectRef<Compressor> effect = make();
    ASSERT_NE(effect.get(), nullptr);
    EXPECT_STREQ(effect->getName(), "Compressor");
    fxtest::expectRows(effect.get(), {
        {"ComprssorInputGain", "Compressor InputGain", "CmpsrInGn", 0.0f, 3.981072f, 1.0f, 0.0f, 3},
        {"ComprssorThreshold", "Compressor Threshold", "CmpsrTrhsld", 0.003981071f, 1.0f, 1.0f, 0.0f, 3},
        {"ComprssorAttack", "Compressor Attack", "CmpsrAtk", 0.0f, 125.0f, 25.0f, 10.0f, 0},
        {"ComprssorRelease", "Compressor Release", "CmpsrRls", 24.0f, 500.0f, 90.0f, 10.0f, 0},
        {"ComprssorRatio", "Compressor Ratio", "CmpsrRatio", 1.0f, 10.0f, 2.0f, 0.0f, 14},
        {"ComprssorAutoGain", "Compressor AutoGain", "CmpsrAuGn", 0.0f, 1.0f, 0.0f, 0.0f, 8},
        {"ComprssorOutputGain", "Compressor OutputGain", "CmpsrOutGn", 0.0f, 8.0f, 1.0f, 0.0f, 3},
    });
    EXPECT_TRUE(effect->isTailActive());
    EXPECT_FALSE(effect->getCore().isAutoMakeup());
    EXPECT_FALSE(effect->getCore().isAdaptiveMode());
    EXPECT_EQ(effect->getLatency(), 110);
    effect->setSampleRate(88200.0f);
    EXPECT_EQ(effect->getLatency(), 220);
    EXPECT_EQ(effect->getSampleRate(), 88200.0f);
    effect->setSampleRate(48000.0f);
    EXPECT_EQ(effect->getLatency(), 120);
    // A rate that is no positive number changes nothing.
    for (float rate : {0.0f, -44100.0f, NAN, INFINITY}) {
        // The refused rates follow 48 kHz, so the old rate and the latency of 120 must both
        // survive. NaN and infinity are in the list because a plain test for zero or less would
        // let them through.
        effect->setSampleRate(rate);
        EXPECT_EQ(effect->getLatency(), 120);
        EXPECT_EQ(effect->getSampleRate(), 48000.0f);
    }
    effect->setSampleRate(44100.0f);
    EXPECT_EQ(effect->getLatency(), 110);
    effect->createEditor();
    EXPECT_NE(dynamic_cast<Merra::CFXCompressorEditor*>(effect->getEditor()), nullptr);
}

TEST_F(CFXCompressorTest, ReleaseAndRatioTexts)
{
    EffectRef<Compressor> effect = make();
    Ostra::ParameterProperty* release = effect->getProperty(Compressor::kRelease);
    Ostra::ParameterProperty* ratio = effect->getProperty(Compressor::kRatio);
    // The release range starts at 24, and values from there up to just under 25 mean automatic
    // release: the text shows no number and no unit. The same boundary switches the core's
    // adaptive mode, checked further down.
    EXPECT_EQ(fxtest::textOf(release, 24.9f), "Auto");
    EXPECT_EQ(fxtest::textOf(release, 24.9f, Ostra::kTextWithUnit), "Auto");
    EXPECT_EQ(fxtest::textOf(release, 25.0f), "25.00");
    EXPECT_EQ(fxtest::textOf(release, 25.0f, Ostra::kTextWithUnit), "25.00ms");
    // The top of the ratio range reads as infinite, although the stored value is 10.
    EXPECT_EQ(fxtest::textOf(ratio, 10.0f), " 1 : inf");
    EXPECT_EQ(fxtest::textOf(ratio, 2.0f), " 1 : 2.00");

    set(effect.get(), Compressor::kRelease, 24.9f);
    EXPECT_TRUE(effect->getCore().isAdaptiveMode());
    set(effect.get(), Compressor::kRelease, 25.0f);
    EXPECT_FALSE(effect->getCore().isAdaptiveMode());
    set(effect.get(), Compressor::kAutoGain, 1.0f);
    EXPECT_TRUE(effect->getCore().isAutoMakeup());
}

TEST_F(CFXCompressorTest, UnderTheThresholdTheOutputIsTheInputDelayed)
{
    EffectRef<Compressor> effect = make();
    effect->reset();
    // Noise of at most 0.3 stays under the default threshold of 1.0, and the default gains are 1,
    // so nothing but the delay may change it. Different seeds for left and right would reveal
    // swapped channels.
    const std::vector<float> left = testsupport::noise(2048, 5, 0.3f);
    const std::vector<float> right = testsupport::noise(2048, 6, 0.3f);
    const fxtest::HarnessRender out = harness.run(effect.get(), left, right, 50);
    EXPECT_EQ(out.allocations, 0);
    for (size_t i = 0; i < kLatency; ++i)
        ASSERT_EQ(out.left[i], 0.0f) << i;
    for (size_t i = 0; i + kLatency < left.size(); ++i) {
        ASSERT_NEAR(out.left[i + kLatency], left[i], 1e-6f) << i;
        ASSERT_NEAR(out.right[i + kLatency], right[i], 1e-6f) << i;
    }
    effect->setBypass(true);
    const fxtest::HarnessRender bypassed = harness.run(effect.get(), left, right);
    // Bypass copies the input exactly and without the look-ahead: frame 0 of the output is frame 0
    // of the input.
    EXPECT_EQ(bypassed.left, left);
    EXPECT_EQ(bypassed.right, right);
}

TEST_F(CFXCompressorTest, ASineTwentyDecibelsOverAtRatioFourSettlesFifteenLower)
{
    EffectRef<Compressor> effect = make();
    set(effect.get(), Compressor::kThreshold, 0.1f);
    set(effect.get(), Compressor::kRatio, 4.0f);
    effect->reset();
    effect->createEditor();
    auto* editor = static_cast<Merra::CFXCompressorEditor*>(effect->getEditor());
    const std::vector<float> tone = testsupport::sine(1000.0, 44100.0, 44100, 1.0f);
    const fxtest::HarnessRender out = harness.run(effect.get(), tone);
    EXPECT_EQ(out.allocations, 0);
    // The tone peaks at 0 dB and the threshold of 0.1 is -20 dB. Ratio 4 leaves 20 / 4 = 5 dB of
    // the excess, so the output settles at -20 + 5 = -15 dB. Measuring from frame 22050 leaves
    // half a second for the attack.
    const double level = 20.0 * std::log10(amplitudeAt(out.left, 22050, 1000.0));
    EXPECT_NEAR(level, -15.0, 0.5);
    // Fetches the peaks from the effect, which clears them there. With the input at 0 dB the shown
    // gain equals the output level, -15 dB, while the peaks show the tone's own 1.0.
    editor->updateMeters();
    EXPECT_NEAR(20.0 * std::log10(editor->getShownGain()), -15.0, 0.5);
    EXPECT_NEAR(editor->getShownPeakLeft(), 1.0f, 1e-3f);
    EXPECT_NEAR(editor->getShownPeakRight(), 1.0f, 1e-3f);
    // Taking the peaks starts them again: with none new the shown level falls 40 %.
    EXPECT_FALSE(effect->hasMeterPeaks());
    // The second call finds no new peak, so the display falls from 1.0 to 0.6 instead of dropping
    // to zero.
    editor->updateMeters();
    EXPECT_NEAR(editor->getShownPeakLeft(), 0.6f, 1e-3f);
}

TEST_F(CFXCompressorTest, ASettledInputGainOfZeroSilencesTheBlock)
{
    EffectRef<Compressor> effect = make();
    set(effect.get(), Compressor::kInputGain, 0.0f);
    effect->reset();
    const fxtest::HarnessRender out = harness.run(effect.get(), testsupport::noise(1024, 9, 0.9f));
    EXPECT_TRUE(testsupport::isSilent(out.left, 0.0f));
    EXPECT_TRUE(testsupport::isSilent(out.right, 0.0f));
    // Starting at -1 shows that takeMeterPeaks writes both values, even when the peaks are zero.
    float left = -1.0f;
    float right = -1.0f;
    effect->takeMeterPeaks(&left, &right);
    EXPECT_EQ(left, 0.0f);
    EXPECT_EQ(right, 0.0f);
}

TEST_F(CFXCompressorTest, GainsRampOnePercentPerFrameAndJumpAfterAReset)
{
    EffectRef<Compressor> effect = make();
    effect->reset();
    // A constant 0.5 lies under the default threshold, so the output is simply 0.5 times the two
    // gains and can be read back as a gain. The run after it fills the look-ahead, so that no
    // start-up silence is left when the first step comes.
    const std::vector<float> level(2048, 0.5f);
    (void)harness.run(effect.get(), level);
    struct Case {
        const char* name;
        int32_t id;
        float target;
    } const cases[] = {{"input gain", Compressor::kInputGain, 0.5f}, {"output gain", Compressor::kOutputGain, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set(effect.get(), c.id, c.target);
        const fxtest::HarnessRender out = harness.run(effect.get(), level);
        // The input gain reaches the output after the look-ahead.
        const size_t start = c.id == Compressor::kInputGain ? kLatency : 0;
        // After 100 frames 0.99^100: 63.4 % of the step is done.
        const float done = (1.0f - out.left[start + 99] / 0.5f) / 0.5f;
        // The gain goes from 1 to 0.5, so after 100 frames it is 0.5 + 0.5 x 0.366 = 0.683 and the
        // output 0.3415. Dividing by the level and then by the step of 0.5 gives 0.634.
        EXPECT_NEAR(done, 0.634f, 0.005f);
        EXPECT_NEAR(out.left[start + 999], 0.25f, 1e-4f);
        set(effect.get(), c.id, 1.0f);
        // The reset ends the glide back to 1 at once and empties the look-ahead, which is why the
        // first sounding frame is read at kLatency. The render after it also prepares the next
        // case.
        effect->reset();
        EXPECT_EQ(effect->getInputGain(), 1.0f);
        EXPECT_EQ(effect->getOutputGain(), 1.0f);
        const fxtest::HarnessRender again = harness.run(effect.get(), level);
        EXPECT_NEAR(again.left[kLatency], 0.5f, 1e-6f);
    }
}

TEST_F(CFXCompressorTest, ABlockReachesTheCoreInSubBlocksOfEightyEight)
{
    EffectRef<Compressor> effect = make();
    set(effect.get(), Compressor::kThreshold, 0.05f);
    set(effect.get(), Compressor::kRatio, 8.0f);
    set(effect.get(), Compressor::kAttack, 0.5f);
    set(effect.get(), Compressor::kRelease, 24.0f);
    effect->reset();
    // The same core, set up as the effect sets its own, fed 88 + 88 + 24 frames.
    FXCompressor sliced;
    FXCompressor whole;
    for (FXCompressor* core : {&sliced, &whole}) {
        core->setParameter(FXCompressor::kThreshold, 0.05f);
        core->setParameter(FXCompressor::kAttack, 0.5f);
        core->setParameter(FXCompressor::kRelease, 24.0f);
        core->setMode(true);
        // Ratio 8 is in place before clearBuffers and ratio 2 comes after it, so the ratio is
        // still gliding when the blocks begin. The effect gets the same order around its reset; a
        // different one would leave the two in different states.
        core->setParameter(FXCompressor::kRatio, 8.0f);
        core->computeMakeupGain(false);
        core->setBlockSize(512);
        core->setSampleRate(44100.0f);
        core->setDelayLength(110);
        core->clearBuffers();
        // The core snaps a gliding ratio at the start of the slice that finds it close enough.
        core->setParameter(FXCompressor::kRatio, 2.0f);
    }
    set(effect.get(), Compressor::kRatio, 2.0f);
    std::vector<float> expected;
    std::vector<float> single;
    for (int32_t block = 0; block < 20; ++block) {
        const std::vector<float> in = testsupport::noise(200, uint32_t(30 + block), 0.8f);
        std::vector<float> left;
        std::vector<float> right;
        processOnce(effect.get(), in, left, right);
        // The core works in place: the wet pair goes in as input and comes out as the result. It
        // therefore needs fresh copies, and so does the dry pair passed along with it.
        std::vector<float> wet(in);
        std::vector<float> wetR(in);
        std::vector<float> dry(in);
        std::vector<float> dryR(in);
        for (int32_t f : {0, 88, 176})
            sliced.process(wet.data() + f, wetR.data() + f, dry.data() + f, dryR.data() + f, f == 176 ? 24 : 88);
        std::vector<float> one(in);
        std::vector<float> oneR(in);
        std::vector<float> oneDry(in);
        std::vector<float> oneDryR(in);
        whole.process(one.data(), oneR.data(), oneDry.data(), oneDryR.data(), 200);
        // Exact equality is possible because effect and core run the same arithmetic on the same
        // slices. State carries over from block to block, so one wrong slice length would show in
        // later blocks too.
        ASSERT_EQ(left, wet) << block;
        ASSERT_EQ(right, wetR) << block;
        expected.insert(expected.end(), wet.begin(), wet.end());
        single.insert(single.end(), one.begin(), one.end());
    }
    // The slicing shows: one call of 200 frames sounds different.
    EXPECT_NE(expected, single);
}

TEST_F(CFXCompressorTest, TheChunkCarriesTheSevenKeysWithTheirRanges)
{
    EffectRef<Compressor> source = make();
    set(source.get(), Compressor::kRatio, 4.0f);
    set(source.get(), Compressor::kRelease, 200.0f);
    const std::vector<uint8_t> chunk = fxtest::chunkOf(source.get());
    ASSERT_FALSE(chunk.empty());
    EffectRef<Compressor> restored = make();
    RecordingConverter recorder;
    // The recorder is called while the chunk is being applied, so one pass yields both the stored
    // records and the restored settings.
    restored->getPropertyManager().setChunk(chunk.data(), int32_t(chunk.size()), &recorder);
    const struct {
        const char* key;
        float value;
        float min;
        float max;
    } expected[] = {
        {"ComprssorInputGain", 1.0f, 0.0f, 3.981072f},   {"ComprssorThreshold", 1.0f, 0.003981071f, 1.0f},
        {"ComprssorAttack", 25.0f, 0.0f, 125.0f},        {"ComprssorRelease", 200.0f, 24.0f, 500.0f},
        {"ComprssorRatio", 4.0f, 1.0f, 10.0f},           {"ComprssorAutoGain", 0.0f, 0.0f, 1.0f},
        {"ComprssorOutputGain", 1.0f, 0.0f, 8.0f},
    };
    // Stops the test on a different count, since the loop below indexes the records by the
    // expected table. Five of the seven values were left untouched, which shows that unchanged
    // settings are stored too.
    ASSERT_EQ(recorder.records.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(recorder.records[i].key, expected[i].key);
        EXPECT_EQ(recorder.records[i].value, expected[i].value);
        EXPECT_EQ(recorder.records[i].min, expected[i].min);
        EXPECT_EQ(recorder.records[i].max, expected[i].max);
    }
    EXPECT_EQ(restored->getProperty(Compressor::kRatio)->getValue(), 4.0f);
    EXPECT_EQ(restored->getProperty(Compressor::kRelease)->getValue(), 200.0f);
}

}  // namespace
