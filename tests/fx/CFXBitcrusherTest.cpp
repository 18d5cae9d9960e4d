/*
 * Checks the BitCrusher effect on its parameter table, its sound, its modulation pairs, its saved
 * state and its editor. Each test makes its own effect through the fixture's harness, changes it
 * through properties and renders noise or a sine. Untouched signals are compared for exact
 * equality, while crushed ones have to differ from the input by more than 0.1 somewhere. The state
 * test also reads the chunk with a bare property manager, which shows the keys that are really
 * stored.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "EffectHarness.h"
#include "InsertFXTestSupport.h"
#include "framework/CPropertyManager.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "libFX/libFXBitcrusher.h"
#include "source/editor/fx/CFXBitcrusherEditor.h"
#include "source/fx/effects/CFXBitcrusher.h"
#include "support/FXEditorOf.h"
#include "support/TestSupport.h"

namespace {

using fxtest::EffectRef;

// Compares up to the shorter length and gives 0 for empty input: {1, 0.5} against {0.25, 0.5}
// gives 0.75. A NaN is passed over, because std::max keeps its first argument when the comparison
// fails, so a caller has to check for finite samples separately.
float largestDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    float largest = 0.0f;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        largest = std::max(largest, std::fabs(a[i] - b[i]));
    return largest;
}

class CFXBitcrusherTest : public fxtest::ContentLocationTest {
protected:
    EffectRef<CFXBitcrusher> make() { return harness.make<CFXBitcrusher>(11); }

    // Lives in the fixture and so outlasts the effects, which are local to the tests.
    fxtest::EffectHarness harness;
};

TEST_F(CFXBitcrusherTest, TheFactoryMakesItWithItsTableAndDefaults)
{
    EffectRef<CFXBitcrusher> crusher = make();
    ASSERT_NE(crusher.get(), nullptr);
    EXPECT_STREQ(crusher->getName(), "BitCrusher");
    EXPECT_EQ(crusher->getBlockSize(), 512);
    // Holds for a new effect that has not processed anything yet.
    EXPECT_TRUE(crusher->isTailActive());
    EXPECT_EQ(crusher->getTailLength(), 1);

    fxtest::expectRows(crusher.get(), {
        {"CrusherBits", "CrusherBits", "CrusherBits", 0.0f, 1.0f, 1.0f, 0.0f, 1},
        {"CrusherRate", "CrusherRate", "CrusherRate", 100.0f, 44100.0f, 24000.0f, 0.0f, 5},
        {"CrusherMix", "CrusherMix", "CrusherMix", 0.0f, 1.0f, 1.0f, 0.0f, 1},
        {"CrusherJitter", "CrusherJitter", "CrusherJitter", 0.0f, 1.0f, 0.0f, 0.0f, 1},
        // Stored states carry the key; the names say what it does.
        {"CrusherTNoise", "CrusherJitterSpeed", "CrusherJitterSpeed", 0.0f, 1.0f, 0.0f, 0.0f, 1},
    });

    // The block runs at the defaults: full resolution, a new sample every 44,100 / 24,000 frames.
    libFX::libFXBitcrusher reference;
    // The reference gets just the two rates; its levels stay as constructed, so the comparison
    // also shows that a bits value of 1 means the block's own default resolution.
    reference.setSampleRate(44100.0f);
    reference.setParameter(libFX::libFXBitcrusher::kRate, 24000.0f);
    EXPECT_EQ(crusher->getEngine()->getLevels(), reference.getLevels());
    // At these rates the block moves on by 24,000 / 44,100, about 0.544 of a sample per frame.
    EXPECT_EQ(crusher->getEngine()->getIncrement(), reference.getIncrement());
    EXPECT_EQ(crusher->getEngine()->getRateFactor(), 1.0f);
}

TEST_F(CFXBitcrusherTest, FullResolutionAtTheEngineRatePassesTheSignalAndAllocatesNothing)
{
    EffectRef<CFXBitcrusher> crusher = make();
    // Set to the engine's rate, every frame takes a new sample. With the default bits and mix of 1
    // nothing is left to change the signal.
    crusher->getProperty(CFXBitcrusher::kRate)->setValue(44100.0f);
    const std::vector<float> left = testsupport::noise(2000, 11);
    const std::vector<float> right = testsupport::sine(997.0, 44100.0, 2000, 0.8f);
    // 2000 is no multiple of 64 or 37, so those runs end with a shorter call of 16 and 2 frames;
    // size 1 tests the smallest call.
    for (int32_t callFrames : {64, 1, 37}) {
        SCOPED_TRACE(callFrames);
        const fxtest::HarnessRender out = harness.run(crusher.get(), left, right, callFrames);
        EXPECT_EQ(out.left, left);
        EXPECT_EQ(out.right, right);
        EXPECT_EQ(out.allocations, 0);
    }

    // Crushed and jittered it sounds different, and still allocates nothing.
    crusher->getProperty(CFXBitcrusher::kBits)->setValue(0.0f);
    // At 3000 a sample is held for 44,100 / 3000 = 14.7 frames on average.
    crusher->getProperty(CFXBitcrusher::kRate)->setValue(3000.0f);
    crusher->getProperty(CFXBitcrusher::kJitter)->setValue(1.0f);
    crusher->getProperty(CFXBitcrusher::kJitterSpeed)->setValue(0.5f);
    const fxtest::HarnessRender crushed = harness.run(crusher.get(), left, right);
    EXPECT_GT(largestDifference(crushed.left, left), 0.1f);
    // Needed beside the difference above, which does not notice a NaN.
    EXPECT_TRUE(testsupport::allFinite(crushed.left));
    EXPECT_EQ(crushed.allocations, 0);
}

TEST_F(CFXBitcrusherTest, BypassedTheInputPasses)
{
    EffectRef<CFXBitcrusher> crusher = make();
    crusher->getProperty(CFXBitcrusher::kBits)->setValue(0.0f);
    crusher->getProperty(CFXBitcrusher::kRate)->setValue(500.0f);
    const std::vector<float> signal = testsupport::sine(440.0, 44100.0, 1024, 0.7f);
    // Proves first that these settings crush audibly; otherwise an unchanged signal under bypass
    // would say nothing.
    EXPECT_GT(largestDifference(harness.run(crusher.get(), signal).left, signal), 0.1f);
    crusher->setBypass(true);
    const fxtest::HarnessRender out = harness.run(crusher.get(), signal);
    EXPECT_EQ(out.left, signal);
    // The one signal given to the harness feeds both channels, so the right one is compared with
    // it too.
    EXPECT_EQ(out.right, signal);
}

TEST_F(CFXBitcrusherTest, ResetDropsEveryModulationPair)
{
    EffectRef<CFXBitcrusher> crusher = make();
    auto writePairs = [&] {
        // Ids 0 to 4 are the whole table; 5 and -1, the first ids outside it, give null below.
        for (int32_t id = 0; id < 5; ++id) {
            crusher->getParameter(id)[0] = 0.25f;
            crusher->getParameter(id)[1] = -0.125f;
        }
    };
    // True when both floats of every pair are zero; a single one left over is enough to fail.
    auto allZero = [&] {
        for (int32_t id = 0; id < 5; ++id)
            if (crusher->getParameter(id)[0] != 0.0f || crusher->getParameter(id)[1] != 0.0f)
                return false;
        return true;
    };
    EXPECT_EQ(crusher->getParameter(5), nullptr);
    EXPECT_EQ(crusher->getParameter(-1), nullptr);

    writePairs();
    crusher->reset();
    EXPECT_TRUE(allZero());
    // Bypass and state loads reset too.
    writePairs();
    crusher->setBypass(true);
    EXPECT_TRUE(allZero());
    writePairs();
    void* data = nullptr;
    int32_t size = 0;
    crusher->getChunk(&data, &size);
    // Copied before loading, because data points to memory received from the same effect that
    // setChunk is about to change.
    const std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    crusher->setChunk(chunk.data(), size);
    EXPECT_TRUE(allZero());
}

TEST_F(CFXBitcrusherTest, SendModeCrushesFullyWetWhateverTheMix)
{
    EffectRef<CFXBitcrusher> crusher = make();
    crusher->getProperty(CFXBitcrusher::kBits)->setValue(0.0f);
    crusher->getProperty(CFXBitcrusher::kMix)->setValue(0.0f);
    const std::vector<float> signal = testsupport::sine(440.0, 44100.0, 1024, 0.7f);
    // At mix 0 the output is the exact input, though the bits are at their lowest. This makes the
    // mix the one thing that hides the crushing, and send mode then has to override it.
    EXPECT_EQ(harness.run(crusher.get(), signal).left, signal);

    crusher->setSendMode(true);
    EXPECT_FALSE(crusher->getProperty(CFXBitcrusher::kMix)->isAutomatable());
    EXPECT_GT(largestDifference(harness.run(crusher.get(), signal).left, signal), 0.1f);
}

TEST_F(CFXBitcrusherTest, TheStateCarriesTheStoredKeys)
{
    EffectRef<CFXBitcrusher> crusher = make();
    crusher->getProperty(CFXBitcrusher::kJitterSpeed)->setValue(0.75f);
    crusher->getProperty(CFXBitcrusher::kRate)->setValue(8000.0f);
    void* data = nullptr;
    int32_t size = 0;
    crusher->getChunk(&data, &size);
    // Makes sure there are bytes behind the four-character tag and that the memcmp below stays
    // inside the chunk.
    ASSERT_GT(size, 4);
    ASSERT_EQ(std::memcmp(data, "ppCh", 4), 0);

    // A reader that knows the key finds the value; the display name is no key.
    Ostra::CPropertyManager reader;
    Ostra::ParameterProperty* byKey =
        reader.getProperty(Ostra::EffectParameterRow{"CrusherTNoise", "", "", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 0});
    Ostra::ParameterProperty* byName = reader.getProperty(
        Ostra::EffectParameterRow{"CrusherJitterSpeed", "", "", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1, 1});
    reader.setChunk(data, size, nullptr);
    EXPECT_EQ(byKey->getValue(), 0.75f);
    EXPECT_EQ(byName->getValue(), 0.0f);

    const std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    EffectRef<CFXBitcrusher> copy = make();
    copy->setChunk(chunk.data(), size);
    EXPECT_EQ(copy->getProperty(CFXBitcrusher::kJitterSpeed)->getValue(), 0.75f);
    EXPECT_EQ(copy->getProperty(CFXBitcrusher::kRate)->getValue(), 8000.0f);
    // The loaded rate has to reach the engine as well; equal properties alone would not show that.
    EXPECT_EQ(copy->getEngine()->getIncrement(), crusher->getEngine()->getIncrement());
}

TEST_F(CFXBitcrusherTest, TheEditorIsMadeOnceAndGoesWithTheEffect)
{
    // The frame and the container are made outside the inner block, so that they are still there
    // to be looked at when the effect is gone.
    Merra::CFrame frame(Merra::CRect(0, 0, 300, 200));
    auto* container = new Merra::CViewContainer(Merra::CRect(0, 0, 200, 100));
    frame.addView(container);
    {
        EffectRef<CFXBitcrusher> crusher = make();
        // The factory makes no editor; it first appears with createEditor().
        EXPECT_EQ(crusher->getEditor(), nullptr);
        crusher->createEditor();
        CFXGenericEditor* editor = testsupport::fxEditorOf(crusher.get());
        ASSERT_NE(dynamic_cast<Merra::CFXBitcrusherEditor*>(editor), nullptr);
        EXPECT_EQ(editor->getEffect(), crusher.get());
        EXPECT_EQ(editor->getReferenceCount(), 2);
        // A second call keeps the existing editor, so pointers to it stay valid.
        crusher->createEditor();
        EXPECT_EQ(crusher->getEditor(), editor);
        crusher->attachEditorContext(container);
        // From here the editor sits in the container while it still belongs to the effect, and the
        // effect ends at the closing brace.
        EXPECT_TRUE(container->isChild(editor));
    }
    // The effect deleted its editor, which left the container it still sat in.
    EXPECT_EQ(container->getNbViews(), 0);
}

}  // namespace
