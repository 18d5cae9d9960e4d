// The effect page in the opened editor: its tabs, what each bus editor holds, the route menu's
// offers along the buses' chains, the enable button, bus-chain presets and the page's tab kept
// as editor state; and what the slot list draws.
#include "source/editor/fx/CFXBusEditorContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_CMenuItem.h"
#include "FXPageFixtures.h"
#include "framework/ResourceStore.h"
#include "source/editor/EditorStates.h"
#include "source/engine/CoreNotifications.h"

namespace {

using fxpagetest::FXPageTest;
using Merra::CPoint;
using Merra::CRect;

using FXPage = FXPageTest;

// Flattens a route menu into strings, so that a test compares titles, tags and order in one step.
// An entry titled FX3 with tag 3 becomes "FX3 3", a separator becomes "-". The tag is the route
// value that setBusRoute takes: a bus number, or an output such as 10 or -1.
std::vector<std::string> routeEntries(CFXBusRouteControl* route)
{
    // The entries are built anew on each call, so the result follows the routes set just before it
    // and not those of an earlier call.
    route->fillEntries();
    std::vector<std::string> out;
    for (int32_t i = 0; i < route->getNbEntries(); ++i) {
        Merra::CMenuItem* item = route->getEntry(i);
        out.push_back(item->isSeparator() ? "-" : std::string(item->getTitle()) + " " + std::to_string(item->getTag()));
    }
    return out;
}

// Builds the expected menu from the buses on offer: the outputs follow behind a separator, which
// is left out when no bus is offered. {"MASTER FX 0"} gives "MASTER FX 0", "-", "MAIN OUTPUT -1"
// and then the four AUX entries.
std::vector<std::string> withFixed(std::vector<std::string> offered)
{
    if (!offered.empty())
        offered.push_back("-");
    for (const char* fixed : {"MAIN OUTPUT -1", "AUX 1 10", "AUX 2 20", "AUX 3 30", "AUX 4 40"})
        offered.push_back(fixed);
    return offered;
}

// Bus number and tab position differ: bus 0 is the master and stands sixth, behind FX1 to FX5, and
// bus 7 is the send rack at the end.
TEST_F(FXPage, ATabPerBusTheMasterBusWithoutRouteMenuAndTheSendRackWithoutBrowser)
{
    activateBuses(4);
    const std::vector<std::string> names = {"FX1", "FX2", "FX3", "FX4", "FX5", "MASTER FX", "SEND RACK"};
    EXPECT_EQ(tabNames(), names);
    // Bus 6 is left out, as none of the seven tabs belongs to it.
    for (int32_t bus : {0, 1, 2, 3, 4, 5, 7}) {
        SCOPED_TRACE(bus);
        CFXBusEditorContainer* editor = busEditor(bus);
        // An ASSERT, since the lines below go through the pointer; the trace above names the bus
        // that failed.
        ASSERT_NE(editor, nullptr);
        EXPECT_NE(editor->getListView(), nullptr);
        EXPECT_NE(editor->getEnableButton(), nullptr);
        // Presence itself is compared, so the check fails both for a missing menu on buses 1 to 7
        // and for one too many on the master.
        EXPECT_EQ(editor->getRouteControl() != nullptr, bus != 0);
        EXPECT_EQ(editor->getBrowser() != nullptr, bus != 7);
        EXPECT_EQ(fx().getListView(bus), editor->getEditorArea()) << "the bus shows its editors there";
    }
    // Buses in no use have no tab.
    std::vector<CBasicModule*> modules;
    core().getModuleKeeper()->getModules(kModuleFX, modules);
    // Index 4 of the module list is FX4: that name alone drops out of the expected tabs, and FX5
    // moves up one place.
    core().getModuleKeeper()->setModuleActive(modules[4], false);
    tabs()->updateTabBar();
    const std::vector<std::string> fewer = {"FX1", "FX2", "FX3", "FX5", "MASTER FX", "SEND RACK"};
    EXPECT_EQ(tabNames(), fewer);
}

// A route must not close a loop. With bus 1 feeding bus 2, bus 2 may not choose bus 1, while bus 1
// may still choose bus 2 or 3. No bus is offered to itself.
TEST_F(FXPage, TheRouteMenuOffersOnlyBusesWhoseChainsEndOutsideThisBus)
{
    activateBuses(3);
    fx().setBusRoute(1, 2);
    // Bus 1 is missing here because 2 to 1 to 2 would be a loop; bus 3 does not lead back and
    // stays on offer.
    EXPECT_EQ(routeEntries(busEditor(2)->getRouteControl()), withFixed({"MASTER FX 0", "FX3 3"}));
    EXPECT_EQ(routeEntries(busEditor(1)->getRouteControl()), withFixed({"MASTER FX 0", "FX2 2", "FX3 3"}));

    fx().setBusRoute(2, 3);
    // The chain is now 1 to 2 to 3. Bus 1 reaches bus 3 by way of bus 2, so a check of direct
    // routes alone would wrongly offer it; the master is the one bus left.
    EXPECT_EQ(routeEntries(busEditor(3)->getRouteControl()), withFixed({"MASTER FX 0"}));
    // A chain that ends at an auxiliary output never comes back: bus 2 (and bus 1 through it).
    fx().setBusRoute(2, 10);
    EXPECT_EQ(routeEntries(busEditor(3)->getRouteControl()), withFixed({"MASTER FX 0", "FX1 1", "FX2 2"}));

    // A choice routes the bus and shows the route's name.
    showBus(1);
    CFXBusRouteControl* route = busEditor(1)->getRouteControl();
    // The click goes through frame coordinates, which is why the tab of bus 1 is brought up first.
    click(centre(centerareatest::rectInFrame(route)));
    ASSERT_NE(route->getOpenContainer(), nullptr) << "a press opens the menu";
    // choose takes the position in the menu, not the tag, so the entry with tag 30 is searched
    // for. Behind MASTER FX, FX2, FX3, the separator, MAIN OUTPUT, AUX 1 and AUX 2 it stands at
    // index 7.
    int32_t aux = -1;
    for (int32_t i = 0; i < route->getNbEntries(); ++i)
        if (route->getEntry(i)->getTag() == 30)
            aux = i;
    // The popup is closed and the entry chosen by index, so the test does not depend on where the
    // menu draws its rows.
    route->closePopup();
    route->choose(aux, nullptr);
    EXPECT_EQ(fx().getBusRoute(1), 30);
    EXPECT_STREQ(route->getText(), "AUX 3");
    // A load elsewhere: the text follows the bus.
    fx().setBusRoute(1, -1);
    // The route was set in the manager and not through the control, so the text is read after the
    // notification has gone through the frame.
    frame()->notify(nullptr, Notify::PresetChanged);
    EXPECT_STREQ(route->getText(), "MAIN OUTPUT");
}

// The button shows the inverse of the stored flag: on means not bypassed. The first click
// therefore sets the bypass and the second clears it.
TEST_F(FXPage, TheEnableButtonBypassesTheBusAndFollowsALoad)
{
    activateBuses(1);
    showBus(1);
    Merra::Merra_ActionButton* enable = busEditor(1)->getEnableButton();
    EXPECT_TRUE(enable->isOn()) << "lit while the bus runs";
    EXPECT_STREQ(enable->getHintText(), "FX BUS ENABLE");
    click(centre(centerareatest::rectInFrame(enable)));
    EXPECT_TRUE(fx().isBusBypassed(1));
    click(centre(centerareatest::rectInFrame(enable)));
    EXPECT_FALSE(fx().isBusBypassed(1));
    // This change comes from the manager's side and no click is involved; the button has to show
    // it once the frame is notified.
    fx().setBusBypass(1, true);
    frame()->notify(nullptr, Notify::PresetChanged);
    EXPECT_FALSE(enable->isOn());
}

// Bus 1 gets two effects with slot 1 left empty between them, so the load also has to keep the gap
// and not close the effects up.
TEST_F(FXPage, ABusChainCarriesTheEffectsButLeavesRouteAndEnableOfTheBusItLoadsInto)
{
    activateBuses(3);
    fx().assignEffect(1, 0, 0);
    fx().assignEffect(1, 2, 2);
    const std::string folder = busEditor(1)->getPresetFolder();
    EXPECT_NE(folder.find("BusChain"), std::string::npos) << folder;
    const std::string path = testing::TempDir() + "chain.QFXchain";
    // A null path is refused with false; the ASSERT on the real path follows because the load
    // below needs the file.
    EXPECT_FALSE(busEditor(1)->savePresetFile(nullptr));
    ASSERT_TRUE(busEditor(1)->savePresetFile(path.c_str()));

    // Route and bypass are set on the target before the load, to values bus 1 was not given here,
    // so a chain that carried them along would overwrite them visibly.
    fx().setBusRoute(2, 30);
    fx().setBusBypass(2, true);
    busEditor(2)->loadPresetFile(path.c_str());
    EXPECT_STREQ(fx().getSlotPresetName(2, 0), "DELAY");
    EXPECT_STREQ(fx().getSlotPresetName(2, 2), "CHORUS");
    EXPECT_EQ(fx().getEffect(2, 1), nullptr);
    EXPECT_EQ(fx().getBusRoute(2), 30);
    EXPECT_TRUE(fx().isBusBypassed(2));

    // The plain form is read as well; a missing file changes nothing.
    Core::CDataStore plain(0);
    // The bus state goes into a store and straight to disk without savePresetFile, which gives the
    // second form the loader has to accept.
    fx().saveBusState(1, &plain);
    const std::string plainPath = testing::TempDir() + "plain.QFXchain";
    ASSERT_TRUE(plain.save_to_file(plainPath.c_str()));
    busEditor(3)->loadPresetFile(plainPath.c_str());
    EXPECT_STREQ(fx().getSlotPresetName(3, 2), "CHORUS");
    // Bus 3 still holds the chain from the load before, so an attempt that emptied the bus first
    // would lose CHORUS in slot 2.
    busEditor(3)->loadPresetFile((testing::TempDir() + "missing.QFXchain").c_str());
    EXPECT_STREQ(fx().getSlotPresetName(3, 2), "CHORUS");
    std::filesystem::remove(path);
    std::filesystem::remove(plainPath);

    EXPECT_STREQ(busEditor(1)->getFileType()->getDescription(), "Quorvel FX Chain Preset");
    EXPECT_STREQ(busEditor(1)->getFileType()->getExtension(0), "QFXchain");
}

TEST_F(FXPage, RestoringTheFactoryChainsWritesOursAndEachLoadsIntoABus)
{
    CFXBusEditorContainer* editor = busEditor(0);
    const std::filesystem::path folder = editor->getPresetFolder();
    // The folder starts out empty, so the exact comparison below sees just what the restore wrote.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The state is noted and compared later instead of expecting a closed archive, because earlier
    // work on this thread may have left one open.
    const bool openBefore = Ostra::ResourceStore::isArchiveOpen();
    editor->restoreFactoryPresets(editor);
    EXPECT_EQ(Ostra::ResourceStore::isArchiveOpen(), openBefore) << "the thread's archive as it was";
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path().filename().string());
    // A directory iterator gives files in no set order, so the names are sorted before they are
    // compared.
    std::sort(files.begin(), files.end());
    const std::vector<std::string> expected = {"Delay_Reverb.QFXchain", "Drive_Chorus_Comp.QFXchain"};
    ASSERT_EQ(files, expected);
    EXPECT_EQ(editor->getNumPresets(), 2) << "the browser's list read again";

