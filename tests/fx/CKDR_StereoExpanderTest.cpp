/*
 * Checks the stereo expander's parameter table, the loading of older chunks, the conversion of
 * milliseconds to delay frames and the rendered sound at chosen mix and gain settings. The fixture
 * owns one expander with blocks of 64, while tests that compare several renders build a fresh
 * effect for each, so no glide or filter state carries over. The mix and gain checks skip the
 * first kSettle frames, because parameters glide to their targets. A reset ends a glide at once,
 * which the delay and gain tests rely on.
 */
#include "source/fx/effects/CKDR_StereoExpander.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "InsertFXTestSupport.h"
#include "StereoToolTestSupport.h"
#include "framework/CPropertyManager.h"
#include "source/editor/fx/CKDR_StereoExpander_Editor.h"
#include "source/fx/CFXManager.h"
#include "support/AllocationCounter.h"

namespace {

using fxtest::EffectRef;
using fxtest::render;
using stereotooltest::allPassed;
using stereotooltest::largestDifference;

// Frames after which a glide of 0.005 per frame is settled far below the tolerances used.
constexpr size_t kSettle = 6000;

class CKDR_StereoExpanderTest : public fxtest::ContentLocationTest {
protected:
    CKDR_StereoExpanderTest() : expander(make()) {}

    // The caller takes over the new effect's reference, which is why each use wraps the result in
    // an EffectRef at once.
    static CKDR_StereoExpander* make()
    {
        auto* effect = new CKDR_StereoExpander;
        effect->setBlockSize(64);
        return effect;
    }
    // Goes through the property, so the expander is told of the change. Writing to a getParameter
    // pair is different: the modulation test has to call parameterChanged itself.
    void set(int32_t parameter, float value) { expander->getProperty(parameter)->setValue(value); }

    EffectRef<CKDR_StereoExpander> expander;
};

TEST_F(CKDR_StereoExpanderTest, ParameterRowsAndProperties)
{
    struct Row {
        const char* key;
        const char* name;
        const char* shortName;
        float min, max, defaultValue, skew;
        int32_t unit;
    } const rows[] = {
        {"MONO2ST_FFT_HPF", "Split Frequency", "Split Freq.", 15, 18000, 340, 15, 5},
        {"Expander DELAY", "Expander Delay", "Expndr.Delay", 3, 15, 10, 0, 0},
        {"Expander MIX", "Expander Mix", "Expndr.Width", 0, 100, 20, 0, 2},
        {"Expander Color", "Expander Color", "Expndr.Color", -1, 1, 0, 0, 1},
        {"Expander Gain", "Expander Post Gain", "Expndr.PstGain", -24, 24, 0, 0, 4},
    };
    ASSERT_EQ(expander->getParameterCount(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.key);
        Ostra::ParameterProperty* property = expander->getProperty(i);
        ASSERT_NE(property, nullptr);
        EXPECT_STREQ(property->getInternalNameText(), row.key);
        EXPECT_STREQ(property->getNameText(), row.name);
        EXPECT_STREQ(property->getShortName(), row.shortName);
        EXPECT_EQ(property->getMin(), row.min);
        EXPECT_EQ(property->getMax(), row.max);
        EXPECT_EQ(property->getDefault(), row.defaultValue);
        EXPECT_EQ(property->getSkew(), row.skew);
        EXPECT_EQ(property->getUnitKind(), row.unit);
        const Ostra::EffectParameterRow* stored = expander->getParameterRow(i);
        ASSERT_NE(stored, nullptr);
        // The stored mix row ends at 125 although the property reports 100, so the two maxima are
        // not interchangeable.
        EXPECT_EQ(stored->max, i == CKDR_StereoExpander::kMix ? 125.0f : row.max);
    }
    EXPECT_EQ(expander->getParameterRow(5), nullptr);
    EXPECT_EQ(expander->getParameter(5), nullptr);
    EXPECT_STREQ(expander->getName(), "KLXExpander");
    // The delay's own mix is fixed; the effect's mix crossfades with the dry pair.
    EXPECT_EQ(expander->getDelay().getMixTarget(), 1.25f);
    // The default of 20 percent becomes a target of 0.2 while current still stands at 1, so
    // without a reset the mix has to glide down first.
    EXPECT_EQ(expander->getMixPair().target, 0.2f);
    EXPECT_EQ(expander->getMixPair().current, 1.0f);
}

TEST_F(CKDR_StereoExpanderTest, OlderChunksLoadThroughTheirKeys)
{
    struct Row {
        const char* olderKey;
        float storedValue;
        int32_t parameter;
        float loaded;
    } const rows[] = {
        {"COMP Width", 55.0f, CKDR_StereoExpander::kMix, 55.0f},
        {"COMP DELAY", 4.0f, CKDR_StereoExpander::kDelay, 4.0f},
        {"COMP Filter", -0.5f, CKDR_StereoExpander::kColour, -0.5f},
        // Only the exact older key converts.
        {"COMP WIDTH", 55.0f, CKDR_StereoExpander::kMix, 20.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.olderKey);
        const Ostra::EffectParameterRow* current = expander->getParameterRow(row.parameter);
        Ostra::CPropertyManager older;
        Ostra::EffectParameterRow stored = *current;
        stored.key = row.olderKey;
        // The stored mix row would give the older property a range up to 125; 100 makes it match
        // the range the current property reports.
        stored.max = row.parameter == CKDR_StereoExpander::kMix ? 100.0f : stored.max;
        older.getProperty(stored)->setValue(row.storedValue);
        void* chunk = nullptr;
        const int32_t size = older.getChunk(&chunk);
        ASSERT_GT(size, 0);
        // A new effect for each row starts at the defaults, so the unmatched COMP WIDTH leaves the
        // mix at 20.
        EffectRef<CKDR_StereoExpander> effect(make());
        effect->setChunk(chunk, size);
        EXPECT_NEAR(effect->getProperty(row.parameter)->getValue(), row.loaded, 1e-4f);
    }
    EXPECT_STREQ(expander->getIDConverter()->convertName("COMP Width"), "Expander MIX");
    EXPECT_STREQ(expander->getIDConverter()->convertName("Expander Gain"), "Expander Gain");
}

TEST_F(CKDR_StereoExpanderTest, DelayMillisecondsBecomeFrames)
{
    // At 44100 frames per second 3 ms is 132.3 frames and 15 ms is 661.5. The target keeps the
    // fraction, the frame count drops it: 661.5 gives 661, not 662.
    struct Row {
        float ms;
        float target;
        int32_t frames;
    } const rows[] = {{10.0f, 441.0f, 441}, {3.0f, 132.3f, 132}, {15.0f, 661.5f, 661}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ms);
        set(CKDR_StereoExpander::kDelay, row.ms);
        EXPECT_NEAR(expander->getDelay().getDelayTarget(), row.target, 1e-3f);
        // Moves the delay onto its target; before that the frame count could still belong to a
        // delay on its way there.
        expander->reset();
        EXPECT_EQ(expander->getDelay().getDelayFrames(), row.frames);
    }
}

