// The trigger keyboard: its rows on pixels, previews while the mouse is dragged down the rows,
// the flash of a row the sequencer plays (on a fixed GUI tick) and the muted rows.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "CORE/Lock.h"
#include "DrumSeqFixtures.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/voices/CVoicePool.h"
#include "support/engine/DrumKitSamples.h"

namespace {

using drumseqtest::DrumSequencerViews;
using Merra::CColor;
using Merra::CPoint;

class TriggerKeyboard : public DrumSequencerViews {
protected:
    void SetUp() override
    {
        DrumSequencerViews::SetUp();
        buildViews();
    }
    // The keyboard's pixel at a point of its own coordinates.
    CColor keyPixel(double x, double y) { return paint(keys)->at(int(x), int(y)); }
    // Preview voices per slot.
    std::map<int32_t, int> previews()
    {
        std::map<int32_t, int> out;
        CVoicePool* pool = core().getDispatcher()->getVoicePool();
        for (int32_t i = 0; i < pool->getActiveCount(); ++i)
            if (voice_t* v = pool->getActiveVoice(i); v && v->preview && v->drumVoice)
                ++out[v->drumSlot];
        return out;
    }
    // The sequencer plays one event of the slot, as its playback does.
    void playSlot(int32_t slot)
    {
        DrumSeqEvent* e = sequencer().addEvent(0.25 * slot, slot, 1.0f);
        Core::Threads::ScopedLock guard(core().getProcessingLock());
        sequencer().fireEvent(e);
    }
    double rowTopOf(int32_t slot) const { return kKeysRect.top + 20.0 * (11 - slot); }

    windowtest::FixedTick tick;
};

TEST_F(TriggerKeyboard, TwelveRowsTwentyPixelsApartWithTheirKeyColours)
{
    const CColor white = Merra::getSkinFile()->getColor("center.drumsq.display.midi.color_key_white");
    const CColor black = Merra::getSkinFile()->getColor("center.drumsq.display.midi.color_key_black");
    const bool blackRow[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
    auto canvas = paint(keys);
    const int x = int(kKeysRect.left) + 2;  // beside the centred label
    for (int32_t slot = 0; slot < 12; ++slot) {
        SCOPED_TRACE(slot);
        const int top = int(rowTopOf(slot));
        const CColor key = blackRow[slot] ? black : white;
        EXPECT_TRUE(near(canvas->at(x, top + 1), key, 2));
        EXPECT_TRUE(near(canvas->at(x, top + 17), key, 2));
        // Pixel 19 of the row is its separator, not key.
        EXPECT_FALSE(near(canvas->at(x, top + 19), key, 8));
        // The label's ink, white, inside the row's 19 pixels (size 12 fits them).
        int ink = 0, outside = 0;
        for (int y = top; y < top + 19; ++y)
            for (int px = int(kKeysRect.left); px < int(kKeysRect.right); ++px)
                ink += brightness(canvas->at(px, y)) > brightness(key) + 60 ? 1 : 0;
        for (int px = int(kKeysRect.left); px < int(kKeysRect.right); ++px)
            outside += brightness(canvas->at(px, top + 19)) > 700 ? 1 : 0;
        if (blackRow[slot]) {
            EXPECT_GT(ink, 10) << "a label";
        }
        EXPECT_EQ(outside, 0);
    }
}

TEST_F(TriggerKeyboard, DraggingDownTheRowsPreviewsEachSlotOnce)
{
    CDrumKitModule* kit = core().getDrumKitModule();
    for (int32_t slot = 0; slot < 12; ++slot) {
        kit->setSlotSample(slot, enginetest::constantDrumSample(0.2f, 44100));
        kit->setSlotVoiceMode(slot, 1);
    }
    std::vector<CPoint> path;
    for (double y = kKeysRect.top + 3; y < kKeysRect.bottom - 1; y += 5)
        path.emplace_back(kKeysRect.left + 10, y);
    drag(path);
    std::map<int32_t, int> expected;
    for (int32_t slot = 0; slot < 12; ++slot)
        expected[slot] = 1;
    EXPECT_EQ(previews(), expected);
    EXPECT_EQ(keys->getPressedRow(), -1) << "released";
}

TEST_F(TriggerKeyboard, APlayedSlotFlashesItsRowFor200MsAndAMutedOneDoesNot)
{
    const double x = kKeysRect.left + 2;
    const double y3 = rowTopOf(3) + 3, y6 = rowTopOf(6) + 3;
    const CColor rest3 = keyPixel(x, y3);
    setMuted(6, true);
    const CColor rest6 = keyPixel(x, y6);
    ASSERT_TRUE(keys->isMuted(6));
    ASSERT_FALSE(keys->isMuted(3));

    playSlot(3);
    playSlot(6);
    EXPECT_TRUE(keys->isDirty()) << "the idle pass repaints the keyboard";
    const CColor start = keyPixel(x, y3);
    EXPECT_GT(brightness(start), brightness(rest3) + 60) << "white at the start";
    EXPECT_TRUE(keys->isFlashRunning());
    EXPECT_TRUE(near(keyPixel(x, y6), rest6, 2)) << "the muted row stays dark";
    tick.advance(100);
    const CColor middle = keyPixel(x, y3);
    EXPECT_LT(brightness(middle), brightness(start));
    EXPECT_GT(brightness(middle), brightness(rest3));
    tick.advance(110);
    EXPECT_TRUE(near(keyPixel(x, y3), rest3, 2)) << "faded back after 200 ms";
    EXPECT_FALSE(keys->isFlashRunning());
}

TEST_F(TriggerKeyboard, FollowsTheGridsVelocityAreaAndStaysLevelWithItsRows)
{
    // The divider dragged up by 50: the keyboard loses the same height at its bottom.
    const double divider = grid->getVelocityArea().top;
    drag({CPoint(300, divider + 1), CPoint(300, divider - 20), CPoint(300, divider - 50)});
    ASSERT_FLOAT_EQ(grid->getExtraVelocityHeight(), 50.0f);
    EXPECT_FLOAT_EQ(keys->getExtraVelocityHeight(), 50.0f);
    EXPECT_DOUBLE_EQ(keys->getViewSize().getHeight(), 240.0 - 50.0);
    EXPECT_NEAR(keys->getViewSize().getHeight() / 12.0, grid->getRowHeight(), 1e-4);
}

}  // namespace
