#include "source/editor/fx/CEQDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "lib/Merra_CAggRenderer.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "lib/Merra_CFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/CFXSmallEqEditor.h"
#include "source/fx/effects/CFXMasterEQ.h"

namespace {

// A band's gain automated on another thread (as a host does, or a preset load) while this
// thread, the GUI thread, runs idle passes and draws: the other thread only marks the band, the
// display takes the value in at the next idle pass.
TEST(CEQDisplayThreads, AnAutomatedGainReachesTheCurveAtTheNextIdlePass)
{
    gui::installWindowSystem(std::make_unique<gui::FakeWindowSystem>());
    gui::activeWindowSystem().pump();  // this thread becomes the GUI thread
    {
        auto* eq = new CFXMasterEQ;
        eq->setSampleRate(44100.0f);
        Ostra::ParameterProperty* gain = eq->getProperty(6);
        Merra::CEQDisplay::CInfo info;
        Merra::fillEQDisplayInfo(info, eq, Merra::CRect(0, 0, 400, 200));
        Merra::CFrame frame(Merra::CRect(0, 0, 400, 200));
        auto* display = new Merra::CEQDisplay(info);
        frame.addView(display);

        std::vector<uint8_t> pixels(400 * 200 * 4, 0);
        Merra::CAggRenderer renderer;
        renderer.attach(pixels.data(), 400, 200, 400 * 4);
        Merra::CDrawContext_AGG context(nullptr, nullptr, nullptr);
        context.setRenderer(&renderer);
        context.resetClipRect();
        auto idleAndDraw = [&] {
            frame.notify(nullptr, Notify::kOnEditorIdle);
            display->draw(&context);
        };
        // The handle's centre: half a pixel above the gain's line, 100 pixels for 20 dB.
        auto handleY = [display] {
            const Merra::CRect& r = display->getHandleRect(1);
            return (r.top + r.bottom) / 2.0;
        };

        std::thread([gain] { gain->setValue(9.0f); }).join();
        EXPECT_TRUE(display->hasPendingChanges());
        EXPECT_FLOAT_EQ(display->getGain(1), 0.0f) << "nothing taken in on the other thread";
        frame.notify(nullptr, Notify::kOnEditorIdle);
        EXPECT_FALSE(display->hasPendingChanges());
        EXPECT_FLOAT_EQ(display->getGain(1), 9.0f);
        EXPECT_TRUE(display->isDirty()) << "marked for the next paint";
        display->draw(&context);
        EXPECT_NEAR(handleY(), 100.0 - 45.0 - 0.5, 1e-4);  // single precision

        std::atomic<bool> done{false};
        std::thread automation([&] {
            for (int i = 0; i < 3000; ++i)
                gain->setValue(float(i % 31 - 15));
            gain->setValue(12.0f);
            done = true;
        });
        int passes = 0;
        while (!done.load() || passes < 20) {
            idleAndDraw();
            ++passes;
        }
        automation.join();
        idleAndDraw();
        EXPECT_FLOAT_EQ(display->getGain(1), 12.0f);
        EXPECT_NEAR(handleY(), 100.0 - 60.0 - 0.5, 1e-4);
        // The value curve peaks at the band: +12 dB of 20 lies 60 pixels above the centre.
        const std::vector<Merra::CPoint>& curve = display->getValuePlot().getPoints();
        ASSERT_GT(curve.size(), 229u);
        EXPECT_NEAR(curve[228].y, 40.0, 2.0);

        frame.removeAll(true);
        eq->forget();
    }
    gui::installWindowSystem(nullptr);
}

}  // namespace
