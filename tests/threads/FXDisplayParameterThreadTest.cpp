/*
 * Runs a waveshaper and an impulse effect with both editors attached to one frame, and lets a
 * second thread set one parameter of each while the first thread alternates idle passes with
 * software painting. The two threads meet only in the parameters, what the views note of their
 * changes, and an atomic flag that ends the painting loop. After the join, one more idle pass
 * comes before the views' values are compared.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/CFXImpulseEditor.h"
#include "source/editor/fx/CFXWaveshaperEditor.h"
#include "source/editor/fx/CFXWaveshaperEnvelopeDisplay.h"
#include "source/editor/fx/ImpulseDisplays.h"
#include "source/fx/effects/CFXImpulse.h"
#include "source/fx/effects/CFXWaveshaper.h"
#include "support/DisplayCanvas.h"

namespace {

// Automation on another thread moves the waveshaper's noise floor and the impulse envelope's
// attack time while this thread paints both editors and runs idle passes: the views only note
// the changes there and show the last values after the next idle pass here.
TEST(FXDisplayParameterThreads, FloorAndAttackTimeAutomatedElsewhereShowAtTheNextIdlePass)
{
    gui::installWindowSystem(std::make_unique<gui::FakeWindowSystem>());
    gui::activeWindowSystem().pump();  // this thread becomes the GUI thread
    {
        auto* shaper = new CFXWaveshaper;
        shaper->setSampleRate(44100.0f);
        shaper->createEditor();
        auto* impulse = new CFXImpulse;
        impulse->setBlockSize(64);
        impulse->setSampleRate(44100.0f);
        impulse->createEditor();
        auto* shaperEditor = dynamic_cast<Merra::CFXWaveshaperEditor*>(shaper->getEditor());
        auto* impulseEditor = dynamic_cast<Merra::CFXImpulseEditor*>(impulse->getEditor());
        ASSERT_NE(shaperEditor, nullptr);
        ASSERT_NE(impulseEditor, nullptr);
        Merra::CFrame frame(Merra::CRect(0, 0, 1200, 340));
        auto* left = new Merra::CViewContainer(Merra::CRect(0, 0, 572, 320));
        auto* right = new Merra::CViewContainer(Merra::CRect(600, 0, 1172, 320));
        frame.addView(left);
        frame.addView(right);
        shaperEditor->attachToContainer(left);
        impulseEditor->attachToContainer(right);
        Merra::CFXWaveshaperEnvelopeDisplay* display = shaperEditor->getCurveDisplay();
        Merra::CFXImpulseEnvelope* envelope = impulseEditor->getEnvelope();
        // The null checks stand before the thread starts: a failing ASSERT returns from the test,
        // and destroying a std::thread that is still joinable terminates the process.
        ASSERT_NE(display, nullptr);
        ASSERT_NE(envelope, nullptr);
        Ostra::ParameterProperty* floor = shaper->getProperty(CFXWaveshaper::kNoisePositive);
        Ostra::ParameterProperty* attack = impulse->getProperty(CFXImpulse::kEnvAttackTime);

        // Linear amplitudes; in decibels they are -60, -80 and about -90.5, so each step of the
        // loop moves the floor.
        const float floors[] = {0.001f, 0.0001f, 0.00003f};
        std::atomic<bool> done{false};
        std::thread automation([&] {
            for (int i = 0; i < 300; ++i) {
                floor->setValue(floors[i % 3]);
                attack->setValue(float(i % 10) / 10.0f);
            }
            // The loop ends at i = 299 with 0.00003 and 0.9, so these last values differ from
            // both, and a view left one change behind fails the checks below.
            floor->setValue(0.0001f);
            attack->setValue(0.65f);
            done = true;
        });
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 1200, 340);
        // May run no pass at all if the automation finishes first; the checks rely only on the
        // idle pass after the join.
        while (!done.load()) {
            frame.notify(nullptr, Notify::kOnEditorIdle);
            shaperEditor->notify(nullptr, Notify::kOnEditorIdle);
            impulseEditor->notify(nullptr, Notify::kOnEditorIdle);
            frame.setDirty(true);
            frame.draw(canvas->context());
        }
        // The loop's last idle pass may have run before the final values were set, so the deciding
        // pass has to follow the join.
        automation.join();
        shaperEditor->notify(nullptr, Notify::kOnEditorIdle);
        impulseEditor->notify(nullptr, Notify::kOnEditorIdle);
        // 20 * log10(0.0001) = -80; the display and its curve editor each hold a floor, and both
        // must have followed.
        EXPECT_EQ(display->getFloor(), -80.0f);
        EXPECT_EQ(display->getCurveEditor()->floor, -80.0f);
        EXPECT_FALSE(display->hasPendingParameters());
        EXPECT_FLOAT_EQ(envelope->getAttackTime(), 0.65f);
        EXPECT_FALSE(envelope->hasPendingLayout());

        shaperEditor->detachFromContainer();
        impulseEditor->detachFromContainer();
        shaper->forget();
        impulse->forget();
    }
    // Comes after the inner scope, so the frame and the canvas are destroyed while the fake window
    // system is still installed.
    gui::installWindowSystem(nullptr);
}

}  // namespace
