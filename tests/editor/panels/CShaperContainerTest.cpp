// The shaper panel through the fake window system: the curve menu and the split switch record
// their undo steps and follow the module after an undo and a preset load.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_MenuView.h"
#include "ShaperPanelFixtures.h"
#include "source/editor/CUndoHandler.h"
#include "source/editor/widgets/CPopupCurveControl.h"
#include "source/editor/widgets/CSimpleButton.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/shaper/CShaperModule.h"
#include "source/engine/shaper/ShaperCurveTable.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CUndoManager.h"
#include "lib/Merra_CSkinFile.h"

namespace shapercontainertest {

using shaperpaneltest::ShaperPanelInEditor;
using Merra::CRect;

// Works through real clicks where it can, so a test covers the path from the mouse through the
// menu or switch to the shaper module and the undo list. The helpers read back what the user would
// see.
class ShaperPanel : public ShaperPanelInEditor {
protected:
    // Opens the page's curve menu with a click and clicks the entry of the row.
    void chooseCurve(CShaperContainer* shaperPage, int32_t row)
    {
        // The function returns nothing because the ASSERT macros need that. A failed one leaves
        // only this helper, and the calling test goes on to its own checks.
        Merra::CCustomOptionMenu* menu = shaperPage->getCurveMenu();
        click(centreOf(menu));
        ASSERT_NE(menu->getOpenContainer(), nullptr) << "the click opens the menu";
        tick.advance(1000);  // past the opening click's release guard
        auto* list = static_cast<Merra::MenuView*>(menu->getOpenContainer()->getView(0));
        ASSERT_NE(list, nullptr);
        Merra::CRect entry;
        // The open list can have several columns, so the row is found by the item's index and not
        // by its place in a column. The rectangle stays empty if the row is not listed, which the
        // assert below catches.
        for (const auto& column : list->getColumns())
            for (const auto* item : column.items)
                if (item->index == row)
                    entry = item->rect;
        ASSERT_FALSE(entry.isEmpty()) << "row " << row << " is listed";
        click(Merra::CPoint(std::floor((entry.left + entry.right) / 2), std::floor((entry.top + entry.bottom) / 2)));
        // A click that hits an entry also closes the list, so an open container here would mean
        // that the click missed.
        EXPECT_EQ(menu->getOpenContainer(), nullptr);
    }
    CUndoManager& undo() { return *core().getUndoManager(); }
    std::string lastStepName()
    {
        // Stays null when the current index has no step, and the helper then returns an empty
        // name.
        const char* name = nullptr;
        undo().getStepName(undo().getCurrentIndex(), &name);
        return name ? name : "";
    }
    std::string menuText(CShaperContainer* shaperPage)
    {
        // The menu may have no current entry, and that reads as an empty text.
        Merra::CMenuItem* item = shaperPage->getCurveMenu()->getCurrent();
        return item ? item->getTitle() : "";
    }
};

TEST_F(ShaperPanel, OnePagePerShaperWithTheTablesCurvesAndTheTabState)
{
    ASSERT_EQ(tabs->getTabCount(), 4);
    EXPECT_STREQ(tabs->getStateName(), "SHAPER_TAB_STATE");
    for (int32_t i = 0; i < 4; ++i) {
        CShaperContainer* shaperPage = page(i);
        ASSERT_NE(shaperPage, nullptr);
        EXPECT_EQ(shaperPage->getShaperIndex(), i);
        EXPECT_EQ(shaperPage->getCurveMenu()->getTag(), CShaperContainer::kCurveMenuTag);
        EXPECT_EQ(shaperPage->getSplitSwitch()->getTag(), CShaperContainer::kSplitTag);
        EXPECT_STREQ(shaperPage->getVelocityCurveControl()->getTitle(), "VELOCITY CURVE");
    }
    EXPECT_EQ(CShaperContainer::kCurveMenuTag, int32_t(0x4D4F444C));
    int32_t rows = 0;
    const ShaperCurveRow* table = getShaperCurveTable(&rows);
    Merra::CCustomOptionMenu* menu = page(0)->getCurveMenu();
    ASSERT_EQ(menu->getNbEntries(), rows);
    // Each entry's tag equals its table row, so the row passed to chooseCurve can be compared
    // directly with the module's curve number.
    for (int32_t r = 0; r < rows; ++r) {
        EXPECT_STREQ(menu->getEntry(r)->getTitle(), table[r].name);
        EXPECT_EQ(menu->getEntry(r)->getTag(), r);
    }
}

TEST_F(ShaperPanel, AnotherCurveRecordsOneStepAndTheMenuShowsTheOldCurveAfterUndo)
{
    CShaperContainer* shaperPage = page(0);
    CShaperModule* shaper = core().getShaperModule(0);
    // The first choice only sets a known start, and its step is cleared below. The curve appears
    // in three forms: number 2 in the module, IDHEAVY3 in the preset and HEAVY in the menu.
    chooseCurve(shaperPage, 2);
    ASSERT_EQ(shaper->getCurveNumber(), 2);
    EXPECT_STREQ(core().getPresetHolder()->shaperModelNames[0], "IDHEAVY3");
    undo().clear();

    chooseCurve(shaperPage, 2);
    EXPECT_EQ(undo().getStepCount(), 0) << "the selected curve again records nothing";

    chooseCurve(shaperPage, 4);
    EXPECT_EQ(shaper->getCurveNumber(), 4);
    EXPECT_EQ(menuText(shaperPage), "FOLD");
    ASSERT_EQ(undo().getStepCount(), 1);
    EXPECT_EQ(lastStepName(), "Shaper Model changed");

    // Undoing to step 0 takes back the only step, and applyStep(0) then carries the same step out
    // again. Both must reach the menu without a call from the test.
    undo().undoToStep(0);
    EXPECT_EQ(shaper->getCurveNumber(), 2);
    EXPECT_EQ(menuText(shaperPage), "HEAVY") << "the undo's message refreshes the menu";
    undo().applyStep(0);
    EXPECT_EQ(menuText(shaperPage), "FOLD");
}

TEST_F(ShaperPanel, EverySplitClickRecordsAStepAndUndoPutsTheSwitchBack)
{
    // A second shaper switched on gets the second listed tab.
    CModuleKeeper* keeper = core().getModuleKeeper();
    // The condition does the work: each round switches on one more shaper, and the loop ends at
    // two active ones or when no inactive one is left to switch on.
    while (keeper->countActiveModules(kModuleShaper) < 2 && keeper->activateFirstInactive(kModuleShaper)) {
    }
    ASSERT_TRUE(core().getShaperModule(1)->isActive());
    tabs->selectTab(1);
    ASSERT_TRUE(page(1)->isVisibleInHierarchy());
    CShaperContainer* shaperPage = page(1);
    CShaperModule* shaper = core().getShaperModule(1);
    const int32_t before = shaper->getSplitState();
    // Cleared after the activation and the tab change, so the count below covers just the two
    // clicks.
    undo().clear();
    click(centreOf(shaperPage->getSplitSwitch()));
    EXPECT_NE(shaper->getSplitState(), before);
    click(centreOf(shaperPage->getSplitSwitch()));
    EXPECT_EQ(shaper->getSplitState(), before);
    ASSERT_EQ(undo().getStepCount(), 2) << "a toggle back is a step of its own";
    EXPECT_EQ(lastStepName(), "Shaper split changed");

    // Two steps are recorded, so going back to step 1 undoes only the second click. The split is
    // then as it was after the first click, the opposite of before.
    undo().undoToStep(1);
    EXPECT_NE(shaper->getSplitState(), before);
    // The split state is a number while the switch shows only on or off, so any state above 0 must
    // read as 1.0.
    EXPECT_EQ(shaperPage->getSplitSwitch()->getValue(), shaper->getSplitState() > 0 ? 1.0f : 0.0f);
}

TEST_F(ShaperPanel, AStoredCurveNameOutsideTheTableShowsSoft)
{
    // The name is written straight into the preset and the notification is sent by hand, so the
    // menu has to read the preset again. The listed name that follows shows that falling back to
    // SOFT does not stick.
    std::strcpy(core().getPresetHolder()->shaperModelNames[3], "IDNOSUCHCURVE");
    frame()->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(menuText(page(3)), "SOFT");
    std::strcpy(core().getPresetHolder()->shaperModelNames[3], "IDTABLE9");
    frame()->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(menuText(page(3)), "ZERO-X2");
}

TEST_F(ShaperPanel, TheVelocityCurveEditsTheShapersDriveCurve)
{
    Merra::CPopupCurveControl* curve = page(2)->getVelocityCurveControl();
    // The value is set on the module and read from the control, so the control must be bound to
    // the module's own cell and not hold a copy.
    core().getShaperModule(2)->setDriveCurve(0.25f);
    EXPECT_FLOAT_EQ(curve->getBend(), 0.25f) << "bound to the module's cell on refresh";
    EXPECT_TRUE(core().getUndoHandler()->isCurveCell(core().getShaperModule(2)->getDriveCurveCell()))
        << "its undo steps may write the cell";
}

}  // namespace shapercontainertest

