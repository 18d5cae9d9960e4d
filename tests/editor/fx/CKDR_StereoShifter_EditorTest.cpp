// The stereo shifter editor's spectrum: the effect counts 25 ms of frames down on the audio
// thread and stores its band levels; the display gets them at the next idle pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "FXStereoVintageFixtures.h"
#include "source/editor/fx/CKDR_StereoShifter_Editor.h"
#include "source/editor/fx/CMono2StereoDisplay.h"
#include "source/editor/fx/CSpectrum.h"
#include "source/fx/effects/CKDR_StereoShifter.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

namespace {

using fxstereovintagetest::FXStereoVintageTest;
using fxstereovintagetest::kInsertBus;

// Fixture that puts the shifter in an insert slot, opens its editor and feeds the effect 64-frame
// blocks of a 3 kHz tone, so a test can follow the levels from the audio side into the editor and
// on to the display. processBlock() plays the audio thread and idle() the GUI's pass, both on the
// test's own thread, so their order is fixed by the test. A failed assertion in SetUp() keeps the
// test body from running, so the bodies use both pointers unchecked.
class ShifterSpectrumTest : public FXStereoVintageTest {
protected:
    void SetUp() override
    {
        FXStereoVintageTest::SetUp();
        shifter = dynamic_cast<CKDR_StereoShifter*>(place(kInsertBus, 34));
        ASSERT_NE(shifter, nullptr);
        editor = dynamic_cast<CKDR_StereoShifter_Editor*>(shifter->getEditor());
        ASSERT_NE(editor, nullptr);
        // Rate and block size come before the first block: the 25 ms countdown is 1,102 frames
        // only at 44,100 Hz.
        shifter->setSampleRate(44100.0f);
        shifter->setBlockSize(64);
        left = testsupport::sine(3000.0, 44100.0, 64 * 64);
        right = left;
        outLeft.assign(64, 0.0f);
        outRight.assign(64, 0.0f);
    }
    // Block n of 64 frames through the effect, as the bus pass calls it.
    void processBlock()
    {
        // Wraps after 64 blocks, the 4,096 samples of the tone, so the read never runs past the
        // vectors. The tests here stay below that and hear no jump in phase.
        const size_t at = size_t(blocks % 64) * 64;
        float* inputs[2] = {left.data() + at, right.data() + at};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        FXTransport transport;
        shifter->process(inputs, outputs, &transport, 64);
        ++blocks;
    }

    CKDR_StereoShifter* shifter = nullptr;
    CKDR_StereoShifter_Editor* editor = nullptr;
    std::vector<float> left, right, outLeft, outRight;
    int blocks = 0;
};

TEST_F(ShifterSpectrumTest, LevelsAreStoredEvery25msFromTheFirstBlockAndReachTheDisplayAtTheNextIdlePass)
{
    ASSERT_TRUE(editor->hasOpenFrame());
    std::vector<int> handOvers;
    // Reserved outside the counted scope, so that push_back() adds no allocation to the effect's
    // count.
    handOvers.reserve(40);
    long allocations = 0;
    {
        testsupport::AllocationCounter counter(testsupport::AllocationCounter::Threads::kThisOne);
        for (int block = 1; block <= 40; ++block) {
            const uint32_t before = editor->getSpectrumUpdates();
            processBlock();
            if (editor->getSpectrumUpdates() != before)
                handOvers.push_back(block);
        }
        allocations = counter.count();
    }
    // 1,102 frames of 25 ms counted down in blocks of 64 from 0, what overshoots dropped.
    EXPECT_EQ(handOvers, (std::vector<int>{1, 19, 37}));
    EXPECT_EQ(allocations, 0) << "the audio side allocates nothing";
    // A hand-over sets the count to 1,102 and each later block takes 64 off. After 17 blocks 14
    // frames are left, the 18th goes below 0, hence blocks 1, 19 and 37. Blocks 38 to 40 then
    // leave 910.
    EXPECT_EQ(editor->getCountdown(), 1102 - 3 * 64) << "three blocks after the last";

    const Merra::CSpectrum* display = editor->getSpectrumDisplay();
    ASSERT_NE(display, nullptr);
    float stored[12];
    for (int32_t i = 0; i < 12; ++i)
        stored[i] = editor->getSpectrumLevel(i);
    EXPECT_GT(*std::max_element(stored, stored + 12), 0.01f) << "the tone shows in its band";
    const size_t loudest = size_t(std::max_element(stored, stored + 12) - stored);
    // Checked at the loudest band because its stored level is known to be above 0.01; in a silent
    // band a 0 would prove nothing.
    EXPECT_EQ(display->getValues()[loudest], 0.0f) << "nothing reaches the display before the idle pass";

    idle();
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(display->getValues()[i], stored[i]) << i;
    for (int32_t i = 12; i < CKDR_StereoShifter_Editor::kMaxSpectrumBands; ++i)
        EXPECT_EQ(editor->getHandedValues()[i], 0.0f) << "the 20 values past the bands stay 0";
}

TEST_F(ShifterSpectrumTest, WithoutAFrameTheEffectStopsTheCountdownAndItGoesOnWhenShownAgain)
{
    processBlock();
    processBlock();
    const int32_t countdown = editor->getCountdown();
    const uint32_t updates = editor->getSpectrumUpdates();
    fx().selectEditorSlot(kInsertBus, -1);
    shifter->detachEditor();
    ASSERT_FALSE(editor->hasOpenFrame());
    // 30 blocks are 1,920 frames, more than one whole countdown, so a count that still ran would
    // have handed over at least once.
    for (int i = 0; i < 30; ++i)
        processBlock();
    EXPECT_EQ(editor->getCountdown(), countdown);
    EXPECT_EQ(editor->getSpectrumUpdates(), updates);

    fx().selectEditorSlot(kInsertBus, fxstereovintagetest::kSlot);
    ASSERT_TRUE(editor->hasOpenFrame());
    processBlock();
    // Continues from the kept 1,038 to 974; a count restarted on opening would give another
    // number.
    EXPECT_EQ(editor->getCountdown(), countdown - 64);
}

TEST_F(ShifterSpectrumTest, ARebuiltDisplayTakesTheLastLevels)
{
    processBlock();
    // The refresh replaces the display's view, so the pointer is fetched again afterwards and the
    // new view is filled by the idle pass, with no further block processed.
    fx().refreshEditors();
    ASSERT_NE(editor->getSpectrumDisplay(), nullptr);
    idle();
    EXPECT_EQ(editor->getSpectrumDisplay()->getValues()[3], editor->getSpectrumLevel(3));
}

TEST(CSpectrumValues, KeepsTheFirstTwelveValuesOfAHandOverAndLeavesTheOtherBars)
{
    Merra::CSpectrum::CInfo info;
    info.rect = Merra::CRect(0, 0, 132, 60);
    auto* spectrum = static_cast<Merra::CSpectrum*>(info.build());
    EXPECT_EQ(info.object, spectrum) << "the record keeps what it built";
    float many[32];
    for (int i = 0; i < 32; ++i)
        many[i] = float(i + 1);
    // The values are 1 to 32, so bar i holds i + 1 and a shifted or overwritten bar shows at once.
    spectrum->setValues(many, 32);
    EXPECT_EQ(spectrum->getValues()[11], 12.0f);
    const float three[3] = {0.5f, 0.25f, 0.125f};
    spectrum->setValues(three, 3);
    EXPECT_EQ(spectrum->getValues()[2], 0.125f);
    EXPECT_EQ(spectrum->getValues()[3], 4.0f) << "bars past the count keep their values";
    spectrum->forget();
}

}  // namespace
