// The granular sample overlay in the open editor: the grid menu per oscillator, the loop button
// enabling it, each oscillator's own settings, zoom and scroll, the display switch hiding the
// overlay and its controller, and the sample menu's conversion into the content library.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CSimpleButtonBar.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "GranularFixtures.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/granular/CGranularSampleOverlay.h"
#include "source/editor/granular/CGranularSampleZoomView.h"
#include "source/editor/widgets/CQuorvelModTargetButton.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/files/CMultiSample.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/ContentLocation.h"

namespace granularoverlaytest {

using granulartest::GranularOverlayTest;
using Merra::CPoint;
using Merra::CRect;

// Adds mouse input in frame coordinates for the controller row and the display switch. Both lie in
// the frame beside the overlay, so their points are computed from the frame and sent as they are.
class GranularSampleOverlayTest : public GranularOverlayTest {
protected:
    // The centre of a view of the controller row, in frame coordinates.
    CPoint centreInFrame(const Merra::CView* v) const
    {
        CRect r = v->getViewSize();
        Merra::convertRectToAncestor(nullptr, v, r);
        return CPoint((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
    }
    void clickInFrame(const CPoint& p)
    {
        // A press carries no button mask and a release carries the mask of button 1, because X
        // reports the state just before the event.
        send(gui::RawInput::kButtonPress, p, 0, 1);
        send(gui::RawInput::kButtonRelease, p, gui::kXButton1Mask, 1);
    }
    // Returns an entry's index, which is what choose() takes, while the tag is the grid size
    // itself: tag 16 sits at index 2. Without a match the result is -1, so pass only tags that the
    // menu holds.
    int32_t gridEntryWithTag(int32_t tag) const
    {
        Merra::CCustomOptionMenu* menu = overlay->getGridMenu();
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            if (menu->getEntry(i)->getTag() == tag)
                return i;
        return -1;
    }
};

TEST_F(GranularSampleOverlayTest, TheGridMenuStoresTheShownOscillatorsGridOnly)
{
    Merra::CCustomOptionMenu* menu = overlay->getGridMenu();
    ASSERT_EQ(menu->getNbEntries(), 4);
    // The open list shows the first line of each entry.
    const char* const texts[] = {"4", "8", "16", "32"};
    const int32_t tags[] = {4, 8, 16, 32};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(menu->getEntry(i)->getTitleText(), texts[i]);
        EXPECT_EQ(menu->getEntry(i)->getTag(), tags[i]);
    }
    CQuorvelPreset* preset = core().getPresetHolder();
    // Written straight into the preset while another oscillator is shown. The later switch to
    // oscillator 2 must therefore read its 8 from the preset, and cannot take it from an earlier
    // choice in the menu.
    preset->granularGridSize[2] = 8;
    // Read instead of assumed, so the check holds whatever grid the preset starts with.
    const uint8_t first = preset->granularGridSize[0];
    overlay->setOscillator(1);
    menu->choose(gridEntryWithTag(16), nullptr);
    EXPECT_EQ(preset->granularGridSize[1], 16);
    EXPECT_EQ(preset->granularGridSize[0], first) << "the other oscillators keep theirs";
    EXPECT_EQ(preset->granularGridSize[2], 8);
    overlay->setOscillator(2);
    ASSERT_NE(menu->getCurrent(), nullptr);
    EXPECT_EQ(menu->getCurrent()->getTag(), 8) << "oscillator 2 shows its own grid";
    // Going back proves that the 16 was stored for oscillator 1: the menu has shown 8 in between.
    overlay->setOscillator(1);
    EXPECT_EQ(menu->getCurrent()->getTag(), 16);
}

TEST_F(GranularSampleOverlayTest, TheLoopButtonEnablesTheGridMenuAtFullAlpha)
{
    showSample(0, 44100);
    COscillator* osc = core().getOscillator(0);
    // Loop off comes before the overlay is pointed at the oscillator, so the clicks below start
    // from a known state and the first one has to turn the loop on.
    osc->setGranularLoop(0);
    overlay->setOscillator(0);
    Merra::CCustomOptionMenu* menu = overlay->getGridMenu();
    // The full colour comes from the skin, so the test follows a changed skin. Half alpha is a
    // whole-number division: 255 gives 127.
    const Merra::CColor skinColour =
        Merra::getSkinFile()->getTextBox("editor.granular.sample_overlay.textbox.grid_type").font.color;
    EXPECT_FALSE(menu->getEnabled());
    EXPECT_EQ(menu->getFontColor().alpha, skinColour.alpha / 2) << "a disabled grid is drawn at half alpha";
    clickInFrame(centreInFrame(overlay->getLoopButton()));
    EXPECT_EQ(osc->granularLoop, 1) << "the button turns the oscillator's loop on";
    EXPECT_TRUE(menu->getEnabled());
    EXPECT_EQ(menu->getFontColor().alpha, skinColour.alpha);
    clickInFrame(centreInFrame(overlay->getLoopButton()));
    EXPECT_EQ(osc->granularLoop, 0);
    EXPECT_FALSE(menu->getEnabled());
    // The cloud button on means the grains are not cut.
    clickInFrame(centreInFrame(overlay->getCloudButton()));
    // The cut flag is the inverse of the button. Comparing it with the button's value after the
    // click works from either starting state: value 1 expects cut 0, value 0 expects cut 1.
    EXPECT_EQ(osc->granularCut, overlay->getCloudButton()->getValue() > 0.5f ? 0 : 1);
}

TEST_F(GranularSampleOverlayTest, SwitchingOscillatorsShowsEachOnesSettingsZoomAndScroll)
{
    // Two lengths tell the samples apart: 44100 frames last 1000 ms and 22050 last 500 ms. Loop
    // and cut are set to opposite values as well, so a control that kept the previous oscillator's
    // state would show up.
    showSample(1, 44100);
    showSample(2, 22050);
    core().getOscillator(2)->setGranularLoop(1);
    core().getOscillator(2)->setGranularCut(1);
    core().getOscillator(1)->setGranularLoop(0);
    core().getOscillator(1)->setGranularCut(0);
    overlay->setOscillator(1);
    const CPoint middle((view->getInnerRect().left + view->getInnerRect().right) / 2.0,
                        (view->getInnerRect().top + view->getInnerRect().bottom) / 2.0);
    for (int i = 0; i < 4; ++i)
        wheel(middle.x, middle.y, true);
    wheel(middle.x, middle.y, true, gui::kXShiftMask);
    // Kept as exact floats, since the return to oscillator 1 must restore the same values and not
    // merely close ones. The zoom has to be below 1 here, or finding 1 on oscillator 2 would prove
    // nothing.
    const float zoom1 = view->getZoom(), scroll1 = view->getScroll();
    ASSERT_LT(zoom1, 1.0f);

    overlay->setOscillator(2);
    EXPECT_EQ(view->getOscillatorIndex(), 2);
    EXPECT_NEAR(view->getSampleLengthMs(), 500.0f, 0.01f) << "oscillator 2's sample";
    EXPECT_EQ(view->getZoom(), 1.0f) << "oscillator 2 was never zoomed";
    EXPECT_EQ(overlay->getLoopButton()->getValue(), 1.0f);
    EXPECT_EQ(overlay->getCloudButton()->getValue(), 0.0f) << "cut on: cloud off";
    // Comparing pointers shows that the controls are bound to the parameter objects of the new
    // oscillator, which equal parameter values would not show.
    EXPECT_EQ(overlay->getTransientButton()->getParameter(), granulartest::oscParameter(core(), 2, 160));
    EXPECT_EQ(view->startParameter, granulartest::oscParameter(core(), 2, granulartest::kRangeStartParameter));

    overlay->setOscillator(1);
    EXPECT_NEAR(view->getSampleLengthMs(), 1000.0f, 0.01f);
    EXPECT_EQ(view->getZoom(), zoom1);
    EXPECT_EQ(view->getScroll(), scroll1);
    EXPECT_EQ(overlay->getLoopButton()->getValue(), 0.0f);
    EXPECT_EQ(overlay->getCloudButton()->getValue(), 1.0f);
}

TEST_F(GranularSampleOverlayTest, TheDisplaySwitchHidesAndShowsTheOverlayWithItsController)
{
    Merra::CSimpleButtonBar* toggle = overlay->getDisplaySwitch();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->getParentView(), frame());
    // The controller is no child of the overlay, so hiding the overlay does not hide it by itself.
    // That is why both are checked after each click.
    EXPECT_EQ(overlay->getController()->getParentView(), frame()) << "the controller lies in the frame";
    EXPECT_EQ(world->editor()->pages.granularOverlaySwitch, toggle) << "the editor listens to it";
    toggle->setVisible(true);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(overlay->getController()->isVisible());
    const CRect r = toggle->getViewSize();
    // The left end of the switch hides and the right end shows; the points lie 2 px inside the
    // edges. The rectangle needs no conversion, because the switch's parent is the frame.
    clickInFrame(CPoint(r.left + 2, (r.top + r.bottom) / 2.0));
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(overlay->getController()->isVisible());
    EXPECT_TRUE(toggle->isVisible()) << "the switch stays to bring it back";
    clickInFrame(CPoint(r.right - 2, (r.top + r.bottom) / 2.0));
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(overlay->getController()->isVisible());
}

// A content location with one folder expansion, made before the editor opens.
class GranularConversionTest : public GranularSampleOverlayTest {
protected:
    // As a member of the fixture it is constructed before googletest calls SetUp and destroyed
    // after TearDown.
    testsupport::ContentLocation location;
};

TEST_F(GranularConversionTest, TheSampleMenuConvertsTheUserSampleIntoTheChosenLibraryFolder)
{
    // The file under granular/Grains gives the expansion the subfolder that the menu offers later.
    // The scan has to follow, since the folder is written only here.
    location.folderExpansion("Mine.qvxp", "Name=Mine\r\nUID=4242\r\n", {{"granular/Grains/g", "x"}});
    location.scan();
    const CPoint middle((view->getInnerRect().left + view->getInnerRect().right) / 2.0,
                        (view->getInnerRect().top + view->getInnerRect().bottom) / 2.0);

    // Without a user sample file there is nothing to convert.
    press(middle.x, middle.y, 0, 3);
    // The same pointer is used after the second press, so the test relies on the view keeping one
    // menu object and filling it anew each time.
    Merra::CCustomOptionMenu* menu = view->getContextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getNbEntries(), 1);
    EXPECT_STREQ(menu->getEntry(0)->getTitleText(), "Import to Library");
    EXPECT_FALSE(menu->getEntry(0)->isEnabled());
    menu->closePopup();
    release(middle.x, middle.y, gui::kXButton3Mask, 3);

