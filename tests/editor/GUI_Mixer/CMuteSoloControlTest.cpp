// Mute and solo buttons: the conjunction shown for a whole kind, "unmute all", the clicks that
// do nothing, and a preset load bringing the buttons in step with the core.
#include <gtest/gtest.h>

#include "Controls/Merra_CustomOptionMenu.h"
#include "MixerFixtures.h"
#include "source/editor/GUI_Mixer/CMuteSoloControl.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "support/DisplayCanvas.h"

namespace mutesolotest {

using Merra::CMuteSoloControl;
using Merra::CPoint;
using Merra::CRect;

// Each test builds controls on one mixer window and drives them two ways: synthetic mouse input
// through the window, or flags written straight into the core. A click writes the core and the
// other controls follow by message, but a direct write shows on a button only after the frame is
// notified. Tests therefore compare the core's flags, read by muted() and soloed(), with what a
// control displays. Kind 3 stands for the eight oscillators, kind 4 for the twelve drum slots, and
// index -1 for a whole kind.
class MuteSoloInWindow : public testing::Test {
protected:
    CMuteSoloControl* add(int32_t kind, int32_t index, double top)
    {
        // Mute spans x 10 to 28 and solo 34 to 52, so the 6 pixel gap keeps a click on one from
        // reaching the other.
        const CRect buttons[2] = {CRect(10, top, 28, top + 16), CRect(34, top, 52, top + 16)};
        auto* control = new CMuteSoloControl(CRect(10, top, 52, top + 16), world.frame(), &world.core(), kind, index,
                                             buttons);
        world.frame()->addView(control);
        return control;
    }
    void click(const CRect& r, uint32_t modifiers = 0)
    {
        // Five pixels inside the corner: with top 10, mute is hit at (15, 15) and solo at (39,
        // 15).
        const int x = int(r.left) + 5;
        const int y = int(r.top) + 5;
        world.press(x, y, 1, modifiers);
        // X reports the state from just before an event, so a release still carries the button's
        // own mask.
        world.release(x, y, 1, gui::kXButton1Mask | modifiers);
    }
    bool muted(int32_t kind, int32_t index)
    {
        // Starting from 0 makes a flag read as off if the core leaves it unwritten.
        int32_t mute = 0, solo = 0;
        world.core().getSoloMute(kind, index, &mute, &solo);
        return mute != 0;
    }
    bool soloed(int32_t kind, int32_t index)
    {
        int32_t mute = 0, solo = 0;
        world.core().getSoloMute(kind, index, &mute, &solo);
        return solo != 0;
    }

