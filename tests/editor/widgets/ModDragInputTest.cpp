// A modulation source dragged from its dropper onto a modulation-aware menu, with input through
// the frame's window on the fake window system: a click inside the dropper makes nothing, a drag
// out of it lights the menu's zone and the release makes the route.
#include <gtest/gtest.h>

#include <memory>

#include "ModWidgetFixtures.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"
#include "source/editor/widgets/CModulationSourceDropper.h"
#include "source/engine/CoreNotifications.h"
#include "support/FakeWindowInput.h"

namespace moddraginputtest {

namespace {

using Merra::CRect;
using modwidgettest::inkIn;
using modwidgettest::sameColour;

// The menu's zone covers this rectangle; the drop points and the pixel checks in the tests are
// derived from its edges.
const CRect kMenuRect(200, 40, 300, 64);
const char* const kMenuEntries[] = {"ONE", "TWO", "THREE"};

class ModDragInput : public modwidgettest::ModWidgetTest {
protected:
    void SetUp() override
    {
        ModWidgetTest::SetUp();
        frame = makeFrame(&hostWindow);
        velocity = source("MMX_MIDI_VELO");
        ASSERT_NE(velocity, nullptr);
        dropper = new Merra::CModulationSourceDropper("main.mod.velocity", frame.get(), core, velocity, true);
        dropper->setText("VELOCITY");
        // The frame takes the view over, so dropper and menu are plain pointers that are valid
        // only as long as the frame is.
        frame->addView(dropper);
        // Bound to macro parameter 1, so a drop on the menu routes to macroTarget(1).
        menu = new Merra::CCustomOptionMenuModable(kMenuRect, frame.get(), macroParameter(1), kMenuEntries, 3);
        frame->addView(menu);
        ASSERT_TRUE(input.attach(*frame));
    }
    void TearDown() override
    {
        // The menu is unbound first, while it still exists, because resetting the frame releases
        // the views. The input is pumped after that and before the base fixture takes down what it
        // set up.
        menu->setParameter(nullptr);
        frame.reset();
        input.pump();
        ModWidgetTest::TearDown();
    }
    void send(gui::RawInput::Type type, int x, int y, uint32_t button = 0, uint32_t state = 0)
    {
        input.send(type, x, y, button, state);
    }
    // The caption's strongest ink, on a fresh paint.
    int captionInk()
    {
        auto canvas = modwidgettest::paintFrameCanvas(*frame);
        // The area around (50, 160), the point inside the dropper where the tests press the
        // button.
        return inkIn(*canvas, CRect(12, 152, 88, 168));
    }

