// The tab bar in the editor's frame window on the fake window system: the add button takes the
// left button alone, a modulation drag from a tab starts at 6 pixels and ends in a drop, and a
// drag resting over the bar switches tabs after more than 400 ms, on the GUI thread.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Controls/Merra_CDragContainer.h"
#include "TabBarFixtures.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "source/editor/CFrameHack.h"
#include "source/editor/CModDragContainer.h"
#include "source/modmatrix/ModRecords.h"
#include "support/EditorFixtures.h"
#include "support/FakeWindowInput.h"
#include "support/PlainWindow.h"
#include "support/TimerStepper.h"

using Merra::CPoint;
using Merra::CRect;
using tabbartest::BarWorld;
using tabviewtest::TabWorld;

namespace {

// Writes down the drag events it receives and what the payload carried.
class PayloadLoggingView : public Merra::CView {
public:
    explicit PayloadLoggingView(const CRect& size) : CView(size) {}
    bool onDrop(Merra::CDragContainer* drag, const CPoint&) override
    {
        log.push_back("drop");
        note(drag);
        return true;
    }
    void onDragEnter(Merra::CDragContainer* drag, const CPoint&) override
    {
        log.push_back("enter");
        note(drag);
    }
    void onDragMove(Merra::CDragContainer*, const CPoint&) override { log.push_back("move"); }
    void onDragLeave(Merra::CDragContainer*, const CPoint&) override { log.push_back("leave"); }

    std::vector<std::string> log;
    std::vector<int32_t> types;
    std::vector<mod_source_t*> sources;

private:
    void note(Merra::CDragContainer* drag)
    {
        types.push_back(drag ? drag->getType() : -1);
        auto* modulation = dynamic_cast<Merra::CModDragContainer*>(drag);
        sources.push_back(modulation ? modulation->getSource() : nullptr);
    }
};

}  // namespace

// The editor's frame in a fake window with a tab view at (30, 40); input as window events.
class CDynamicTabViewTabBarInput : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(input.attach(*world.frame()));
        ASSERT_DOUBLE_EQ(world.editor()->getZoomFactor(), 1.0) << "window pixels are frame units";
        ASSERT_NE(frameHack(), nullptr);
        input.pump();  // this thread is the GUI thread from here on
    }

    CFrameHack* frameHack() { return dynamic_cast<CFrameHack*>(world.frame()); }
    // A point of the bar, in window pixels.
    void press(const BarWorld& w, double x, double y, uint32_t state = 0)
    {
        send(gui::RawInput::kButtonPress, w.inFrame(x, y), state, 1);
    }
    void dragTo(const BarWorld& w, double x, double y) { moveInFrame(w.inFrame(x, y)); }
    void moveInFrame(const CPoint& at) { send(gui::RawInput::kMotion, at, gui::kXButton1Mask, 0); }
    void release(const CPoint& at) { send(gui::RawInput::kButtonRelease, at, gui::kXButton1Mask, 1); }
    void send(gui::RawInput::Type type, const CPoint& at, uint32_t state, uint32_t button)
    {
        input.send(type, int(at.x), int(at.y), button, state);
    }

    // The editor's other pages run timers of their own (the mixer's meters): passes go on until
    // the clock reaches the tick.
    void passTimersUntil(uint32_t tick)
    {
        while (stepper.now() < tick)
            ASSERT_TRUE(stepper.pass());
    }

    // The fake window system and the software window for the test's lifetime.
    testsupport::FakeWindowInput input;
    testsupport::TimerStepper stepper;
    TabWorld world;
};

namespace {

// Three plain tabs of 50; the second carries a modulation source.
struct SourceTabs {
    explicit SourceTabs(TabWorld& world) : w(world, -1)
    {
        std::strcpy(source.name, "LFO_1");
        for (const char* name : {"MAIN", "LFO", "FX"})
            w.view->addTab(name, 0);
        w.view->setTabObject(1, &source);
        w.view->updateTabBar();
        w.drawBar();
    }
    mod_source_t source{};
    BarWorld w;
};

}  // namespace

TEST_F(CDynamicTabViewTabBarInput, TheAddButtonTakesTheLeftButtonAloneAndSelectsTheNewTab)
{
    world.activateFirst(kModuleFilter, 1);
    BarWorld w(world, kModuleFilter);
    for (int32_t i = 0; i < 4; ++i)
        w.view->addModuleTab(world.module(kModuleFilter, i), 0);
    w.view->updateTabBar();
    w.drawBar();
    ASSERT_EQ(editortest::text(w.bar->getAddButtonRect()), editortest::text(CRect(52, 0, 77, 19)));
    const int32_t steps = world.core->getUndoManager()->getStepCount();

    press(w, 64, 10, gui::kXShiftMask);
    release(w.inFrame(64, 10));
    EXPECT_EQ(world.keeper().countActiveModules(kModuleFilter), 1) << "shift and left do nothing";
    EXPECT_EQ(world.core->getUndoManager()->getStepCount(), steps);
    EXPECT_EQ(w.view->getSelected(), 0);

    press(w, 64, 10);
    release(w.inFrame(64, 10));
    EXPECT_EQ(world.keeper().countActiveModules(kModuleFilter), 2);
    EXPECT_TRUE(world.module(kModuleFilter, 1)->isActive());
    EXPECT_EQ(world.core->getUndoManager()->getStepCount(), steps + 1);
    ASSERT_EQ(w.view->getOrder().size(), 2u);
    EXPECT_EQ(w.view->getOrder()[1]->module, world.module(kModuleFilter, 1));
    EXPECT_EQ(w.view->getSelected(), 1) << "the new module's tab";
}

