/*
 * Exercises a stereo widening effect from the outside: parameters go in through its properties,
 * audio goes through render or process, and the results are read back from the output, the band
 * splitter, the filter bank and the analysis. Most audio checks compare against the all-passed
 * input, because the effect changes phase even where it widens nothing. The mix glides frame by
 * frame from 1 to its target, so a comparison at another mix has to wait until the glide settles.
 * The analysis and spectrum tests that render audio need an editor attached to a container in a
 * frame, and they detach it before that frame goes out of scope.
 */
#include "source/fx/effects/CKDR_StereoShifter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "InsertFXTestSupport.h"
#include "StereoToolTestSupport.h"
#include "lib/Merra_CFrame.h"
#include "support/AllocationCounter.h"
#include "source/editor/fx/CKDR_StereoShifter_Editor.h"
#include "source/fx/CFXManager.h"

namespace {

using fxtest::EffectRef;
using fxtest::render;
using stereotooltest::allPassed;
using stereotooltest::largestDifference;

// Frames after which a glide of 0.005 per frame from 1 to any target is settled to 1e-6.
constexpr size_t kMixSettle = 4096;

// Each test gets a new fixture and so a new effect with default parameters, empty filters and the
// mix still at 1. The block size is set here because an effect without one has no buffers and
// merely passes its input.
class CKDR_StereoShifterTest : public fxtest::ContentLocationTest {
protected:
    CKDR_StereoShifterTest() : shifter(new CKDR_StereoShifter) { shifter->setBlockSize(64); }

    // Goes through the property rather than a setter of the effect, so a test also covers the
    // delivery of the value to the engines and the coupling between the two frequency parameters.
    void set(int32_t parameter, float value) { shifter->getProperty(parameter)->setValue(value); }
    float value(int32_t parameter) { return shifter->getProperty(parameter)->getValue(); }

    EffectRef<CKDR_StereoShifter> shifter;
};

TEST_F(CKDR_StereoShifterTest, ParameterRowsAndProperties)
{
    // The rows stand in parameter index order: the loop uses one index for the row, the property,
    // the stored row and the parameter, so a reordered parameter shows up as a mismatch of keys.
    struct Row {
        const char* key;
        const char* name;
        const char* shortName;
        float min, max, defaultValue, skew;
        int32_t unit;
    } const rows[] = {
        {"BYPASS", "Bypass", "Bypass", 0, 1, 0, 0, 8},
        {"SplitFreq", "Split Frequency", "Split Freq.", 15, 18000, 340, 15, 5},
        {"Shifter MIX", "Shifter Mix", "Shftr.Mix", 0, 100, 20, 0, 2},
        {"Shifter Order", "Shifter Order", "Shftr.Order", 2, 10, 10, 0, 13},
        {"Shifter StartFreq", "Shifter Start Freq.", "Shftr.Strt.Frq", 15, 16000, 150, 10, 5},
        {"Shifter EndFreq", "Shifter End Freq.", "Shftr.EndFreq", 400, 18000, 18000, 10, 5},
        {"Shifter StartGain", "Shifter Start Gain", "Shftr.StrtGain", -5, 5, 5, 0, 4},
        {"Shifter EndGain", "Shifter End Gain", "Shftr.EndGain", -5, 5, 5, 0, 4},
        {"Shifter Overlap", "Shifter Width", "Shftr.Overlap", 0, 1, 0.5f, 0, 1},
    };
    // Asserted rather than expected, since the loop below relies on exactly nine entries.
    ASSERT_EQ(shifter->getParameterCount(), 9);
    ASSERT_EQ(shifter->getPropertyManager().getNumProperties(), 9);
    for (int32_t i = 0; i < 9; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.key);
        Ostra::ParameterProperty* property = shifter->getProperty(i);
        ASSERT_NE(property, nullptr);
        EXPECT_STREQ(property->getInternalNameText(), row.key);
        EXPECT_STREQ(property->getNameText(), row.name);
        EXPECT_STREQ(property->getShortName(), row.shortName);
        EXPECT_EQ(property->getMin(), row.min);
        EXPECT_EQ(property->getMax(), row.max);
        EXPECT_EQ(property->getDefault(), row.defaultValue);
        EXPECT_EQ(property->getValue(), row.defaultValue);
        EXPECT_EQ(property->getSkew(), row.skew);
        EXPECT_EQ(property->getUnitKind(), row.unit);
        EXPECT_TRUE(property->isAutomatable());
        const Ostra::EffectParameterRow* stored = shifter->getParameterRow(i);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->key, row.key);
        // The static mix row keeps its old maximum; only the property has 100.
        EXPECT_EQ(stored->max, i == CKDR_StereoShifter::kMix ? 150.0f : row.max);
        EXPECT_NE(shifter->getParameter(i), nullptr);
    }
    // Index 9 is one past the last parameter: both lookups answer null there instead of reading
    // beyond the table.
    EXPECT_EQ(shifter->getParameterRow(9), nullptr);
    EXPECT_EQ(shifter->getParameter(9), nullptr);
    EXPECT_STREQ(shifter->getName(), "KLXShifter");
}