    showSample(0, 22050);
    press(middle.x, middle.y, 0, 3);
    ASSERT_GE(menu->getNbEntries(), 1);
    EXPECT_STREQ(menu->getEntry(0)->getTitleText(), "Convert granular file");
    // The target is chosen through two nested menus: first the expansion, then the folder within
    // it. Entry 1 is "Grains", and the two entries match the two library folders the view lists.
    Merra::COptionMenu* byExpansion = menu->getSubMenu(0);
    ASSERT_NE(byExpansion, nullptr);
    auto* mine = dynamic_cast<Merra::CCustomOptionMenu*>(byExpansion->getSubMenu(0));
    ASSERT_NE(mine, nullptr);
    ASSERT_EQ(mine->getNbEntries(), 2);
    EXPECT_STREQ(mine->getEntry(1)->getTitleText(), "Grains");
    ASSERT_EQ(view->getLibraryFolders().size(), 2u);
    mine->choose(1, nullptr);
    menu->closePopup();
    release(middle.x, middle.y, gui::kXButton3Mask, 3);

    const std::filesystem::path written = location.expansions() / "Mine.qvxp" / "granular" / "Grains" / "osc0.grnlr";
    EXPECT_TRUE(std::filesystem::is_regular_file(written));
    // After the conversion the view, the oscillator's slot and the preset must agree: the first
    // two name the new file, and the preset no longer counts the sample as a custom one.
    EXPECT_EQ(std::filesystem::path(view->getSamplePath()).filename(), "osc0.grnlr");
    CMultiSample* sample = core().getOscillator(0)->stackSlots[0];
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(std::filesystem::path(sample->path).filename(), "osc0.grnlr") << "the new file is the oscillator's sample";
    EXPECT_FALSE(core().getPresetHolder()->hasCustomSample(0, 0)) << "now a file of the library";
}

}  // namespace granularoverlaytest