    // Google Test constructs the fixture anew for each test, so no flags carry over.
    mixertest::MixerWindow world;
};

TEST_F(MuteSoloInWindow, AllOscillatorsShowMutedOnlyWhenEveryOneIs)
{
    CMuteSoloControl* all = add(3, -1, 10);
    CMuteSoloControl* third = add(3, 2, 40);
    // Mutes 0 to 6, which includes the third control's index 2 but leaves 7 unmuted.
    for (int32_t i = 0; i < 7; ++i)
        world.core().setSoloMute(3, i, 1, -1);
    world.frame()->notify(nullptr, Notify::SoloMuteChanged);
    EXPECT_FALSE(all->isMuteOn()) << "seven of eight";
    EXPECT_TRUE(third->isMuteOn());

    // The button shows off at seven of eight, so this click mutes the last one too instead of
    // unmuting the seven.
    click(all->getMuteRect());
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_TRUE(muted(3, i)) << i;
    EXPECT_TRUE(all->isMuteOn());
    click(all->getMuteRect());
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_FALSE(muted(3, i)) << i;
    EXPECT_FALSE(third->isMuteOn()) << "the message reached the other control";

    // One solo of eight leaves the whole-kind solo button off, by the same rule as mute.
    click(third->getSoloRect());
    EXPECT_TRUE(soloed(3, 2));
    EXPECT_TRUE(third->isSoloOn());
    EXPECT_FALSE(all->isSoloOn());
}

TEST_F(MuteSoloInWindow, ShiftAndDoubleClicksChangeNothing)
{
    CMuteSoloControl* slot = add(4, 5, 10);
    click(slot->getMuteRect(), gui::kXShiftMask);
    EXPECT_FALSE(muted(4, 5)) << "shift-click";
    click(slot->getMuteRect());
    EXPECT_TRUE(muted(4, 5));
    const CRect& r = slot->getSoloRect();
    // If the second press toggled as well, solo would be back off and both checks below would
    // fail.
    world.doubleClick(int(r.left) + 5, int(r.top) + 5);
    EXPECT_TRUE(soloed(4, 5)) << "the first press of a double click";
    EXPECT_TRUE(slot->isSoloOn()) << "the second press changed nothing";
}

TEST_F(MuteSoloInWindow, UnmuteAllClearsBothKindsAndEveryControlFollows)
{
    CMuteSoloControl* osc = add(3, 0, 10);
    CMuteSoloControl* drum = add(4, 11, 40);
    world.core().setSoloMute(4, 11, 1, -1);
    // Slot 3 has no control here, so only the core can show that its solo was cleared.
    world.core().setSoloMute(4, 3, -1, 1);
    world.core().setSoloMute(3, 0, 1, -1);
    world.frame()->notify(nullptr, Notify::SoloMuteChanged);
    EXPECT_TRUE(drum->isMuteOn());

    // A right click offers the menu in the frame.
    world.press(int(osc->getMuteRect().left) + 5, int(osc->getMuteRect().top) + 5, 3);
    Merra::CCustomOptionMenu* menu = osc->getMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(world.frame()->getModalView(), nullptr) << "the pop-up is open";
    // The pop-up is closed first because the entry is then chosen by a direct call, not by a
    // click.
    menu->closePopup();
    world.release(int(osc->getMuteRect().left) + 5, int(osc->getMuteRect().top) + 5, 3, gui::kXButton3Mask);
    ASSERT_EQ(menu->getNbEntries(), 1);
    EXPECT_STREQ(menu->getEntry(0)->getTitle(), "unmute all");
    menu->choose(0, osc);

    // Solo flags are checked along with mutes: the entry clears both, despite its title.
    for (int32_t i = 0; i < 12; ++i) {
        EXPECT_FALSE(muted(4, i)) << i;
        EXPECT_FALSE(soloed(4, i)) << i;
    }
    EXPECT_FALSE(muted(3, 0));
    EXPECT_FALSE(drum->isMuteOn());
    EXPECT_FALSE(osc->isMuteOn());
}

TEST_F(MuteSoloInWindow, APresetLoadUpdatesTheButtons)
{
    CMuteSoloControl* slot = add(3, 4, 10);
    world.core().setSoloMute(3, 4, 1, -1);
    EXPECT_FALSE(slot->isMuteOn()) << "no message yet";
    world.frame()->notify(nullptr, Notify::PresetChanged);
    EXPECT_TRUE(slot->isMuteOn());
    world.core().setSoloMute(3, 4, -1, 1);
    world.frame()->notify(nullptr, Notify::PresetChanged);
    EXPECT_TRUE(slot->isSoloOn());
}

TEST_F(MuteSoloInWindow, WithoutButtonRectanglesBothSitAtTheTopEdge)
{
    // From left 100, two 24 pixel buttons with a 6 pixel gap give 100 to 124 and 130 to 154. Their
    // height is 26 (20 to 46), not the view's 40.
    CMuteSoloControl control(CRect(100, 20, 160, 60), nullptr, &world.core(), 3, 0);
    EXPECT_EQ(control.getMuteRect().left, 100);
    EXPECT_EQ(control.getMuteRect().right, 124);
    EXPECT_EQ(control.getSoloRect().left, 130);
    EXPECT_EQ(control.getSoloRect().right, 154);
    EXPECT_EQ(control.getSoloRect().bottom, 46);

    // An unknown kind reads both flags off and changes nothing.
    CMuteSoloControl odd(CRect(0, 0, 60, 30), nullptr, &world.core(), 7, 0);
    // Lies in the default mute rectangle, which starts at this view's origin.
    CPoint onMute(5, 5);
    // The press still counts as handled, although the kind matches nothing.
    EXPECT_EQ(odd.onMouseDown(onMute, Merra::kLButton), Merra::kMouseEventHandled);
    EXPECT_FALSE(odd.isMuteOn());
    // Guards against an unknown kind being taken for the oscillators.
    EXPECT_FALSE(muted(3, 0));
}

// The on state shows the lower half of the skin's button picture: a different face.
TEST_F(MuteSoloInWindow, TheLitButtonDrawsItsOtherFace)
{
    CMuteSoloControl* slot = add(3, 1, 10);
    auto face = [&]() {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 60, 30);
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        slot->draw(canvas->context());
        canvas->finish();
        // Two pixels inside the mute button's top left corner at (10, 10).
        return canvas->at(12, 12);
    };
    const Merra::CColor off = face();
    world.core().setSoloMute(3, 1, 1, -1);
    world.frame()->notify(nullptr, Notify::SoloMuteChanged);
    const Merra::CColor on = face();
    // Sums the three channel differences, so a shift of 20 in each (60 in total) would not be
    // enough.
    EXPECT_GT(std::abs(on.red - off.red) + std::abs(on.green - off.green) + std::abs(on.blue - off.blue), 60);
}

}  // namespace mutesolotest