TEST_F(CKDR_StereoShifterTest, ConstructionDeliversTheDefaultsToTheEngines)
{
    // Nothing has been set or rendered yet, so whatever the engines hold here was delivered by the
    // constructor alone.
    const CMonoToStereo_EQ& bank = shifter->getFilterBank();
    EXPECT_EQ(bank.getSideGain(), 2.0f);
    EXPECT_EQ(bank.getBandCount(), 10);
    EXPECT_EQ(bank.getStartFrequency(), 150.0f);
    EXPECT_EQ(bank.getEndFrequency(), 18000.0f);
    EXPECT_EQ(shifter->getSplitter().getTargetSplitFrequency(), 340.0f);
    EXPECT_FALSE(shifter->getBypass());
    // The property counts in percent and the engine in parts of one, so the default of 20 arrives
    // as 0.2. The current value is still 1 because the glide moves only while frames are
    // processed.
    EXPECT_EQ(shifter->getMixPair().target, 0.2f);
    EXPECT_EQ(shifter->getMixPair().current, 1.0f);
}

TEST_F(CKDR_StereoShifterTest, TheOutputIsTheAllPassedInputWhereverNothingWidens)
{
    // Each row names a setting that adds no width, with the error it may leave. The start and end
    // gains are set alike, so that 0 dB means flat bands over the whole range.
    struct Row {
        const char* name;
        float mix;  // %
        float gain;  // dB, start and end
        float tolerance;
    } const rows[] = {
        // The mix at 0 takes the dry pair itself once the glide has settled.
        {"mix 0", 0.0f, 5.0f, 1e-6f},
        // Flat bands leave float rounding of the low peaking sections, about -70 dB.
        {"flat at 50 %", 50.0f, 0.0f, 3e-4f},
        {"flat at 100 %", 100.0f, 0.0f, 3e-4f},
    };
    // The first 4096 frames only let the mix settle: 0.995 to the power 4096 is about 1e-9 of the
    // original distance. The 2048 frames after them are compared. The channels use different
    // seeds, so swapped or blended channels could not go unnoticed.
    const std::vector<float> left = testsupport::noise(kMixSettle + 2048, 21, 0.5f);
    const std::vector<float> right = testsupport::noise(kMixSettle + 2048, 22, 0.5f);
    const fxtest::StereoRender dry = allPassed(left, right);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new effect per row starts with the mix at 1 and clear filters; reusing one would carry
        // the glide and filter memory of the previous row into the next.
        EffectRef<CKDR_StereoShifter> effect(new CKDR_StereoShifter);
        effect->setBlockSize(64);
        effect->getProperty(CKDR_StereoShifter::kMix)->setValue(row.mix);
        effect->getProperty(CKDR_StereoShifter::kStartGain)->setValue(row.gain);
        effect->getProperty(CKDR_StereoShifter::kEndGain)->setValue(row.gain);
        const fxtest::StereoRender out = render(effect.get(), left, right);
        EXPECT_LT(largestDifference(out.left, dry.left, kMixSettle), row.tolerance);
        EXPECT_LT(largestDifference(out.right, dry.right, kMixSettle), row.tolerance);
    }
}

