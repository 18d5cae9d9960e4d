// The tooltip window while the timer thread polls 1,000 times and the GUI thread moves the
// mouse over bound controls, changes their values, presses and paints: the window and the view
// tree are touched on the GUI thread alone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "CORE/TickCount.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/CFrameHack.h"
#include "source/editor/CToolTipWindow.h"
#include "source/presets/CConfigStore.h"
#include "support/EditorFixtures.h"
#include "support/ScratchConfig.h"
#include "support/ViewTreeFixtures.h"
#include "support/editor/ToolTipTextsReset.h"

using Merra::CPoint;
using Merra::CRect;

namespace {

// Each read returns the old value and moves the clock on by 40, giving 100000, 100040 and so on.
// It is atomic because the poller and the GUI thread may both read it.
std::atomic<uint32_t> tipTick{100000};
uint32_t readTipTick() { return tipTick.fetch_add(40); }

// Counts calls that arrive on a thread other than the one given at construction, then passes each
// on, so the tooltip behaves as usual while it is watched.
class CountingToolTip : public CToolTipWindow {
public:
    explicit CountingToolTip(std::thread::id gui) : gui_(gui) {}
    void setTarget(Merra::CView* view, bool byClick) override
    {
        if (std::this_thread::get_id() != gui_)
            ++offThreadCalls;
        CToolTipWindow::setTarget(view, byClick);
    }
    void refresh() override
    {
        if (std::this_thread::get_id() != gui_)
            ++offThreadCalls;
        CToolTipWindow::refresh();
    }
    std::atomic<int> offThreadCalls{0};

private:
    std::thread::id gui_;
};

}  // namespace

TEST(CToolTipWindowThread, PollsMovesValueChangesAndPaintsStayOnTheGuiThread)
{
    testsupport::ScratchConfig config;
    CConfigStore::registerSetting("ShowToolTip", "false", "Show Tooltip", 1, nullptr);
    CConfigStore::getValue("ShowToolTip") = "true";
    testsupport::forgetToolTipTexts();
    // The quoted name matches the parameter's name, and the bar in the text comes out as a line
    // break in the description checked at the end. Resonance has no entry.
    CToolTipWindow::toolTipFileText = "\"Cutoff\"=\"cutoff|the frequency\"\n";
    parseToolTipText(CToolTipWindow::toolTipFileText, CToolTipWindow::toolTipTexts);
    Merra::installTickCountSource(&readTipTick);
    gui::WindowSystem& system = gui::activeWindowSystem();
    // Work left in the queue by earlier tests is run before this test's views exist.
    system.pump();
    {
        editortest::RecordingEditor editor(nullptr, 400, 300);
        CFrameHack frame(CRect(0, 0, 400, 300), nullptr, &editor);
        auto* tip = new CountingToolTip(std::this_thread::get_id());
        frame.addView(tip);
        frame.setToolTipWindow(tip);
        viewtree::FakeParameter cutoff("Cutoff", "440 Hz");
        viewtree::FakeParameter resonance("Resonance", "10 %");
        auto* left = new viewtree::TestControl(CRect(10, 10, 150, 150), nullptr);
        auto* right = new viewtree::TestControl(CRect(200, 10, 340, 150), nullptr);
        frame.addView(left);
        frame.addView(right);
        left->setParameter(&cutoff);
        right->setParameter(&resonance);

        std::atomic<bool> done{false};
        // Stands in for the timer thread. The short pause after every fourth poll lets the two
        // threads interleave in different ways.
        std::thread poller([&] {
            for (int i = 0; i < 1000; ++i) {
                frame.onTimer(50);
                if (i % 4 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
            done = true;
        });
        int round = 0;
        while (!done) {
            system.pump();
            // Even rounds put the mouse at x = 50 over the left control and odd ones at x = 250
            // over the right. The y value runs from 60 to 99, inside both.
            CPoint over(round % 2 ? 250 : 50, 60 + round % 40);
            frame.onMouseMoved(over, 0);
            // The changed parameter belongs to the control now under the mouse, so its value
            // changes while the tooltip may be showing it. The cast gives both arms of the choice
            // a common type.
            editor.parameterChanged(round % 2 ? static_cast<Ostra::IPluginParameter*>(&resonance) : &cutoff, nullptr);
            if (round % 7 == 0) {
                frame.onMouseDown(over, Merra::kLButton);
                frame.onMouseUp(over, 0);
            }
            system.pump();
            auto* context = new Merra::CDrawContext_AGG(&frame, nullptr, nullptr);
            context->setClipRect(CRect(0, 0, 400, 300));
            frame.draw(context);
            // The context is reference counted and given back through forget(), not deleted.
            context->forget();
            ++round;
        }
        poller.join();
        system.pump();
        // With the poller joined, the ending no longer depends on timing: the mouse rests on the
        // left control, the clock jumps by 1000, one poll notices it and the pump carries out what
        // that poll queued.
        CPoint resting(60, 60);
        frame.onMouseMoved(resting, 0);
        tipTick += 1000;
        frame.onTimer(50);
        system.pump();
        EXPECT_EQ(tip->getTarget(), left);
        EXPECT_EQ(tip->getTitle(), "440 Hz");
        EXPECT_EQ(tip->getDescription(), "cutoff\nthe frequency");
        EXPECT_EQ(tip->offThreadCalls.load(), 0);
        EXPECT_EQ(system.offThreadCalls(), 0);
        // The parameters are declared after the frame and so are destroyed before it. Detaching
        // them keeps the controls from holding dangling pointers while the frame goes down.
        left->setParameter(nullptr);
        right->setParameter(nullptr);
    }
    system.pump();
    Merra::installTickCountSource(nullptr);
    testsupport::forgetToolTipTexts();
}