namespace shapercontainertest {

// Drawn on a CPU canvas: written at zoom 1 and 0.5 for a look by eye; the knobs' value arcs
// take the waveshapers' violet.
TEST_F(ShaperPanel, ThePageDrawsItsKnobsInTheShaperAccent)
{
    shaperParameter(CShaperModule::kLevel)->setNormalized(0.8, 1);
    const CRect area = tabs->getViewSize();
    // The canvas has the size of the whole window, so the tab area's coordinates are also its
    // pixel positions.
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 1743, 1118);
    canvas->context()->setClipRect(CRect(0, 0, 1743, 1118));
    canvas->paint(Merra::CColor(0, 0, 0, 255));
    tabs->setDirty(true);
    tabs->drawRect(canvas->context(), area);
    canvas->finish();
    writeRegionPng(*canvas, area, "shaper-panel");
    writeHalfZoomRegionPng(tabs, area, "shaper-panel");

    CRect knob = Merra::getSkinFile()->getRect("shaper.dial.drive.pos");
    // The skin gives the knob's place within a page. The tab view's left edge and the top of its
    // page area are added to reach window coordinates.
    knob.offset(Merra::CPoint(area.left, area.top + tabs->getPageRect().top));
    int violet = 0;
    // The search goes four pixels beyond the knob on every side, so an arc drawn around its edge
    // is counted too.
    for (int y = int(knob.top) - 4; y < int(knob.bottom) + 4; ++y)
        for (int x = int(knob.left) - 4; x < int(knob.right) + 4; ++x) {
            const Merra::CColor c = canvas->at(x, y);
            // Adds 1 for each pixel with red and blue above 150 and green below it. White and grey
            // fail the test because their three channels are equal.
            violet += c.red > 150 && c.blue > 150 && c.green < 150;
        }
    EXPECT_GT(violet, 30) << "the drive's value arc";
}

}  // namespace shapercontainertest