TEST_F(CKDR_StereoShifterTest, AMonoInputWidensWithoutChangingTheSum)
{
    set(CKDR_StereoShifter::kMix, 100.0f);
    // The target of 100 % equals the value the mix starts from, so there is no glide to wait for
    // and the sum can be compared from the first frame.
    const std::vector<float> mono = testsupport::noise(8192, 23, 0.5f);
    const fxtest::StereoRender out = render(shifter.get(), mono);
    const fxtest::StereoRender dry = allPassed(mono, mono);
    // Whatever is added to one side must be taken from the other. With a dry sample of 0.3 and a
    // width of 0.1 the outputs are 0.4 and 0.2, and their sum is still 0.6, twice the dry sample.
    float worst = 0.0f;
    for (size_t i = 0; i < mono.size(); ++i)
        worst = std::max(worst, std::fabs(out.left[i] + out.right[i] - 2.0f * dry.left[i]));
    EXPECT_LT(worst, 1e-5f);  // float sums of unit-level bands
    // The width lives above the split: left minus right carries the high band only.
    const std::vector<float> width = stereotooltest::difference(out);
    // Without this lower bound an effect that did nothing would pass the sum check above.
    EXPECT_GT(testsupport::rms(width, 4096), 0.05);
    EXPECT_TRUE(testsupport::allFinite(width));
}

TEST_F(CKDR_StereoShifterTest, StartAndEndFrequenciesKeepAnOctaveApart)
{
    // Raising the start past half the end asks for twice the start, which the end's range caps.
    set(CKDR_StereoShifter::kEndFrequency, 18000.0f);
    set(CKDR_StereoShifter::kStartFrequency, 150.0f);
    set(CKDR_StereoShifter::kStartFrequency, 10000.0f);
    // Twice the start would be 20000, which is above the end's maximum of 18000, so the end stays
    // where it was and the start still gets the value asked for.
    EXPECT_EQ(value(CKDR_StereoShifter::kStartFrequency), 10000.0f);
    EXPECT_EQ(value(CKDR_StereoShifter::kEndFrequency), 18000.0f);
    EXPECT_EQ(shifter->getFilterBank().getEndFrequency(), 18000.0f);

    // A second effect begins from the defaults, start 150 and end 18000. A start of 8000 is below
    // half of that end, 9000, and therefore leaves the end alone.
    EffectRef<CKDR_StereoShifter> other(new CKDR_StereoShifter);
    other->getProperty(CKDR_StereoShifter::kStartFrequency)->setValue(8000.0f);
    EXPECT_EQ(other->getProperty(CKDR_StereoShifter::kEndFrequency)->getValue(), 18000.0f);
    other->getProperty(CKDR_StereoShifter::kEndFrequency)->setValue(12000.0f);
    EXPECT_EQ(other->getProperty(CKDR_StereoShifter::kEndFrequency)->getValue(), 12000.0f);
    // An end of 12000 is less than twice the start of 8000, so now the start gives way. The
    // expected values here and below both equal a third of the end less one: 12000 / 3 - 1 = 3999
    // and 1500 / 3 - 1 = 499.
    EXPECT_EQ(other->getProperty(CKDR_StereoShifter::kStartFrequency)->getValue(), 3999.0f);
    // The pushed parameter has to reach the filter bank too, not just its own property.
    EXPECT_EQ(other->getFilterBank().getStartFrequency(), 3999.0f);

    // Lowering the start or raising the end never pushes the other.
    other->getProperty(CKDR_StereoShifter::kStartFrequency)->setValue(1000.0f);
    other->getProperty(CKDR_StereoShifter::kEndFrequency)->setValue(1500.0f);
    EXPECT_EQ(other->getProperty(CKDR_StereoShifter::kStartFrequency)->getValue(), 499.0f);
}