    testsupport::FakeWindowInput input;
    int hostWindow = 0;
    std::unique_ptr<CFrameHack> frame;
    mod_source_t* velocity = nullptr;
    Merra::CModulationSourceDropper* dropper = nullptr;
    Merra::CCustomOptionMenuModable* menu = nullptr;
};

TEST_F(ModDragInput, AClickInsideMakesNothingADragOutLightsTheMenuAndTheReleaseRoutesIt)
{
    mod_target_t* target = macroTarget(1);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(menu->getZones().size(), 1u);
    // A slot of the source without a target: the drop fills it instead of taking another.
    matrix()->addRoute(velocity, nullptr, CModHandler::kAddRouteReuse);
    // Changing slots by hand takes three steps in this order: edit the slots, rebuild the table,
    // notify. The views look at the matrix when notified, so an earlier message would show them
    // the old state.
    matrix()->rebuildRouteTable();
    // Taken before the slots are cleared for the dimmed picture. The same single slot is added
    // again afterwards, so the number still holds for the comparisons below.
    const int32_t slotCount = matrix()->getNumSlots();
    frame->notify(nullptr, Notify::ModMatrixModified);
    ASSERT_TRUE(dropper->isInUse());
    // A dimmed caption, for comparison: the source only counts as used by a slot it holds.
    matrix()->clearAllSlots();
    matrix()->rebuildRouteTable();
    frame->notify(nullptr, Notify::ModMatrixModified);
    const int dimmed = captionInk();
    matrix()->addRoute(velocity, nullptr, CModHandler::kAddRouteReuse);
    matrix()->rebuildRouteTable();
    frame->notify(nullptr, Notify::ModMatrixModified);
    const int full = captionInk();
    // The margin of 150 is far more than rounding in the painting could cause, so only a real
    // change of alpha passes.
    EXPECT_GT(full, dimmed + 150) << "a used source's caption at alpha 1, an unused one's at 0.5";

    send(gui::RawInput::kButtonPress, 50, 160, 1);
    // Motions and releases carry the state 0x100 to say the button is down. (80, 168) is away from
    // the press but still within the dropper, so distance alone must not start a drag.
    send(gui::RawInput::kMotion, 80, 168, 0, 0x100);
    EXPECT_FALSE(dropper->isDragging()) << "still inside the dropper";
    send(gui::RawInput::kButtonRelease, 80, 168, 1, 0x100);
    EXPECT_EQ(matrix()->getNumSlots(), slotCount);
    EXPECT_FALSE(routes(velocity, target));

    send(gui::RawInput::kButtonPress, 50, 160, 1);
    // Only y changes, by 40 upwards, which leaves the dropper through its top without coming near
    // the menu.
    send(gui::RawInput::kMotion, 50, 120, 0, 0x100);
    EXPECT_TRUE(dropper->isDragging()) << "out of the dropper with the button held";
    EXPECT_FALSE(menu->hasHighlightedZone());
    // The middle of the menu: x 200 to 300 gives 250, y 40 to 64 gives 52.
    send(gui::RawInput::kMotion, 250, 52, 0, 0x100);
    ASSERT_TRUE(menu->hasHighlightedZone());
    {
        auto canvas = modwidgettest::paintFrameCanvas(*frame);
        // y 40 is the menu's top row. The tolerance of 20 allows for blending at the edge of the
        // line.
        EXPECT_TRUE(sameColour(canvas->at(280, 40), Merra::CColor(0, 128, 255, 255), 20)) << "the zone's frame";
        // The zone's last column: the clip ends at its right edge.
        EXPECT_TRUE(sameColour(canvas->at(299, 50), Merra::CColor(0, 128, 255, 255), 20)) << "its right edge";
        EXPECT_FALSE(sameColour(canvas->at(300, 50), Merra::CColor(0, 128, 255, 255), 20)) << "nothing past it";
        // White at alpha 100 over the menu's black face.
        EXPECT_TRUE(sameColour(canvas->at(204, 60), Merra::CColor(100, 100, 100, 255), 6)) << "the fill";
        // These three points lie four pixels outside the menu's top, left and bottom edges, so a
        // highlight drawn too large or in the wrong place would show up here.
        EXPECT_TRUE(sameColour(canvas->at(280, 36), modwidgettest::kBackdrop)) << "nothing above";
        EXPECT_TRUE(sameColour(canvas->at(196, 52), modwidgettest::kBackdrop)) << "nothing left";
        EXPECT_TRUE(sameColour(canvas->at(280, 68), modwidgettest::kBackdrop)) << "nothing below";
    }
    // Read just before the release, so the difference counts only what the drop itself sends.
    const int before = notifiedCount(Notify::ModMatrixModified);
    send(gui::RawInput::kButtonRelease, 250, 52, 1, 0x100);
    EXPECT_FALSE(dropper->isDragging());
    EXPECT_FALSE(menu->hasHighlightedZone()) << "the drop leaves the zone";
    EXPECT_EQ(matrix()->getNumSlots(), slotCount) << "the slot of the source without a target took the route";
    // The empty slot was filled, so the source still holds one slot and not an empty one beside a
    // routed one.
    EXPECT_EQ(slotsOf(velocity), 1);
    EXPECT_TRUE(routes(velocity, target));
    ASSERT_NE(matrix()->getRouteTable(), nullptr);
    EXPECT_EQ(matrix()->getRouteTable()->routeCount, 1) << "the route table was rebuilt with the route";
    // A drop on nothing sends one message, as the last test shows; the second belongs to the route
    // made by the menu.
    EXPECT_EQ(notifiedCount(Notify::ModMatrixModified) - before, 2) << "from the menu and again from the dropper";
}

TEST_F(ModDragInput, TheFirstRouteBringsTheCaptionFromHalfToFullAlpha)
{
    // Taken with an empty matrix, so this is the dimmed caption.
    const int unused = captionInk();
    EXPECT_FALSE(dropper->isInUse());
    send(gui::RawInput::kButtonPress, 50, 160, 1);
    send(gui::RawInput::kMotion, 50, 120, 0, 0x100);
    // Ten pixels in from the left edge and four below the top, so the zone is also hit near its
    // corner and not just in the middle.
    send(gui::RawInput::kMotion, 210, 44, 0, 0x100);
    send(gui::RawInput::kButtonRelease, 210, 44, 1, 0x100);
    EXPECT_TRUE(routes(velocity, macroTarget(1)));
    EXPECT_TRUE(dropper->isInUse());
    // No slot is edited and no message sent by hand here: the drop alone has to bring the caption
    // up to date.
    EXPECT_GT(captionInk(), unused + 150);
}

TEST_F(ModDragInput, ADropOnNothingMakesNoRouteAndStillTellsTheViews)
{
    send(gui::RawInput::kButtonPress, 50, 160, 1);
    // Right of the menu, which ends at x 300, and outside the dropper. One long motion is enough
    // to start the drag.
    send(gui::RawInput::kMotion, 350, 120, 0, 0x100);
    ASSERT_TRUE(dropper->isDragging());
    const int before = notifiedCount(Notify::ModMatrixModified);
    send(gui::RawInput::kButtonRelease, 350, 120, 1, 0x100);
    EXPECT_FALSE(dropper->isDragging());
    EXPECT_EQ(matrix()->getNumSlots(), 0);
    // The single message comes from the dropper, which reports the end of a drag even when no view
    // took it.
    EXPECT_EQ(notifiedCount(Notify::ModMatrixModified) - before, 1);
}

}  // namespace

}  // namespace moddraginputtest
