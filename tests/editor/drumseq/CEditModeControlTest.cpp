// The edit-mode switch: clicks choosing the mode the grid takes, and the icon lit while the grid
// forces a mode, on pixels.
#include <gtest/gtest.h>

#include "DrumSeqFixtures.h"
#include "source/editor/drumseq/DrumSeqNotifications.h"

namespace {

using drumseqtest::DrumSequencerViews;
using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;

class EditModeSwitch : public DrumSequencerViews {
protected:
    void SetUp() override
    {
        DrumSequencerViews::SetUp();
        buildViews();
    }
    // Whether the corner brackets around an icon are drawn: their top-left corner pixel.
    bool lit(bool lower)
    {
        const CRect box = modeSwitch->iconBox(lower);
        auto canvas = paint(modeSwitch);
        const CColor highlight = Merra::getSkinFile()->kDisplayTextColor;
        return near(canvas->at(int(box.left - 2), int(box.top - 2)), highlight, 40);
    }
};

TEST_F(EditModeSwitch, AClickInEitherHalfChoosesTheModeTheGridTakes)
{
    EXPECT_EQ(grid->getEditMode(), Merra::CDrumKitSequencerView::kSelectMode) << "start value";
    click(CPoint(kSwitchRect.left + 20, kSwitchRect.bottom - 5));
    EXPECT_EQ(modeSwitch->getMode(), 1);
    EXPECT_EQ(grid->getEditMode(), Merra::CDrumKitSequencerView::kSelectMode);
    EXPECT_TRUE(lit(true));
    EXPECT_FALSE(lit(false));
    click(CPoint(kSwitchRect.left + 20, kSwitchRect.top + 5));
    EXPECT_EQ(modeSwitch->getMode(), 0);
    EXPECT_EQ(grid->getEditMode(), Merra::CDrumKitSequencerView::kDrawMode);
    EXPECT_TRUE(lit(false));
    EXPECT_FALSE(lit(true));
    EXPECT_EQ(frame()->getFocusView(), modeSwitch);
}

TEST_F(EditModeSwitch, AForcedModeLightsItsIconWhateverTheMode)
{
    click(CPoint(kSwitchRect.left + 20, kSwitchRect.bottom - 5));
    ASSERT_EQ(modeSwitch->getMode(), 1);
    frame()->notify(grid, DrumSeqMessage::ForceEdit);
    EXPECT_TRUE(lit(false));
    EXPECT_FALSE(lit(true));
    EXPECT_EQ(modeSwitch->getMode(), 1) << "the mode itself stays";
    frame()->notify(grid, DrumSeqMessage::ForceSelect);
    EXPECT_TRUE(lit(true));
    EXPECT_FALSE(lit(false));
    // A forced mode is what the grid takes on the next mode change.
    frame()->notify(grid, DrumSeqMessage::ForceEdit);
    frame()->notify(modeSwitch, DrumSeqMessage::MouseEditModeChanged);
    EXPECT_EQ(grid->getEditMode(), Merra::CDrumKitSequencerView::kDrawMode);
    frame()->notify(grid, DrumSeqMessage::ResetEditSelect);
    EXPECT_TRUE(lit(true));
    EXPECT_FALSE(lit(false));
}

}  // namespace