TEST_F(CDynamicTabViewTabBarInput, AModulationDragStartsAtSixPixelsAndEndsInADropThatReleasesThePayload)
{
    SourceTabs tabs(world);
    BarWorld& w = tabs.w;
    auto* target = new PayloadLoggingView(CRect(300, 200, 400, 300));
    world.frame()->addView(target);

    // Five pixels and a release only select.
    press(w, 77, 10);
    EXPECT_EQ(w.view->getSelected(), 1);
    EXPECT_TRUE(w.bar->isDragArmed());
    dragTo(w, 82, 10);
    dragTo(w, 77, 15);
    EXPECT_EQ(w.bar->getDragContainer(), nullptr);
    release(w.inFrame(77, 15));
    EXPECT_FALSE(w.bar->isDragArmed());
    EXPECT_EQ(frameHack()->getDragView(), nullptr);

    // Six start the drag: the frame sees it enter and move, over the bar first.
    press(w, 77, 10);
    dragTo(w, 77, 16);
    ASSERT_NE(w.bar->getDragContainer(), nullptr);
    EXPECT_EQ(w.bar->getDragContainer()->getSource(), &tabs.source);
    EXPECT_NE(frameHack()->getDragView(), nullptr) << "the frame shows the drag's label";
    EXPECT_TRUE(w.bar->isHoverActive()) << "the frame passed the drag to the view under the pointer";
    moveInFrame(CPoint(350, 250));
    moveInFrame(CPoint(352, 251));
    EXPECT_EQ(target->log, (std::vector<std::string>{"enter", "move"}));
    ASSERT_EQ(target->types.size(), 1u);
    EXPECT_EQ(target->types[0], Merra::kDragModulationSource);
    EXPECT_EQ(target->sources[0], &tabs.source);

    // Another button let go while the left one is held keeps the drag going.
    send(gui::RawInput::kButtonRelease, CPoint(352, 251), gui::kXButton1Mask | gui::kXButton3Mask, 3);
    EXPECT_NE(w.bar->getDragContainer(), nullptr);
    release(CPoint(352, 251));
    EXPECT_EQ(target->log, (std::vector<std::string>{"enter", "move", "drop", "leave"}));
    EXPECT_EQ(target->sources.back(), &tabs.source);
    EXPECT_EQ(w.bar->getDragContainer(), nullptr);
    EXPECT_FALSE(w.bar->isDragArmed());
    EXPECT_EQ(frameHack()->getDragView(), nullptr) << "the label went with the drop";
}

TEST_F(CDynamicTabViewTabBarInput, ADragRestingOverTheBarSwitchesAfterMoreThan400MsOnTheGuiThread)
{
    SourceTabs tabs(world);
    BarWorld& w = tabs.w;
    const std::thread::id gui = std::this_thread::get_id();
    press(w, 77, 10);
    dragTo(w, 77, 17);
    ASSERT_NE(w.bar->getDragContainer(), nullptr);
    w.view->threads.clear();

    // Over the third tab, 400 ms of rest do not switch.
    dragTo(w, 129, 10);
    uint32_t rested = stepper.now();
    stepper.advance(385);
    passTimersUntil(rested + 400);
    ASSERT_EQ(stepper.now() - rested, 400u) << "the bar's 15 ms pass";
    input.pump();
    EXPECT_EQ(w.view->getSelected(), 1);

    // A movement starts the wait again; 401 ms switch, once the GUI thread runs the hand-over.
    dragTo(w, 130, 10);
    rested = stepper.now();
    stepper.advance(386);
    passTimersUntil(rested + 401);
    ASSERT_EQ(stepper.now() - rested, 401u);
    EXPECT_EQ(w.view->getSelected(), 1) << "decided on the timer thread, not done there";
    input.pump();
    EXPECT_EQ(w.view->getSelected(), 2);
    EXPECT_FALSE(w.bar->isHoverActive());

    // Resting over the empty part of the bar selects the first tab.
    dragTo(w, 300, 10);
    rested = stepper.now();
    stepper.advance(386);
    passTimersUntil(rested + 401);
    input.pump();
    EXPECT_EQ(w.view->getSelected(), 0);

    ASSERT_EQ(w.view->threads.size(), 2u);
    for (const std::thread::id& thread : w.view->threads)
        EXPECT_EQ(thread, gui);
    release(w.inFrame(300, 10));
    EXPECT_EQ(w.bar->getDragContainer(), nullptr);
}
