// The envelope editor on a real display: an editor frame in a host's window holds the editor over
// a three-point envelope; an XTest drag moves a point and stops it at its successor, and an XTest
// double click inserts a point at the clicked time and level.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Controls/Merra_NPointEnvelopeDisplay.h"
#include "DisplayTestSupport.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CFrameWin32.h"
#include "libFX/CNPointEnvelope.h"
#include "platform/gui/window/NativeWindow.h"
#include "platform/os/OsWindow.h"
#include "support/EditorFixtures.h"
#include "support/PlainWindow.h"

namespace {

// The editor at (0, 0, 200, 100): area (5.5, 5.5, 194.5, 89.5), zoom 1000; points at 300, 500
// and 700 ms.
class NPointEnvelopeDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        QV_REQUIRE_DISPLAY(host);
        ASSERT_STREQ(gui::activeWindowSystem().name(), "x11");
        Merra::installPlatformFrameFactory(&guitest::plainWindow);
        hostWindow = host.createTopLevel(100, 80, 300, 200);
        frame = std::make_unique<Merra::CFrame>(Merra::CRect(0, 0, 300, 200), reinterpret_cast<void*>(hostWindow),
                                                &editor);
        for (auto [time, level] : {std::pair{300.0, 0.5f}, {200.0, 1.0f}, {200.0, 0.2f}}) {
            libFX::NPoint point;
            point.timeMs = time;
            point.level = level;
            envelope.insertPoint(-1, point);
        }
        display = new Merra::Merra_NPointEnvelopeDisplay(Merra::CRect(0, 0, 200, 100), frame.get(), &envelope, nullptr,
                                                         false);
        frame->addView(display);
        display->setTimeZoom(1000.0f);
        display->syncFromEnvelope();
        // The window is mapped and has had its first paint before any input.
        ASSERT_TRUE(displaytest::showFrameWindow(frame->getPlatformFrame()->getWindowHandle(), frameWindow));
    }
    void TearDown() override
    {
        frame.reset();
        Merra::installPlatformFrameFactory(nullptr);
    }
    void pump(int ms)
    {
        displaytest::pumpUntil(gui::activeWindowSystem(), [] { return false; }, ms);
    }
    bool pumpUntil(const std::function<bool()>& done)
    {
        return displaytest::pumpUntil(gui::activeWindowSystem(), done, 3000);
    }
    Merra::CPoint centre(int32_t handle)
    {
        Merra::CPoint c;
        display->handles[size_t(handle)].handleRect.getCenter(c);
        return Merra::CPoint(std::round(c.x), std::round(c.y));
    }
    double absoluteTime(int32_t point)
    {
        double t = 0.0;
        for (int32_t i = 0; i <= point; ++i)
            t += envelope.getPoint(i)->timeMs;
        return t;
    }

    displaytest::HostDisplay host;
    Window hostWindow = 0, frameWindow = 0;
    editortest::RecordingEditor editor{nullptr, 300, 200};
    libFX::CNPointEnvelope envelope;
    std::unique_ptr<Merra::CFrame> frame;
    Merra::Merra_NPointEnvelopeDisplay* display = nullptr;
};

TEST_F(NPointEnvelopeDisplay, ADragStopsAtTheSuccessorAndADoubleClickInserts)
{
    const Merra::CPoint at = centre(2);
    host.movePointer(frameWindow, int(at.x), int(at.y));
    host.button(1, true);
    ASSERT_TRUE(pumpUntil([&] { return display->dragHandle == 2; }));
    host.movePointer(frameWindow, int(at.x) + 20, int(at.y));
    host.movePointer(frameWindow, int(at.x) + 60, int(at.y) + 30);
    ASSERT_TRUE(pumpUntil([&] { return envelope.getPoint(2)->timeMs == 0.0; }));
    host.button(1, false);
    ASSERT_TRUE(pumpUntil([&] { return display->dragHandle == -1; }));
    EXPECT_NEAR(absoluteTime(1), 700.0, 1e-6) << "stopped at the successor";
    EXPECT_NEAR(envelope.getPoint(1)->level, 1.0f - 30.0f / 84.0f, 1e-5f);

    // Between the first and the second point (the second now at 700 ms).
    const Merra::CPoint click(std::round((centre(1).x + centre(2).x) / 2), 60);
    const double expected = display->xSpanToTime(nullptr, click.x - display->area.left);
    host.movePointer(frameWindow, int(click.x), int(click.y));
    pump(20);
    host.click(1);
    host.click(1);
    ASSERT_TRUE(pumpUntil([&] { return envelope.numPoints == 4; }));
    EXPECT_NEAR(absoluteTime(1), expected, 1e-3);
    EXPECT_NEAR(envelope.getPoint(1)->level, 1.0 - (60.0 - 5.5) / 84.0, 1e-5);
    EXPECT_NEAR(absoluteTime(2), 700.0, 1e-6) << "the following point keeps its place";
}

}  // namespace
