// The envelope option bar's speed value on a real display: the same XTest drag, made twice from
// the same start, lands on the same speed both times and reaches the host as one gesture each.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "DisplayTestSupport.h"
#include "editor/widgets/ModWidgetFixtures.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "lib/Merra_IFrame.h"
#include "source/editor/widgets/CEnvelopeOptionBar.h"
#include "source/editor/widgets/CTimeScaleControl.h"
#include "source/modmatrix/CModEnvelope.h"
#include "support/EditorFixtures.h"
#include "support/PlainWindow.h"

namespace {

// Sets an envelope option bar in a frame inside the X host window. XTest input enters through
// host, the pump delivers it to the frame, and the resulting edit calls collect in hostCalls.
class EnvelopeOptionBarDisplay : public modwidgettest::ModWidgetTest {
protected:
    void SetUp() override
    {
        // Skipping returns from SetUp, but GoogleTest still runs TearDown, which is why bar and
        // speed are tested for null there.
        QV_REQUIRE_DISPLAY(host);
        ModWidgetTest::SetUp();
        // The added line is keyed by the name given to the bar below; dragOnce counts from its
        // (10,10).
        skin.load({{"editor/skin.txt", modwidgettest::modSkinText() + "test.envbar.pos=(10,10),(480,18)\n"}});
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
        hostWindow = host.createTopLevel(100, 80, modwidgettest::kFrameWidth, modwidgettest::kFrameHeight);
        // A Window is a number, not an address: the cast only carries the id through the pointer
        // parameter.
        frame = std::make_unique<CFrameHack>(Merra::CRect(0, 0, modwidgettest::kFrameWidth, modwidgettest::kFrameHeight),
                                             reinterpret_cast<void*>(hostWindow), &barEditor);
        speed = core->getModuleParam(kParamKindModEnvelope, 0, CModEnvelope::kSpeed);
        ASSERT_NE(speed, nullptr);
        bar = new Merra::CEnvelopeOptionBar("test.envbar", frame.get(), &barEditor,
                                            &core->getModEnvelope(0)->getEnvelope(), nullptr);
        bar->createSpeedControl(speed);
        frame->addView(bar);
        ASSERT_TRUE(displaytest::showFrameWindow(frame->getPlatformFrame()->getWindowHandle(), frameWindow));
    }
    void TearDown() override
    {
        // Has to come before the frame goes, while the bar can still be used.
        if (bar)
            bar->getSpeedControl()->setParameter(nullptr);
        frame.reset();
        Merra::installPlatformFrameFactory(nullptr);
        // Undoes the drags while core, which supplied the parameter, has not yet been through the
        // base class's TearDown.
        if (speed)
            speed->setNormalized(0.5, 2);
        ModWidgetTest::TearDown();
    }
    bool pumpUntil(const std::function<bool()>& done)
    {
        return displaytest::pumpUntil(gui::activeWindowSystem(), done, 3000);
    }
    // From the middle speed, 24 pixels up in three steps; the value once the host heard the end.
    double dragOnce()
    {
        speed->setNormalized(0.5, 2);
        barEditor.parameterChanged(speed, nullptr);
        // Cleared after the reset to the middle, so that only the drag's own calls are counted.
        hostCalls.calls.clear();
        Merra::CTimeScaleControl* value = bar->getSpeedControl();
        // 10 is the bar's origin in the skin line and 9 half its height of 18, so the press lands
        // at (324, 19).
        const int x = 10 + 314, y = 10 + 9;
        host.movePointer(frameWindow, x, y);
        host.button(1, true);
        EXPECT_TRUE(pumpUntil([&] { return value->isDragging(); }));
        // The y positions are 11, 3 and -5. The last is above the window, but X keeps sending
        // motion to the pressed window until the button is released.
        for (int step = 1; step <= 3; ++step)
            host.movePointer(frameWindow, x, y - 8 * step);
        // One step can already satisfy this. The others still count, since they were sent before
        // the release and arrive ahead of it.
        EXPECT_TRUE(pumpUntil([&] { return speed->getNormalized() > 0.5; }));
        host.button(1, false);
        EXPECT_TRUE(pumpUntil([&] { return !hostCalls.calls.empty() && hostCalls.calls.back().kind == "endEdit"; }));
        return speed->getNormalized();
    }

    displaytest::HostDisplay host;
    Window hostWindow = 0, frameWindow = 0;
    // Declared before barEditor, whose initialiser takes its address.
    editortest::RecordingHostCallback hostCalls;
    editortest::RecordingEditor barEditor{&hostCalls, modwidgettest::kFrameWidth, modwidgettest::kFrameHeight};
    std::unique_ptr<CFrameHack> frame;
    CQuorvelParam* speed = nullptr;
    Merra::CEnvelopeOptionBar* bar = nullptr;
};

TEST_F(EnvelopeOptionBarDisplay, TheSameSpeedDragTwiceLandsOnTheSameSpeed)
{
    ASSERT_GE(speed->hostIndex, 0);
    const double first = dragOnce();
    // A copy, because the second dragOnce clears the recorded calls.
    const std::vector<editortest::RecordingHostCallback::Call> firstCalls = hostCalls.calls;
    // Past the double-click time: a second press at once would open the text edit.
    displaytest::pumpUntil(gui::activeWindowSystem(), [] { return false; }, 600);
    const double second = dragOnce();
    // Compared without tolerance: the same steps from the same start must give the identical
    // double.
    EXPECT_EQ(first, second);
    // 24 pixels up from the factor 1 reach 2.08, which snaps to 2.
    EXPECT_NEAR(first, (1.0 + 1.0 / 9.0) * 0.5, 1e-6);
    // A begin, at least one change and an end; stopping here also keeps front() and back() off an
    // empty list.
    ASSERT_GE(firstCalls.size(), 3u);
    EXPECT_EQ(firstCalls.front().kind, "beginEdit");
    EXPECT_EQ(firstCalls.back().kind, "endEdit");
    EXPECT_EQ(firstCalls.size(), hostCalls.calls.size()) << "the same steps both times";
}

}  // namespace
