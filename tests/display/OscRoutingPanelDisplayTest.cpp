// The oscillator routing panel in an editor frame on a real display: an XTest click on the plus
// and one on "Gain" add a gain stage to a table with a free gain position, and the new row shows
// in a screenshot of the panel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Controls/Merra_CustomOptionMenu.h"
#include "Controls/Merra_MenuView.h"
#include "DisplayTestSupport.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/routing/CGenericModuleRouteView.h"
#include "source/editor/routing/CGenericRouteModuleData.h"
#include "source/editor/routing/CRouteHeader.h"
#include "source/editor/routing/CreateOscRoutingView.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/routing/RouteTable.h"
#include "support/EditorFixtures.h"
#include "support/PngFile.h"
#include "support/engine/EngineTestHarness.h"

// Starts from a route table with a single amp entry and builds the panel over that engine. Two
// pictures of the frame window bracket the menu choice, and the result is checked twice: in the
// table, as a kRouteGain entry, and on screen, as changed pixels inside the cell of the row
// labelled as the gain. The test runs the idle passes and sends the route notice by hand, and both
// have to come before the second picture.
TEST(OscRoutingPanelDisplay, ThePlusAndGainThroughXTestAddTheGainRow)
{
    displaytest::HostDisplay host;
    QV_REQUIRE_DISPLAY(host);
    skinmodeltest::InstalledModel skin("other=1\n");
    skin.load({{"editor/skin.txt", "osc.routing.header.pos=(2,2),(148,20)\nosc.routing.pos=(2,24),(148,270)\n"}});
    enginetest::EngineTestHarness engine;
    route_t* table = engine.core().getRouteTable(3, 0);
    // Clears what the engine put there, since a gain entry already present would end the wait
    // after the menu click at once.
    std::memset(static_cast<void*>(table), 0, sizeof(route_t) * kRouteTableUsed);
    table[0].kind = kRouteAmp;
    applyRouteEntry(table);
    engine.core().rebuildRouting();
    // The test writes no marker itself, so finding one shows that applying the amp entry and
    // rebuilding left a place for a gain.
    ASSERT_NE(findRouteEntry(kRouteModuleMarker, table), nullptr) << "a free gain position";

    editortest::RecordingEditor editor{nullptr, 200, 320};
    const Window hostWindow = host.createTopLevel(100, 80, 200, 320);
    auto frame = std::make_unique<Merra::CFrame>(Merra::CRect(0, 0, 200, 320), reinterpret_cast<void*>(hostWindow),
                                                 &editor);
    frame->setBackgroundColor(Merra::CColor(30, 33, 38, 255));
    Merra::CViewContainer* panel = Merra::CreateOscRoutingView(Merra::CRect(0, 0, 160, 300), frame.get(),
                                                               &engine.core(), 0);
    frame->addView(panel);
    auto* header = dynamic_cast<Merra::CRouteHeader*>(panel->getView(0));
    auto* list = dynamic_cast<Merra::CGenericModuleRouteView*>(panel->getView(1));
    ASSERT_TRUE(header && list);
    Window frameWindow = 0;
    ASSERT_TRUE(displaytest::showFrameWindow(frame->getPlatformFrame()->getWindowHandle(), frameWindow));
    gui::WindowSystem& system = gui::activeWindowSystem();
    // The condition is never true, so this pumps for the full time given.
    const auto pump = [&](int ms) { displaytest::pumpUntil(system, [] { return false; }, ms); };
    // No editor timer runs here: each shot is preceded by a whole paint as the timer would ask.
    const auto paint = [&] {
        // Five rounds of 40 ms give the window at least 200 ms to show the paint before a picture
        // is taken.
        for (int k = 0; k < 5; ++k) {
            frame->invalidRect(frame->getViewSize());
            editor.idle();
            pump(40);
        }
    };
    paint();
    const testsupport::RgbaImage before = host.screenshot(frameWindow);
    ASSERT_GT(before.width, 0);

    const Merra::CRect& add = header->getAddRect();
    host.movePointer(frameWindow, int((add.left + add.right) / 2) + 0, int((add.top + add.bottom) / 2));
    host.click(1);
    Merra::CCustomOptionMenu* menu = header->getAddMenu();
    ASSERT_TRUE(displaytest::pumpUntil(system, [&] { return menu->getOpenContainer() != nullptr; }, 3000));
    pump(50);
    auto* view = static_cast<Merra::MenuView*>(menu->getOpenContainer()->getView(0));
    // The first item of the first column is taken to be Gain; the wait after the click confirms
    // it, as only a kRouteGain entry ends it.
    const Merra::CRect& gain = view->getColumns()[0].items[0]->rect;
    host.movePointer(frameWindow, int((gain.left + gain.right) / 2), int((gain.top + gain.bottom) / 2));
    host.click(1);
    ASSERT_TRUE(displaytest::pumpUntil(system, [&] { return findRouteEntry(kRouteGain, table) != nullptr; }, 3000))
        << "Gain chosen";
    // The editor's frame passes the core's route notice on; this frame has no core editor.
    frame->notify(nullptr, Notify::OscRouteChanged);
    paint();
    const testsupport::RgbaImage after = host.screenshot(frameWindow);
    ASSERT_EQ(after.width, before.width);
    if (const char* dump = std::getenv("QV_DUMP_ROUTING")) {
        testsupport::writePng(std::string(dump) + "/before.png", before);
        testsupport::writePng(std::string(dump) + "/after.png", after);
    }

    // Stays -1 when no label matches, which the assertion after the loop catches before the row is
    // used.
    int32_t gainRow = -1;
    Merra::CGenericRouteModuleData* model = list->getModel();
    for (int32_t r = 0; r <= model->getLastRow(); ++r)
        if (model->rowLabel(model->getRow(r)) == "OSC1 GAIN-A")
            gainRow = r;
    ASSERT_GE(gainRow, 0) << "the list has the gain row";
    // The row's pixels in the panel changed.
    Merra::CRect cell = list->getCellBounds(gainRow, 0);
    // The cell lies in the row view's coordinates and the pictures in the frame's, so its corner
    // is converted first.
    Merra::CPoint topLeft(cell.left, cell.top);
    list->getRowView()->localToFrame(topLeft);
    // Counts colour channels, not pixels: a channel going from 30 to 71 counts, from 30 to 70 does
    // not. One pixel adds at most 3, so passing 50 takes at least 17 changed pixels.
    int changed = 0;
    for (int y = int(topLeft.y); y < int(topLeft.y + cell.getHeight()) && y < after.height; ++y)
        for (int x = int(topLeft.x); x < int(topLeft.x + cell.getWidth()) && x < after.width; ++x)
            for (int c = 0; c < 3; ++c)
                changed += std::abs(int(after.at(x, y)[c]) - int(before.at(x, y)[c])) > 40 ? 1 : 0;
    EXPECT_GT(changed, 50) << "the gain row is drawn where the panel had none";
    frame.reset();
}