TEST_F(CKDR_StereoShifterTest, AfterConstructionTheMixFadesFromFullTowardsTheDefault)
{
    const std::vector<float> mono = testsupport::noise(64, 24, 0.5f);
    std::vector<float> mixes;
    // Each render is one block of 64 frames, and the mix is noted after each. The 200 blocks make
    // 12800 frames, far more than the glide needs.
    for (int block = 0; block < 200; ++block) {
        render(shifter.get(), mono);
        mixes.push_back(shifter->getMixPair().current);
    }
    // After 64 frames the remaining distance of 0.8 has shrunk by 0.995 to the power 64, about
    // 0.726, which puts the mix near 0.78.
    EXPECT_NEAR(mixes.front(), 0.2 + 0.8 * std::pow(0.995, 64), 1e-4);
    // Sorted when read backwards means the mix never rises on its way down. Equal neighbours are
    // allowed, and they do occur once the glide rests.
    EXPECT_TRUE(std::is_sorted(mixes.rbegin(), mixes.rend()));
    // The last steps fall below the float resolution at 0.2 and the glide rests a few ulps off.
    EXPECT_NEAR(mixes.back(), 0.2f, 1e-5f);
}

TEST_F(CKDR_StereoShifterTest, BypassPassesTheInputAndResetsTheEngines)
{
    // The analysis runs only while the editor shows in a frame, and without it the band levels
    // would be zero before the bypass as well.
    Merra::CFrame frame(Merra::CRect(0, 0, 300, 200));
    Merra::CViewContainer* container = new Merra::CViewContainer(Merra::CRect(0, 0, 300, 200));
    frame.addView(container);
    shifter->createEditor();
    shifter->attachEditorContext(container);

    set(CKDR_StereoShifter::kSplitFrequency, 1000.0f);
    const std::vector<float> left = testsupport::noise(4096, 25);
    const std::vector<float> right = testsupport::noise(4096, 26);
    render(shifter.get(), left, right);
    // These asserts establish that the split is still gliding, the levels are up and the filters
    // hold memory. Otherwise the checks after the bypass could pass on values that were there
    // already.
    ASSERT_NE(shifter->getSplitter().getCurrentSplitFrequency(), 1000.0f);
    float levels[12];
    ASSERT_EQ(shifter->getBandLevels(levels, 12), 12);
    ASSERT_GT(*std::max_element(levels, levels + 12), 1e-3f);
    ASSERT_NE(shifter->getFilterBank().getBand(0).filter.left.y1, 0.0f);

    set(CKDR_StereoShifter::kBypass, 1.0f);
    // The reset happens on the parameter change itself: the split jumps to its target and the
    // levels and filter memories are zero before another frame is rendered.
    EXPECT_TRUE(shifter->getBypass());
    EXPECT_EQ(shifter->getSplitter().getCurrentSplitFrequency(), 1000.0f);
    shifter->getBandLevels(levels, 12);
    EXPECT_EQ(*std::max_element(levels, levels + 12), 0.0f);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(shifter->getFilterBank().getBand(i).filter.left.y1, 0.0f);

    const fxtest::StereoRender out = render(shifter.get(), left, right);
    // Compared for exact equality: under bypass the samples come through untouched, without even
    // the phase change of the splitter.
    EXPECT_EQ(out.left, left);
    EXPECT_EQ(out.right, right);
    // The frame is a local and is destroyed before the fixture's effect, so the editor has to
    // leave it first.
    shifter->detachEditor();
}

