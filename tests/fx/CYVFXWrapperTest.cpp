/*
 * Runs a vintage-effect wrapper around a small counting DSP and checks which parameter values,
 * audio blocks and initialisations get through. The fixture builds the wrapper from a three-row
 * table; tests move its properties or modulation pairs, then read what arrived in the DSP's
 * counters. Construction already sends each parameter once, so later counts start from one, not
 * zero. The last test leaves the counting DSP and loads stored chunks into real chorus effects to
 * check how old ranges are converted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "InsertFXTestSupport.h"
#include "source/editor/fx/CFXGenericEditor.h"
#include "source/fx/FXEditorRegistry.h"
#include "source/fx/vintage/CYVFXWrapper.h"
#include "source/fx/vintage/VintageEffects.h"
#include "support/FXEditorOf.h"

namespace {

using fxtest::EffectRef;

// Counts what reaches it and multiplies the audio by 1 + its parameter 0, keeping a running
// sum as state that a bypassed wrapper must leave alone.
class CountingFX : public FX<float> {
public:
    static constexpr int32_t kCount = 3;

    void init(float rate) override
    {
        ++inits;
        initRate = rate;
        // The frame count starts over, while calls, last and inits live on, so sends can be
        // counted across a reset.
        processed = 0;
    }
    void process(float** pair, int32_t frames) override
    {
        for (int32_t i = 0; i < frames; ++i) {
            pair[0][i] *= 1.0f + params[0];
            pair[1][i] *= 1.0f + params[0];
        }
        processed += frames;
    }
    void setParameter(int32_t index, float value) override
    {
        // The base class must get the value too: process reads its gain from params, not from
        // last.
        FX<float>::setParameter(index, value);
        if (index >= 0 && index < kCount) {
            ++calls[index];
            last[index] = value;
        }
    }
    int32_t getNumParameters() override { return kCount; }

    int32_t calls[kCount] = {};
    float last[kCount] = {};
    int32_t inits = 0;
    float initRate = 0.0f;
    int64_t processed = 0;
};

const VintageParameterTable& countingTable()
{
    static const Ostra::EffectParameterRow rows[CountingFX::kCount] = {
        {"Level", "Level", "Level", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 0},
        {"Time", "Time", "Time", 0.0f, 50.0f, 10.0f, 10.0f, true, 4.0f, 0, 1},
        {"DryWet", "DryWet", "DryWet", 0.0f, 1.0f, 0.5f, 0.5f, true, 0.0f, 1, 2},
    };
    static const VintageParameterTable table{rows, CountingFX::kCount};
    return table;
}

using CountingWrapper = CYVFXWrapper<CountingFX>;

// The counting effect's editor is the plain base editor, as the editor layer would register it.
IFXEditor* makeCountingEditor(CInsertFX& effect) { return new CFXGenericEditor(&effect); }

class CYVFXWrapperTest : public fxtest::ContentLocationTest {
protected:
    CYVFXWrapperTest() : effect(new CountingWrapper(countingTable(), "COUNTING", 2, false))
    {
        // Registered under the same name the wrapper was given. Doing this after the wrapper's
        // construction is early enough, since an editor is made only when createEditor asks for
        // it.
        FXEditorRegistry::add("COUNTING", makeCountingEditor);
    }

    CountingFX& dsp() { return effect->getDSP(); }
    Ostra::ParameterProperty* property(int32_t id) { return effect->getProperty(id); }

    EffectRef<CountingWrapper> effect;
};

TEST_F(CYVFXWrapperTest, ConstructionRegistersTheRowsAndSendsEveryParameterOnce)
{
    EXPECT_EQ(effect->getParameterCount(), 3);
    EXPECT_STREQ(effect->getName(), "COUNTING");
    for (int32_t id = 0; id < 3; ++id) {
        ASSERT_NE(property(id), nullptr);
        EXPECT_EQ(property(id)->id, id);
        EXPECT_EQ(dsp().calls[id], 1) << id;
    }
    // Linear positions in the row range, whatever the skew.
    EXPECT_FLOAT_EQ(dsp().last[1], 10.0f / 50.0f);
    EXPECT_FLOAT_EQ(dsp().last[2], 0.5f);
    EXPECT_FLOAT_EQ(dsp().initRate, 44100.0f);
    EXPECT_EQ(effect->getProperty(3), nullptr);
    EXPECT_EQ(effect->getParameter(3), nullptr);
}

TEST_F(CYVFXWrapperTest, ChangesBelowOneStepAreDroppedUntilReset)
{
    Ostra::ParameterProperty* level = property(0);
    level->setValue(0.5f);
    ASSERT_EQ(dsp().calls[0], 2);
    // A tenth of a step from the 0.5 last sent, so nothing goes out; 1.5 steps from it does.
    level->setValue(0.5f + 0.1f / 4096.0f);
    EXPECT_EQ(dsp().calls[0], 2) << "a change under 1/4096 of the range";
    level->setValue(0.5f + 1.5f / 4096.0f);
    EXPECT_EQ(dsp().calls[0], 3) << "the next step goes out";
    EXPECT_NEAR(dsp().last[0], 0.5f + 1.5f / 4096.0f, 1e-6);

    effect->reset();
    // Only 0.1 of a step from the last value sent, so without the reset this change would be
    // dropped like the one above.
    level->setValue(0.5f + 1.6f / 4096.0f);
    EXPECT_EQ(dsp().calls[0], 4) << "the first change after reset always goes out";
    // The parameters survive the DSP's re-initialisation.
    EXPECT_NEAR(dsp().getParameter(0), 0.5f + 1.6f / 4096.0f, 1e-6);
}

TEST_F(CYVFXWrapperTest, SendModeKeepsTheDSPFullyWet)
{
    effect->setSendMode(true);
    EXPECT_FLOAT_EQ(dsp().last[2], 1.0f) << "fully wet at once";
    const int32_t before = dsp().calls[2];
    for (float value : {0.0f, 0.3f, 0.8f}) {
        property(2)->setValue(value);
        EXPECT_FLOAT_EQ(property(2)->getValue(), value) << "the property itself moves freely";
        EXPECT_FLOAT_EQ(dsp().last[2], 1.0f);
    }
    // Every move still makes a call, although the DSP gets the same 1.0 three times.
    EXPECT_EQ(dsp().calls[2], before + 3);
    // Other parameters are untouched by send mode.
    property(0)->setValue(0.25f);
    EXPECT_FLOAT_EQ(dsp().last[0], 0.25f);
}

TEST_F(CYVFXWrapperTest, BypassOutputsTheInputAndLeavesTheDSPAlone)
{
    property(0)->setValue(1.0f);  // the DSP doubles
    const std::vector<float> input = {0.5f, -0.25f, 0.125f, 1.0f};
    effect->setBypass(true);
    // Read after setBypass, so that an init made by the switch itself does not count against the
    // render.
    const int32_t initsAfterBypass = dsp().inits;
    const int64_t processedBefore = dsp().processed;
    const fxtest::StereoRender bypassed = fxtest::render(effect.get(), input);
    // Exact comparison: had the DSP run, 0.5 would come out as 1.0.
    EXPECT_EQ(bypassed.left, input);
    EXPECT_EQ(bypassed.right, input);
    EXPECT_EQ(dsp().processed, processedBefore);
    EXPECT_EQ(dsp().inits, initsAfterBypass);

    effect->setBypass(false);
    const fxtest::StereoRender running = fxtest::render(effect.get(), input);
    for (size_t i = 0; i < input.size(); ++i)
        EXPECT_FLOAT_EQ(running.left[i], 2.0f * input[i]);
}

TEST_F(CYVFXWrapperTest, ModulationDepthDrivesToTheRowEnds)
{
    property(1)->setValue(20.0f);
    // Element 0 is the modulation depth and element 1 the offset. Writing them notifies nobody, so
    // each change is followed by parameterChanged to send the result.
    float* pair = effect->getParameter(1);
    ASSERT_NE(pair, nullptr);
    // With the value at 20 of 0..50, full depth reaches 50 and sends 1.0; depth -1 reaches 0 and
    // sends 0.0.
    pair[0] = 1.0f;
    effect->parameterChanged(property(1));
    EXPECT_FLOAT_EQ(dsp().last[1], 1.0f);
    pair[0] = -1.0f;
    effect->parameterChanged(property(1));
    EXPECT_FLOAT_EQ(dsp().last[1], 0.0f);
    // The offset moves the skewed position; both 0 give the value again.
    pair[0] = 0.0f;
    pair[1] = 0.0f;
    effect->parameterChanged(property(1));
    EXPECT_NEAR(dsp().last[1], 20.0f / 50.0f, 1e-5);
    // An offset of 2 goes past the top and is held there, so 1.0 is sent.
    pair[1] = 2.0f;
    effect->parameterChanged(property(1));
    EXPECT_FLOAT_EQ(dsp().last[1], 1.0f);
    // reset clears the pairs.
    effect->reset();
    // The pointer from before the reset still shows the pair, so it is cleared in place.
    EXPECT_FLOAT_EQ(pair[0], 0.0f);
    EXPECT_FLOAT_EQ(pair[1], 0.0f);
}

TEST_F(CYVFXWrapperTest, SampleRateLeavesTheDSPAtTheEngineRate)
{
    // The tail length is 100 until a sample rate is set and 1000 after it; the new rate itself
    // does not reach the DSP.
    EXPECT_EQ(effect->getTailLength(), 100);
    effect->setSampleRate(48000.0f);
    EXPECT_EQ(effect->getTailLength(), 1000);
    EXPECT_FLOAT_EQ(dsp().initRate, 44100.0f);
    EXPECT_FLOAT_EQ(dsp().sampleRate, 44100.0f);
    effect->reset();
    EXPECT_FLOAT_EQ(dsp().initRate, 44100.0f);
}

TEST_F(CYVFXWrapperTest, SilentBlocksCountTheTail)
{
    // Needed first: it brings the tail length to 1000, which the 1000 silent frames then use up
    // exactly.
    effect->setSampleRate(44100.0f);
    EXPECT_TRUE(effect->isTailActive());
    fxtest::render(effect.get(), std::vector<float>(1000, 0.0f));
    EXPECT_FALSE(effect->isTailActive());
    std::vector<float> loud(64, 0.0f);
    loud[10] = 0.5f;
    fxtest::render(effect.get(), loud);
    EXPECT_TRUE(effect->isTailActive());
}

TEST_F(CYVFXWrapperTest, EditorIsCreatedOnDemand)
{
    EXPECT_EQ(effect->getEditor(), nullptr);
    effect->createEditor();
    ASSERT_NE(effect->getEditor(), nullptr);
    EXPECT_EQ(testsupport::fxEditorOf(effect.get())->getEffect(), effect.get());
}

// A chunk whose delay amounts were stored on a range of 0..0.3.
std::vector<uint8_t> chorusChunkWithAmountMax(float storedMax, float value)
{
    EffectRef<CYVChorusFX> source(createVintageChorus());
    for (int32_t id = 5; id <= 8; ++id) {
        source->getProperty(id)->setMax(storedMax);
        source->getProperty(id)->setValue(value);
    }
    void* data = nullptr;
    int32_t size = 0;
    source->getChunk(&data, &size);
    EXPECT_GT(size, 0);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Copied out while source still holds the effect; the caller's bytes then no longer depend on
    // it.
    return std::vector<uint8_t>(bytes, bytes + size);
}

TEST_F(CYVFXWrapperTest, OlderChorusDelayAmountsAreRescaled)
{
    // Half of the old range must load as half of the new one: 0.15 / 0.3 = 0.5.
    const std::vector<uint8_t> old = chorusChunkWithAmountMax(0.3f, 0.15f);
    EffectRef<CYVChorusFX> chorus(createVintageChorus());
    chorus->setChunk(old.data(), int32_t(old.size()));
    for (int32_t id = 5; id <= 8; ++id)
        EXPECT_NEAR(chorus->getProperty(id)->getValue(), 0.5f, 1e-5) << id;

    const std::vector<uint8_t> current = chorusChunkWithAmountMax(1.0f, 0.15f);
    // Loaded into the same chorus, so the values must move from 0.5 to 0.15; a range up to 1 is
    // taken as it is.
    chorus->setChunk(current.data(), int32_t(current.size()));
    for (int32_t id = 5; id <= 8; ++id)
        EXPECT_NEAR(chorus->getProperty(id)->getValue(), 0.15f, 1e-5) << id;

    // The flanger does not convert.
    EffectRef<CYVFlangerFX> flanger(createVintageFlanger());
    // Given the same 0.15 on 0..0.3 that the chorus turns into 0.5, this converter returns 0.15.
    EXPECT_FLOAT_EQ(flanger->getIDConverter()->convertValue(flanger->getProperty(2), 0.15f, 0.0f, 0.3f), 0.15f);
}

}  // namespace
