// Host automation of the band displays' parameters from a worker thread while the GUI thread
// runs idle passes and paints: the mono-to-stereo display of the stereo shifter and the band
// display of the multiband limiter only note the change there, and follow it at the next idle
// pass. Under the thread sanitizer the threads share only the parameters and the notes.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/CFXMBLimiterEditor.h"
#include "source/editor/fx/CKDR_StereoShifter_Editor.h"
#include "source/editor/fx/CMBDisplay.h"
#include "source/editor/fx/CMono2StereoDisplay.h"
#include "source/fx/effects/CFXMBLimiter.h"
#include "source/fx/effects/CKDR_StereoShifter.h"
#include "support/DisplayCanvas.h"

namespace {

TEST(FXBandDisplaysThreads, AutomationFromAWorkerThreadIsFollowedAtTheNextIdlePass)
{
    gui::installWindowSystem(std::make_unique<gui::FakeWindowSystem>());
    gui::activeWindowSystem().pump();  // this thread becomes the GUI thread
    {
        auto* shifter = new CKDR_StereoShifter;
        shifter->createEditor();
        auto* shifterEditor = dynamic_cast<CKDR_StereoShifter_Editor*>(shifter->getEditor());
        ASSERT_NE(shifterEditor, nullptr);
        auto* limiter = new CFXMBLimiter;
        limiter->createEditor();
        auto* limiterEditor = dynamic_cast<Merra::CFXMBLimiterEditor*>(limiter->getEditor());
        ASSERT_NE(limiterEditor, nullptr);

        Merra::CFrame frame(Merra::CRect(0, 0, 1144, 320));
        auto* shifterArea = new Merra::CViewContainer(Merra::CRect(0, 0, 572, 320));
        auto* limiterArea = new Merra::CViewContainer(Merra::CRect(572, 0, 1144, 320));
        frame.addView(shifterArea);
        frame.addView(limiterArea);
        shifter->attachEditorContext(shifterArea);
        limiter->attachEditorContext(limiterArea);
        Merra::CMono2StereoDisplay* layout = shifterEditor->getMono2StereoDisplay();
        Merra::CMBDisplay* bands = limiterEditor->getBandDisplay();
        ASSERT_NE(layout, nullptr);
        ASSERT_NE(bands, nullptr);

        Ostra::ParameterProperty* endGain = layout->getParameterAt(Merra::CMono2StereoDisplay::kEndGain);
        Ostra::ParameterProperty* lower = limiter->getProperty(CFXMBLimiter::kLowerSplit);
        Ostra::ParameterProperty* upper = limiter->getProperty(CFXMBLimiter::kUpperSplit);
        std::atomic<bool> done{false};
        std::thread automation([&] {
            for (int step = 0; step < 400; ++step) {
                endGain->setValue(float(step % 11) - 5.0f);
                lower->setValue(100.0f + float(step));
                upper->setValue(9000.0f + float(step));
            }
            endGain->setValue(-3.0f);
            lower->setValue(1200.0f);
            upper->setValue(12000.0f);
            done = true;
        });
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 1144, 320);
        while (!done.load()) {
            frame.notify(nullptr, Notify::kOnEditorIdle);
            frame.setDirty(true);
            frame.draw(canvas->context());
        }
        automation.join();
        frame.notify(nullptr, Notify::kOnEditorIdle);
        // Ten bands: the last is a right-channel band.
        EXPECT_FLOAT_EQ(layout->getPoint(9).gain, 3.0f);
        EXPECT_FLOAT_EQ(bands->getCrossover(0), 1200.0f);
        EXPECT_FLOAT_EQ(bands->getCrossover(1), 12000.0f);
        EXPECT_DOUBLE_EQ(bands->getBandRect(0).right, bands->getViewSize().left + bands->axisPosition(1200.0f));

        shifter->detachEditor();
        limiter->detachEditor();
        shifter->forget();
        limiter->forget();
    }
    gui::installWindowSystem(nullptr);
}

}  // namespace