TEST_F(CKDR_StereoShifterTest, AnalysisFindsTheOctaveOfASine)
{
    // The 2048 samples are handed over as 2047 and then 1, which shows that the frame fills across
    // calls and is evaluated on exactly its last sample.
    const std::vector<float> tone = testsupport::sine(4000.0, 44100.0, 2048);
    const float* input[2] = {tone.data(), tone.data()};
    shifter->analyseBlock(input, 2047);
    float levels[16];
    // Room for 16 levels is offered, but the return value is the number of bands, 12.
    ASSERT_EQ(shifter->getBandLevels(levels, 16), 12);
    // Nothing is reported before the first 2048-frame frame completes: the floor is 0 until then.
    EXPECT_EQ(*std::max_element(levels, levels + 12), 0.0f);
    const float* last[2] = {tone.data() + 2047, tone.data() + 2047};
    shifter->analyseBlock(last, 1);
    shifter->getBandLevels(levels, 12);
    const int32_t loudest = int32_t(std::max_element(levels, levels + 12) - levels);
    EXPECT_EQ(loudest, 9);  // fs/16 .. fs/8, about 2.8 to 5.5 kHz
    for (int32_t k = 0; k < 12; ++k)
        if (k != 9) {
            EXPECT_LT(levels[k], 0.5f * levels[9]) << k;
        }
}

TEST_F(CKDR_StereoShifterTest, AnalysisLevelsStayWithinTheirRange)
{
    // Silence sinks to the floor; a full-scale square wave stays under the ceiling.
    std::vector<float> silence(2048 * 4, 0.0f);
    const float* quiet[2] = {silence.data(), silence.data()};
    shifter->analyseBlock(quiet, int32_t(silence.size()));
    float levels[12];
    shifter->getBandLevels(levels, 12);
    // The levels begin at 0 and silence brings them up to the floor, so after analysed silence
    // each band reads exactly the floor value rather than 0.
    for (float level : levels)
        EXPECT_EQ(level, 1.4e-5f);

    // The sign flips every 3 samples, a period of 6 or 7350 Hz at 44.1 kHz. Forty analysis frames
    // give the levels time to build up.
    std::vector<float> square(2048 * 40);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 3) % 2 ? 1.0f : -1.0f;
    const float* loud[2] = {square.data(), square.data()};
    shifter->analyseBlock(loud, int32_t(square.size()));
    shifter->getBandLevels(levels, 12);
    for (float level : levels) {
        EXPECT_GE(level, 1.4e-5f);
        EXPECT_LE(level, 2.0f);
    }
    EXPECT_GT(*std::max_element(levels, levels + 12), 0.1f);
    // A count of zero and a null buffer both return 0.
    EXPECT_EQ(shifter->getBandLevels(levels, 0), 0);
    EXPECT_EQ(shifter->getBandLevels(nullptr, 12), 0);
}

TEST_F(CKDR_StereoShifterTest, TheSpectrumRunsOnlyWhileTheEditorShows)
{
    shifter->createEditor();
    auto* editor = dynamic_cast<CKDR_StereoShifter_Editor*>(shifter->getEditor());
    ASSERT_NE(editor, nullptr);
    const std::vector<float> tone = testsupport::sine(4000.0, 44100.0, 4096);

    // Created but in no frame: no analysis, no spectrum.
    render(shifter.get(), tone);
    EXPECT_EQ(shifter->getAnalysis().frameCounter, 0);
    EXPECT_EQ(editor->getSpectrumUpdates(), 0u);

    Merra::CFrame frame(Merra::CRect(0, 0, 300, 200));
    Merra::CViewContainer* container = new Merra::CViewContainer(Merra::CRect(0, 0, 300, 200));
    frame.addView(container);
    shifter->attachEditorContext(container);
    ASSERT_TRUE(editor->hasOpenFrame());
    // 25 ms at 44.1 kHz is 1102 frames, counted down from the first block: 4096 frames in
    // blocks of 64 give refreshes at blocks 1, 19, 37 and 55.
    render(shifter.get(), tone);
    // 1102 / 64 is about 17.2, so 18 blocks lie between refreshes. The next one would come at
    // block 73, but the tone ends with block 64.
    EXPECT_EQ(editor->getSpectrumUpdates(), 4u);
    EXPECT_EQ(shifter->getAnalysis().frameCounter, 0);  // two whole frames of 2048
    // The 4 kHz tone lies in band 9, so the editor must have received the analysed levels and not
    // merely counted a refresh.
    EXPECT_GT(editor->getSpectrumLevel(9), editor->getSpectrumLevel(3));
    shifter->detachEditor();
}

