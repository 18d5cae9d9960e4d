#include "source/editor/fx/CFXGenericEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/EditorNotifications.h"
#include "source/fx/effects/CFXClipper.h"
#include "support/DisplayCanvas.h"

namespace {

// A worker thread (a loader, the audio thread) sets an effect parameter whose dial is shown: the
// change only marks the parameter pending, and the dial moves and asks for a paint at the GUI
// thread's next idle pass. Under the thread sanitizer the two threads share nothing else.
TEST(CFXGenericEditorThreads, AWorkerThreadsChangeMovesTheDialAtTheNextIdlePassOnly)
{
    gui::installWindowSystem(std::make_unique<gui::FakeWindowSystem>());
    gui::activeWindowSystem().pump();  // this thread becomes the GUI thread
    {
        auto* clipper = new CFXClipper;
        Ostra::ParameterProperty* mix = clipper->getProperty(CFXClipper::kMix);
        mix->setNormalized(0.0, 0);
        auto* editor = new CFXGenericEditor(clipper);
        Merra::modable_knob_result_t dial;
        editor->addDial(&dial, "fx.insertfx.probe.dial.mix", mix);
        ASSERT_NE(dial.dial, nullptr);
        Merra::CFrame frame(Merra::CRect(0, 0, 300, 200));
        auto* area = new Merra::CViewContainer(Merra::CRect(0, 0, 300, 200));
        frame.addView(area);
        editor->attachToContainer(area);
        editor->notify(nullptr, Notify::kOnEditorIdle);
        dial.dial->setDirty(false);

        std::thread once([&] { mix->setNormalized(0.75, 0); });
        once.join();
        EXPECT_FLOAT_EQ(dial.dial->getValue(), 0.0f) << "nothing moves on the worker's thread";
        EXPECT_FALSE(dial.dial->isDirty());
        EXPECT_TRUE(editor->hasPendingParameterChanges());
        editor->notify(nullptr, Notify::kOnEditorIdle);
        EXPECT_FLOAT_EQ(dial.dial->getValue(), 0.75f);
        EXPECT_TRUE(dial.dial->isDirty()) << "a paint asked for at the idle pass";

        // A stream of changes beside idle passes and paints.
        std::atomic<bool> done{false};
        std::thread worker([&] {
            for (int i = 0; i <= 2000; ++i)
                mix->setNormalized(double(i % 101) / 100.0, 0);
            done = true;
        });
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 300, 200);
        while (!done.load()) {
            editor->notify(nullptr, Notify::kOnEditorIdle);
            frame.draw(canvas->context());
        }
        worker.join();
        editor->notify(nullptr, Notify::kOnEditorIdle);
        EXPECT_FALSE(editor->hasPendingParameterChanges());
        EXPECT_NEAR(dial.dial->getValue(), 0.81f, 1e-5) << "the last value set (2000 % 101 = 81)";

        editor->detachFromContainer();
        editor->forget();
        clipper->forget();
    }
    gui::installWindowSystem(nullptr);
}

}  // namespace
