// A modulation source dragged from its dropper onto a modulation-aware menu on a real display,
// with XTest input into the editor's root frame: the drag line's label names the source as a
// musician knows it, the menu's zone lights while the source is over it and the release makes
// the route.
#include <gtest/gtest.h>

#include <memory>

#include "DisplayTestSupport.h"
#include "editor/widgets/ModWidgetFixtures.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "lib/Merra_IFrame.h"
#include "source/editor/CDragView.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"
#include "source/editor/widgets/CModulationSourceDropper.h"
#include "support/PlainWindow.h"

namespace {

// The fixture places a source dropper and a three-entry menu in one frame inside a host window,
// and its single test works them with pointer events. Input reaches the widgets only as the window
// system is pumped, so the test waits on a widget's state before it goes on to the next stage. The
// route is looked up both before and after the release, which shows that the drop makes it.
const Merra::CRect kDropMenuRect(200, 40, 300, 64);
const char* const kDropMenuEntries[] = {"ONE", "TWO", "THREE"};

class ModDragDisplay : public modwidgettest::ModWidgetTest {
protected:
    void SetUp() override
    {
        QV_REQUIRE_DISPLAY(host);
        ModWidgetTest::SetUp();
        // The factory has to be in place before makeFrame runs; TearDown takes it out again only
        // after the frame is gone.
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
        hostWindow = host.createTopLevel(100, 80, modwidgettest::kFrameWidth, modwidgettest::kFrameHeight);
        frame = makeFrame(reinterpret_cast<void*>(hostWindow));
        velocity = source("MMX_MIDI_VELO");
        dropper = new Merra::CModulationSourceDropper("main.mod.velocity", frame.get(), core, velocity, true);
        frame->addView(dropper);
        menu = new Merra::CCustomOptionMenuModable(kDropMenuRect, frame.get(), macroParameter(1), kDropMenuEntries, 3);
        frame->addView(menu);
        ASSERT_TRUE(displaytest::showFrameWindow(frame->getPlatformFrame()->getWindowHandle(), frameWindow));
    }
    void TearDown() override
    {
        // The menu is still null when SetUp ended before creating it. Otherwise its parameter is
        // detached while the menu still exists, ahead of the frame's end.
        if (menu)
            menu->setParameter(nullptr);
        frame.reset();
        Merra::installPlatformFrameFactory(nullptr);
        ModWidgetTest::TearDown();
    }
    bool pumpUntil(const std::function<bool()>& done)
    {
        return displaytest::pumpUntil(gui::activeWindowSystem(), done, 3000);
    }

    displaytest::HostDisplay host;
    Window hostWindow = 0, frameWindow = 0;
    std::unique_ptr<CFrameHack> frame;
    mod_source_t* velocity = nullptr;
    Merra::CModulationSourceDropper* dropper = nullptr;
    Merra::CCustomOptionMenuModable* menu = nullptr;
};

TEST_F(ModDragDisplay, ADragOutOfTheDropperIsLabelledByNameLightsTheMenuAndTheReleaseRoutesTheSource)
{
    host.movePointer(frameWindow, 50, 160);
    host.button(1, true);
    host.movePointer(frameWindow, 60, 165);
    host.movePointer(frameWindow, 50, 120);
    ASSERT_TRUE(pumpUntil([&] { return dropper->isDragging(); }));
    // The centre of kDropMenuRect: (200 + 300) / 2 = 250 and (40 + 64) / 2 = 52.
    host.movePointer(frameWindow, 250, 52);
    ASSERT_TRUE(pumpUntil([&] { return menu->hasHighlightedZone(); }));
    ASSERT_NE(frame->getDragView(), nullptr);
    EXPECT_TRUE(frame->getDragView()->isLineMode());
    EXPECT_EQ(frame->getDragView()->getLabel(), "Midi Velocity") << "not the stored identifier MMX_MIDI_VELO";
    // Hovering alone must not route; without this check a route that existed earlier would satisfy
    // the one after the release.
    EXPECT_FALSE(routes(velocity, macroTarget(1)));
    host.button(1, false);
    ASSERT_TRUE(pumpUntil([&] { return !dropper->isDragging(); }));
    EXPECT_TRUE(routes(velocity, macroTarget(1)));
    EXPECT_FALSE(menu->hasHighlightedZone());
    EXPECT_TRUE(dropper->isInUse());
}

}  // namespace