TEST_F(CKDR_StereoExpanderTest, MixZeroGivesTheDryPairAtAnyGain)
{
    const std::vector<float> left = testsupport::noise(kSettle + 2048, 31, 0.5f);
    const std::vector<float> right = testsupport::noise(kSettle + 2048, 32, 0.5f);
    // The reference is the all-passed input, since mix 0 still does not return the raw samples;
    // bypass does, as the last test shows.
    const fxtest::StereoRender dry = allPassed(left, right);
    for (float gain : {-24.0f, 0.0f, 24.0f}) {
        SCOPED_TRACE(gain);
        EffectRef<CKDR_StereoExpander> effect(make());
        effect->getProperty(CKDR_StereoExpander::kMix)->setValue(0.0f);
        effect->getProperty(CKDR_StereoExpander::kPostGain)->setValue(gain);
        const fxtest::StereoRender out = render(effect.get(), left, right);
        // The gain acts before the crossfade, so at mix 0 even 24 dB, a factor of about 15.8, must
        // leave no trace. The mix starts at 1, so earlier frames still hold some processed signal:
        // after 6000 frames about 0.995^6000, or 1e-13, of it is left.
        EXPECT_LT(largestDifference(out.left, dry.left, kSettle), 1e-6f);
        EXPECT_LT(largestDifference(out.right, dry.right, kSettle), 1e-6f);
    }
}

TEST_F(CKDR_StereoExpanderTest, PostGainScalesTheWholeProcessedSignal)
{
    const std::vector<float> left = testsupport::noise(kSettle + 2048, 33, 0.25f);
    const std::vector<float> right = testsupport::noise(kSettle + 2048, 34, 0.25f);
    fxtest::StereoRender outputs[2];
    const float gains[2] = {0.0f, 6.0f};
    for (int k = 0; k < 2; ++k) {
        EffectRef<CKDR_StereoExpander> effect(make());
        // Full mix removes the dry share, which the gain does not scale; with some of it left, no
        // single factor would relate the two outputs.
        effect->getProperty(CKDR_StereoExpander::kMix)->setValue(100.0f);
        effect->getProperty(CKDR_StereoExpander::kPostGain)->setValue(gains[k]);
        outputs[k] = render(effect.get(), left, right);
    }
    const double factor = std::pow(10.0, 6.0 / 20.0);  // 1.995
    double worst = 0.0;
    for (size_t i = kSettle; i < left.size(); ++i) {
        worst = std::max(worst, std::fabs(outputs[1].left[i] - factor * outputs[0].left[i]));
        worst = std::max(worst, std::fabs(outputs[1].right[i] - factor * outputs[0].right[i]));
    }
    // The gain glide rests where its steps fall below the float resolution at 1.995: about
    // 1e-5 of the gain, on samples below 1.5.
    EXPECT_LT(worst, 3e-5);
    // The processed signal is wider than the dry one: the delayed copy opposes in the sides.
    const fxtest::StereoRender dry = allPassed(left, right);
    // The margin of 1 percent keeps rounding differences from passing as added width.
    EXPECT_GT(testsupport::rms(stereotooltest::difference(outputs[0]), kSettle),
              testsupport::rms(stereotooltest::difference(dry), kSettle) * 1.01);
}