    activateBuses(2);
    // The two chains go into different buses, so the effects of one cannot stand in for those of
    // the other.
    busEditor(2)->loadPresetFile((folder / "Drive_Chorus_Comp.QFXchain").string().c_str());
    EXPECT_STREQ(fx().getSlotPresetName(2, 0), "DISTORTION");
    EXPECT_STREQ(fx().getSlotPresetName(2, 1), "CHORUS");
    EXPECT_STREQ(fx().getSlotPresetName(2, 2), "COMPRESSOR");
    busEditor(1)->loadPresetFile((folder / "Delay_Reverb.QFXchain").string().c_str());
    EXPECT_STREQ(fx().getSlotPresetName(1, 0), "DELAY");
    EXPECT_STREQ(fx().getSlotPresetName(1, 1), "YV-REVERB");
}

// The stored value is the tab's position and not the bus number: with FX1 to FX5 and the master in
// front, the send rack of bus 7 is position 6.
TEST_F(FXPage, ThePageKeepsItsTabAsEditorStateAndTakesItBackAfterALoad)
{
    activateBuses(4);
    showBus(7);
    // -1 is no tab position, so a restore that finds nothing stored cannot pass the check.
    int32_t stored = -1;
    Merra::restoreEditorState(editor(), &stored, "%s", "FX_TAB_STATE");
    EXPECT_EQ(stored, 6);
    const int32_t third = 2;
    // Position 2 is written behind the page's back while position 6 is selected; after the
    // notification the page must have moved to FX3, which is bus 3.
    Merra::storeEditorState(editor(), &third, "%s", "FX_TAB_STATE");
    frame()->notify(nullptr, Notify::PresetChanged);
    ASSERT_EQ(tabs()->getSelected(), 2);
    EXPECT_STREQ(tabs()->getOrder()[2]->name, "FX3");
    EXPECT_TRUE(busEditor(3)->isVisibleInHierarchy());
}

