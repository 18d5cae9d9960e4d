/*
 * Checks how the fuzzbox insert effect feeds its processing block and how it saves and loads its
 * state. A property write sets a target in the block, which glides towards it while audio runs, so
 * the tests render silence or reset the block before they read a current value. The state is a
 * settings store holding one property chunk, and loading differs by route: setChunk puts
 * parameters missing from the state back to their defaults, while loading a preset file keeps
 * them. The editor tests cover its single creation, its repaint flag and the switch to send mode.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CORE/CSettingStore.h"
#include "EffectHarness.h"
#include "InsertFXTestSupport.h"
#include "framework/CPropertyManager.h"
#include "libFX/libFXFuzzbox.h"
#include "source/editor/fx/CFXFuzzboxEditor.h"
#include "source/fx/effects/CFXFuzzbox.h"
#include "support/FXEditorOf.h"
#include "support/TestSupport.h"

namespace {

using fxtest::EffectRef;

// A settings-store state whose "PP_DATA" holds only the fuzz amount.
std::vector<uint8_t> stateWithOnlyTheFuzz(float fuzz)
{
    Ostra::CPropertyManager manager;
    // Asking for a property by its row creates it in the manager. The amount is both value and
    // default here, and no other parameter is registered, so the state lacks all the rest.
    manager.getProperty(Ostra::EffectParameterRow{"Fuzz", "Fuzz", "Fuzz", 0.0f, 500.0f, fuzz, fuzz, true, 100.0f, 2, 1});
    void* chunk = nullptr;
    const int32_t chunkSize = manager.getChunk(&chunk);
    CSettingStore store;
    store.addData("PP_DATA", chunk, chunkSize);
    void* data = nullptr;
    int32_t size = 0;
    store.serialize(&data, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Returns a copy made while the store and the manager still exist, so the result does not
    // depend on their buffers.
    return std::vector<uint8_t>(bytes, bytes + size);
}

class CFXFuzzboxTest : public fxtest::ContentLocationTest {
protected:
    EffectRef<CFXFuzzbox> make() { return harness.make<CFXFuzzbox>(13); }

    // Lets the block's one-pole glides settle (the slowest moves 0.5 % per frame). Stored as
    // floats they stop a few ulps short of 1, where a step rounds away: hence 1e-4 below.
    void settle(CFXFuzzbox* fuzz) { harness.run(fuzz, std::vector<float>(4096, 0.0f)); }

    fxtest::EffectHarness harness;
};

TEST_F(CFXFuzzboxTest, TheFactoryMakesItWithItsTableAndDefaults)
{
    EffectRef<CFXFuzzbox> fuzz = make();
    ASSERT_NE(fuzz.get(), nullptr);
    EXPECT_STREQ(fuzz->getName(), "Fuzzbox");
    EXPECT_EQ(fuzz->getSampleRate(), 44100.0f);
    EXPECT_EQ(fuzz->getTailLength(), 1);
    EXPECT_TRUE(fuzz->isTailActive());

    fxtest::expectRows(fuzz.get(), {
        {"Mix", "Mix", "Mix", 0.0f, 1.0f, 1.0f, 0.0f, 1},
        {"Fuzz", "Fuzz", "Fuzz", 0.0f, 500.0f, 0.0f, 100.0f, 2},
        {"EQ1Freq", "EQ 1 Freq", "EQ 1 Freq", 40.0f, 16000.0f, 500.0f, 30.0f, 5},
        {"EQ1Gain", "EQ 1 Gain", "EQ 1 Gain", -24.0f, 24.0f, 0.0f, 0.0f, 4},
        {"EQ2Freq", "EQ 2 Freq", "EQ 2 Freq", 40.0f, 16000.0f, 5000.0f, 30.0f, 5},
        {"EQ2Gain", "EQ 2 Gain", "EQ 2 Gain", -24.0f, 24.0f, 0.0f, 0.0f, 4},
        {"OutputGain", "OutputGain", "OutputGain", -24.0f, 24.0f, 0.0f, 0.0f, 4},
        {"Oversample", "Oversample", "Oversample", 0.0f, 3.0f, 0.0f, 0.0f, 4},
    });
    // The block starts at factor 8 of its own: the default reached it.
    EXPECT_EQ(fuzz->getEngine()->getFactor(), 1);
    EXPECT_EQ(fuzz->getEngine()->driveNormalised, 0.0f);
    // With 0.5 percent per frame, 4096 frames leave about 0.995 to the power of 4096, near 1e-9 of
    // the distance. What remains is rounding, well inside the tolerance of 1e-4.
    settle(fuzz.get());
    EXPECT_NEAR(fuzz->getEngine()->getMixCurrent(), 1.0f, 1e-4);
}

TEST_F(CFXFuzzboxTest, OversamplingTextsAndFactors)
{
    EffectRef<CFXFuzzbox> fuzz = make();
    fuzz->getProperty(CFXFuzzbox::kFuzz)->setValue(100.0f);
    Ostra::ParameterProperty* oversample = fuzz->getProperty(CFXFuzzbox::kOversample);
    const std::vector<float> signal = testsupport::sine(220.0, 44100.0, 2048, 0.5f);
    // The last case shows that the value is rounded: 0.99 counts as step 1 and gives factor 2,
    // where cutting off would give factor 1.
    struct Case {
        float value;
        const char* text;
        int32_t factor;
    } const cases[] = {{0.0f, "OFF", 1}, {1.0f, "2x", 2}, {2.0f, "4x", 4}, {3.0f, "8x", 8}, {0.99f, "2x", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        oversample->setValue(c.value);
        EXPECT_EQ(fxtest::textOf(oversample, oversample->getValue()), c.text);
        EXPECT_EQ(fxtest::textOf(oversample, oversample->getValue(), Ostra::kTextWithUnit), c.text);
        // The factor changes with the write itself, before any audio runs. Only the converter's
        // rebuild waits for the next block.
        EXPECT_EQ(fuzz->getEngine()->getFactor(), c.factor);

        // The block re-tunes its converter in the first block after a change; every block
        // after that allocates nothing.
        harness.run(fuzz.get(), std::vector<float>(64, 0.0f));
        // The short run above must have done the rebuild, because the next run is the one whose
        // allocations are counted.
        EXPECT_FALSE(fuzz->getEngine()->isRebuildPending());
        const fxtest::HarnessRender out = harness.run(fuzz.get(), signal);
        EXPECT_EQ(out.allocations, 0);
        EXPECT_TRUE(testsupport::allFinite(out.left));
        // Skips the first 1024 frames, so the start of the signal does not pull the level down.
        EXPECT_GT(testsupport::rms(out.left, 1024), 0.1);
        EXPECT_LT(testsupport::peak(out.left), 1.1f);  // the clipper's ceiling, with the converter's ripple
    }
    // Values outside the list have no text.
    EXPECT_EQ(fxtest::textOf(oversample, 4.0f), "");
    EXPECT_EQ(fxtest::textOf(oversample, -1.0f), "");
}

TEST_F(CFXFuzzboxTest, OutputGainReachesTheBlockAsAFactor)
{
    EffectRef<CFXFuzzbox> fuzz = make();
    Ostra::ParameterProperty* gain = fuzz->getProperty(CFXFuzzbox::kOutputGain);
    // Decibels become a factor of ten to the power of dB/20: -6 gives 0.5012, 0 gives 1 and 24
    // gives 15.849.
    for (auto [decibels, factor] : {std::pair{-6.0f, 0.5012f}, std::pair{0.0f, 1.0f}, std::pair{24.0f, 15.849f}}) {
        SCOPED_TRACE(decibels);
        gain->setValue(decibels);
        // The block's reset takes its level target at once.
        fuzz->getEngine()->reset();
        EXPECT_NEAR(fuzz->getEngine()->getLevelCurrent(), factor, 1e-3);
    }
}

TEST_F(CFXFuzzboxTest, TheFuzzDepthScalesTheControlsTravel)
{
    EffectRef<CFXFuzzbox> fuzz = make();
    float* pair = fuzz->getParameter(CFXFuzzbox::kFuzz);
    ASSERT_NE(pair, nullptr);
    // Written through the raw pointer, so the property does not notice. Setting the amount to its
    // present value then passes the depth on without moving the control.
    pair[0] = 0.5f;
    Ostra::ParameterProperty* amount = fuzz->getProperty(CFXFuzzbox::kFuzz);
    amount->setValue(amount->getValue());
    // The control stands at 0 and the depth adds half of its travel, so the position is 0.5.
    EXPECT_FLOAT_EQ(fuzz->getEngine()->driveNormalised, 0.5f);
    settle(fuzz.get());
    // The middle of the travel under curve 100.
    EXPECT_NEAR(fuzz->getEngine()->getDriveCurrent(), 500.0 / 102.0, 1e-3);

    // Without a pair the block gets the property's own value and position.
    pair[0] = 0.0f;
    amount->setValue(250.0f);
    // With the depth back at 0 the position is exactly the property's own, and the drive settles
    // at the plain 250.
    EXPECT_NEAR(fuzz->getEngine()->driveNormalised, amount->getNormalizedValue(), 1e-6);
    settle(fuzz.get());
    EXPECT_NEAR(fuzz->getEngine()->getDriveCurrent(), 250.0, 1e-2);
}

TEST_F(CFXFuzzboxTest, SendModeMixesFullyWet)
{
    EffectRef<CFXFuzzbox> fuzz = make();
    // Starts from a fully dry mix, so the rise to 1 can only come from send mode.
    fuzz->getProperty(CFXFuzzbox::kMix)->setValue(0.0f);
    settle(fuzz.get());
    EXPECT_NEAR(fuzz->getEngine()->getMixCurrent(), 0.0f, 1e-4);
    fuzz->setSendMode(true);
    EXPECT_FALSE(fuzz->getProperty(CFXFuzzbox::kMix)->isAutomatable());
    // The block glides to the full mix, so it needs time before the value can be read.
    settle(fuzz.get());
    EXPECT_NEAR(fuzz->getEngine()->getMixCurrent(), 1.0f, 1e-4);
}

TEST_F(CFXFuzzboxTest, ProcessLeavesBypassToTheHost)
{
    EffectRef<CFXFuzzbox> fuzz = make();
    fuzz->getProperty(CFXFuzzbox::kFuzz)->setValue(500.0f);
    settle(fuzz.get());
    fuzz->setBypass(true);
    const std::vector<float> signal = testsupport::sine(220.0, 44100.0, 1024, 0.3f);
    const fxtest::HarnessRender out = harness.run(fuzz.get(), signal);
    // Driven into the clipper, not passed through.
    EXPECT_GT(testsupport::peak(out.left), 0.4f);
    EXPECT_EQ(out.allocations, 0);
}

TEST_F(CFXFuzzboxTest, TheStateIsASettingsStoreWithThePropertyChunk)
{
    EffectRef<CFXFuzzbox> fuzz = make();
    // Three parameters away from their defaults, so a load that restored nothing could not pass.
    fuzz->getProperty(CFXFuzzbox::kFuzz)->setValue(123.0f);
    fuzz->getProperty(CFXFuzzbox::kEq2Gain)->setValue(-7.5f);
    fuzz->getProperty(CFXFuzzbox::kOversample)->setValue(2.0f);
    const std::vector<uint8_t> state = fxtest::chunkOf(fuzz.get());
    CSettingStore store;
    // Opens the state with a store of its own, which checks the saved format independently of
    // setChunk.
    store.deserialize(state.data(), int32_t(state.size()));
    void* record = nullptr;
    int32_t length = 0;
    store.findData("PP_DATA", &record, &length);
    // Fatal on failure, because the next line reads the record's first four bytes.
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::memcmp(record, "ppCh", 4), 0);

    EffectRef<CFXFuzzbox> copy = make();
    // A value the saved effect does not have. The load must bring it back to 0, or the comparison
    // below fails on that id.
    copy->getProperty(CFXFuzzbox::kEq1Gain)->setValue(9.0f);
    copy->setChunk(state.data(), int32_t(state.size()));
    for (int32_t id = 0; id < CFXFuzzbox::kNumParameters; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(copy->getProperty(id)->getValue(), fuzz->getProperty(id)->getValue());
    }
    // Step 2 means factor 4, so the loaded value has reached the block and not just the property.
    EXPECT_EQ(copy->getEngine()->getFactor(), 4);
    // Loading a state must work without an editor and must not create one.
    EXPECT_EQ(copy->getEditor(), nullptr);

    // A state without the record leaves every parameter at its default.
    const std::vector<uint8_t> foreign = {1, 2, 3, 4, 5, 6, 7, 8};
    copy->setChunk(foreign.data(), int32_t(foreign.size()));
    for (int32_t id = 0; id < CFXFuzzbox::kNumParameters; ++id)
        EXPECT_EQ(copy->getProperty(id)->getValue(), copy->getProperty(id)->getDefault());
    EXPECT_EQ(copy->getEngine()->getFactor(), 1);
}

TEST_F(CFXFuzzboxTest, APresetFileKeepsWhatItLacksAndAStateDoesNot)
{
    // Both routes below load these same bytes, so a different outcome comes from the route and not
    // from the data.
    const std::vector<uint8_t> state = stateWithOnlyTheFuzz(200.0f);
    const std::filesystem::path file = effectFolder("Fuzzbox") / "Hot.fxPreset";
    fxtest::writeBytes(file, fxtest::presetImage("Fuzzbox", "Hot", int32_t(state.size()), state));

    EffectRef<CFXFuzzbox> fuzz = make();
    // The editor has to exist before the load, since its dirty flag is what shows the repaint.
    fuzz->createEditor();
    fuzz->getProperty(CFXFuzzbox::kEq1Gain)->setValue(6.0f);
    // Clears the flag that earlier changes may have set, so that only the load can raise it again.
    fuzz->getEditor()->setDirty(false);
    ASSERT_TRUE(CInsertFX::loadPresetFile(fuzz.get(), file.string().c_str()));
    EXPECT_EQ(fuzz->getProperty(CFXFuzzbox::kFuzz)->getValue(), 200.0f);
    EXPECT_EQ(fuzz->getProperty(CFXFuzzbox::kEq1Gain)->getValue(), 6.0f);
    EXPECT_TRUE(testsupport::fxEditorOf(fuzz.get())->isDirty()) << "the editor repaints after a load";

    fuzz->getEditor()->setDirty(false);
    fuzz->setChunk(state.data(), int32_t(state.size()));
    // The same state through setChunk resets the gain of 6 to its default, as the state does not
    // mention it.
    EXPECT_EQ(fuzz->getProperty(CFXFuzzbox::kEq1Gain)->getValue(), 0.0f);
    EXPECT_TRUE(testsupport::fxEditorOf(fuzz.get())->isDirty());
}

TEST_F(CFXFuzzboxTest, TheEditorIsMadeOnceWithAReferenceOfItsOwn)
{
    EffectRef<CFXFuzzbox> fuzz = make();
    EXPECT_EQ(fuzz->getEditor(), nullptr);
    fuzz->createEditor();
    CFXGenericEditor* editor = testsupport::fxEditorOf(fuzz.get());
    // Fatal on failure, because the static casts further down rely on the editor having this type.
    ASSERT_NE(dynamic_cast<Merra::CFXFuzzboxEditor*>(editor), nullptr);
    EXPECT_EQ(editor->getEffect(), fuzz.get());
    // Counted after the first createEditor. The second call must return without making another
    // editor, which the pointer comparison below confirms.
    EXPECT_EQ(editor->getReferenceCount(), 2);
    fuzz->createEditor();
    EXPECT_EQ(fuzz->getEditor(), editor);
    // The dial must be there first, or its absence after the switch to send mode would prove
    // nothing.
    ASSERT_NE(static_cast<Merra::CFXFuzzboxEditor*>(editor)->getMixDial(), nullptr);
    fuzz->setSendMode(true);
    EXPECT_EQ(static_cast<Merra::CFXFuzzboxEditor*>(editor)->getMixDial(), nullptr) << "the send rack takes the mix";
    EXPECT_FALSE(editor->isSendMode()) << "no send marker for this editor";
}

}  // namespace