TEST_F(CKDR_StereoExpanderTest, ResetSettlesTheGainAndClearsTheModulation)
{
    set(CKDR_StereoExpander::kPostGain, -12.0f);
    // -12 dB is 10^(-12/20) = 0.2511886. Setting the property moves only the target; current stays
    // at 1 until the reset below.
    EXPECT_NEAR(expander->getPostGainTarget(), 0.2511886f, 1e-6f);
    EXPECT_EQ(expander->getPostGainCurrent(), 1.0f);
    // Fills both slots of each pair with nonzero values, so the zeros found later must come from
    // the reset.
    for (int32_t i = 0; i < 5; ++i) {
        expander->getParameter(i)[0] = 0.5f;
        expander->getParameter(i)[1] = -0.25f;
    }
    expander->reset();
    EXPECT_EQ(expander->getPostGainCurrent(), expander->getPostGainTarget());
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(expander->getParameter(i)[0], 0.0f);
        EXPECT_EQ(expander->getParameter(i)[1], 0.0f);
    }
}

TEST_F(CKDR_StereoExpanderTest, ModulationBendsTheDelay)
{
    // Depth 1 takes the share of the range all the way up: 15 ms.
    expander->getParameter(CKDR_StereoExpander::kDelay)[0] = 1.0f;
    // Has the target worked out again from the changed pair. The property itself still says 10 ms,
    // or 441 frames, while the modulated target reaches 15 * 44.1 = 661.5.
    expander->parameterChanged(expander->getProperty(CKDR_StereoExpander::kDelay));
    EXPECT_NEAR(expander->getDelay().getDelayTarget(), 661.5f, 1e-3f);
}

TEST_F(CKDR_StereoExpanderTest, ProcessingNeverAllocates)
{
    std::vector<float> left = testsupport::noise(64, 37);
    std::vector<float> right = testsupport::noise(64, 38);
    std::vector<float> outLeft(64), outRight(64);
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    FXTransport transport;
    // Split, delay, mix and gain glides all run in here.
    set(CKDR_StereoExpander::kSplitFrequency, 2000.0f);
    set(CKDR_StereoExpander::kDelay, 3.0f);
    set(CKDR_StereoExpander::kPostGain, 6.0f);
    long allocations = 0;
    {
        // The buffers exist before counting starts, and the total is copied out before the
        // counter's scope ends, so neither setup nor the assertions are counted. The 40 blocks
        // make 2560 frames, well short of kSettle.
        testsupport::AllocationCounter counter;
        for (int block = 0; block < 40; ++block)
            expander->process(inputs, outputs, &transport, 64);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(testsupport::allFinite(outLeft));
}

TEST_F(CKDR_StereoExpanderTest, BypassPassesTheInputAndTheFactoryBuildsIt)
{
    const std::vector<float> left = testsupport::noise(512, 35);
    const std::vector<float> right = testsupport::noise(512, 36);
    expander->setBypass(true);
    const fxtest::StereoRender out = render(expander.get(), left, right);
    // Exact equality from the first frame on: bypass must neither filter nor fade.
    EXPECT_EQ(out.left, left);
    EXPECT_EQ(out.right, right);

    CFXManager manager(nullptr);
    EffectRef<CInsertFX> effect(manager.createEffect(33));
    ASSERT_NE(effect.get(), nullptr);
    EXPECT_STREQ(effect->getName(), "KLXExpander");
    effect->createEditor();
    // A null editor fails here too, as does one of another class such as the generic editor.
    EXPECT_NE(dynamic_cast<CKDR_StereoExpander_Editor*>(effect->getEditor()), nullptr);
    const fxtest::StereoRender built = render(effect.get(), left, right, 512);
    EXPECT_TRUE(testsupport::allFinite(built.left));
    // Silence would also be finite, so the level shows that signal really comes through.
    EXPECT_GT(testsupport::rms(built.left), 0.1);
}

}  // namespace