TEST_F(CKDR_StereoShifterTest, ABlockLongerThanTheBuffersRunsInPieces)
{
    // Both effects have buffers for 64 frames, but this one is handed all 1000 at once. It must
    // cut them up itself, 15 pieces of 64 and one of 40, and carry filters and glides across the
    // cuts without a difference in a single bit.
    EffectRef<CKDR_StereoShifter> other(new CKDR_StereoShifter);
    other->setBlockSize(64);
    const std::vector<float> left = testsupport::noise(1000, 27);
    const std::vector<float> right = testsupport::noise(1000, 28);
    const fxtest::StereoRender pieces = render(shifter.get(), left, right, 64);
    const fxtest::StereoRender whole = render(other.get(), left, right, 1000);
    EXPECT_EQ(whole.left, pieces.left);
    EXPECT_EQ(whole.right, pieces.right);

    // Before any block size the effect has no buffers and passes the input.
    EffectRef<CKDR_StereoShifter> unsized(new CKDR_StereoShifter);
    const fxtest::StereoRender passed = render(unsized.get(), left, right);
    EXPECT_EQ(passed.left, left);
}

TEST_F(CKDR_StereoShifterTest, ProcessingNeverAllocates)
{
    Merra::CFrame frame(Merra::CRect(0, 0, 300, 200));
    Merra::CViewContainer* container = new Merra::CViewContainer(Merra::CRect(0, 0, 300, 200));
    frame.addView(container);
    shifter->createEditor();
    shifter->attachEditorContext(container);
    // All buffers, and the editor above, are made before counting starts. The loop then calls
    // process directly, since render returns new vectors.
    std::vector<float> left = testsupport::noise(64, 30);
    std::vector<float> right = testsupport::noise(64, 31);
    std::vector<float> outLeft(64), outRight(64);
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    FXTransport transport;
    // A split glide, a bank redesign, the analysis and the spectrum refresh all run in here.
    set(CKDR_StereoShifter::kSplitFrequency, 2000.0f);
    set(CKDR_StereoShifter::kOrder, 6.0f);
    long allocations = 0;
    {
        // The counter lives in its own scope, and the result is copied out before the checks, so
        // that nothing the test framework allocates is counted.
        testsupport::AllocationCounter counter;
        // Forty blocks are 2560 frames: enough to complete one analysis frame of 2048 and to
        // refresh the spectrum at blocks 1, 19 and 37.
        for (int block = 0; block < 40; ++block)
            shifter->process(inputs, outputs, &transport, 64);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
    // Confirms that the editor path really ran, as otherwise zero allocations would say nothing
    // about it.
    EXPECT_GT(dynamic_cast<CKDR_StereoShifter_Editor*>(shifter->getEditor())->getSpectrumUpdates(), 0u);
    shifter->detachEditor();
}

TEST_F(CKDR_StereoShifterTest, TheFactoryBuildsItUnderItsNumber)
{
    CFXManager manager(nullptr);
    EffectRef<CInsertFX> effect(manager.createEffect(34));
    ASSERT_NE(effect.get(), nullptr);
    EXPECT_NE(dynamic_cast<CKDR_StereoShifter*>(effect.get()), nullptr);
    EXPECT_STREQ(effect->getName(), "KLXShifter");
    const std::vector<float> noise = testsupport::noise(512, 29);
    const fxtest::StereoRender out = render(effect.get(), noise, noise, 512);
    EXPECT_TRUE(testsupport::allFinite(out.left));
    // Finite samples alone could also be silence; the level shows that the signal gets through.
    EXPECT_GT(testsupport::rms(out.left), 0.1);
}

}  // namespace