// ---- What the slot list draws ------------------------------------------------------------------

int fxPageLuma(const testsupport::RgbaImage& image, const CPoint& p)
{
    // The coordinates are cut to whole pixels, so the point has to lie inside the image.
    const uint8_t* px = image.at(int(p.x), int(p.y));
    // Red, green and blue weigh 3, 6 and 1 tenths: white gives 255, pure red 765 / 10 = 76.
    return (px[0] * 3 + px[1] * 6 + px[2]) / 10;
}

// The checks compare single pixels with wide margins instead of whole pictures, so small changes
// in the drawing do not break them.
TEST_F(FXPage, TheListDrawsTheCurrentRowTheOnStripTheDropStripAndTheGhost)
{
    activateBuses(1);
    fx().assignEffect(1, 0, 0);
    fx().assignEffect(1, 1, 1);
    fx().assignEffect(1, 2, 2);
    fx().assignEffect(7, 1, 5);
    fx().setSoloMask(1 << 1);
    showBus(7);
    centerareatest::writeFramePngIfAsked(frame(), "fx-page-send-rack", 1.0);
    // The solo mask was set for the send rack's picture and is cleared before the pixel checks on
    // bus 1.
    fx().setSoloMask(0);
    showBus(1);
    // Slot 1 becomes the current one; row 1 must then show the accent and row 2 must not.
    fx().selectEditorSlot(1, 1);
    centerareatest::writeFramePngIfAsked(frame(), "fx-page", 1.0);
    centerareatest::writeFramePngIfAsked(frame(), "fx-page-half", 0.5);
    Merra::CFXListView* view = list(1);
    // Rows are given in the list's coordinates and the pictures cover the whole frame, so each
    // sampled point passes through this conversion.
    const auto frameAt = [&](double x, double y) { return inWindow(view, CPoint(x, y)); };
    const CRect row1 = view->getRow(1).row;
    const CRect row2 = view->getRow(2).row;
    {
        const testsupport::RgbaImage image = centerareatest::drawFrameOnCanvas(frame(), 1.0);
        // The selected picture's accent frame on the current row only.
        const uint8_t* selected = image.at(int(frameAt(row1.left + 20, row1.top).x),
                                           int(frameAt(row1.left + 20, row1.top).y));
        const uint8_t* plain = image.at(int(frameAt(row2.left + 20, row2.top).x),
                                        int(frameAt(row2.left + 20, row2.top).y));
        // Red minus blue measures warmth: it is near 0 for a grey pixel, whatever its brightness,
        // and large for the accent.
        EXPECT_GT(int(selected[0]) - int(selected[2]), 60) << "warm accent on the current row";
        EXPECT_LT(int(plain[0]) - int(plain[2]), 20);
    }
    // The on strip's lit frame against the bypassed one.
    const CPoint onOff = centre(view->getRow(0).onOff);
    // The same point is measured before and after the bypass, so the lamp's state is what differs
    // between the two values.
    const int lit = fxPageLuma(centerareatest::drawFrameOnCanvas(frame(), 1.0), frameAt(onOff.x, onOff.y));
    fx().setSlotBypass(1, 0, true);
    const int dark = fxPageLuma(centerareatest::drawFrameOnCanvas(frame(), 1.0), frameAt(onOff.x, onOff.y));
    EXPECT_GT(lit, dark + 20);
    fx().setSlotBypass(1, 0, false);

    // A reorder drag resting after row 1: the white strip under band 1 (seen left of the ghost,
    // which covers the row rectangles), the ghost at the pointer.
    const CRect name1 = view->getRow(1).name;
    CPoint press = centre(view->getRow(0).name);
    view->onMouseDown(press, Merra::kLButton);
    // Two units above the lower edge of row 1's name lies in the row's lower part, which asks for
    // a drop after row 1 and not before it.
    CPoint at((name1.left + name1.right) / 2, name1.bottom - 2);
    view->onMouseMoved(at, Merra::kLButton);
    ASSERT_TRUE(view->isReordering());
    const testsupport::RgbaImage dragging = centerareatest::drawFrameOnCanvas(frame(), 1.0);
    // Bands count from 0, so the lower edge of band 1 lies two row heights below the top of the
    // view.
    const double bandBottom = view->getViewSize().top + 2 * view->getRowHeight();
    EXPECT_GT(fxPageLuma(dragging, frameAt(view->getViewSize().left + 1, bandBottom + 0.5)), 190) << "drop strip";
    // The ghost: row 0's rectangle with its top at the pointer, filled dark with the name on it.
    const CPoint ghostInside = frameAt(view->getRow(0).row.left + 6, at.y + 30);
    // This picture is drawn after the release, when the drag is over and the ghost gone. It has to
    // follow the dragging picture, since the release ends the state that one shows.
    const testsupport::RgbaImage before = [&] {
        CPoint up = at;
        view->onMouseUp(up, Merra::kLButton);
        return centerareatest::drawFrameOnCanvas(frame(), 1.0);
    }();
    EXPECT_NE(fxPageLuma(dragging, ghostInside), fxPageLuma(before, ghostInside)) << "the ghost under the pointer";
}

}  // namespace
