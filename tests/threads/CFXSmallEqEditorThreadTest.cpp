/*
 * Follows the equaliser's spectrum from the audio thread's process() calls to the analyses made on
 * the GUI thread, and checks that some were made, but no more than there were buffers for. The
 * audio thread is joined before the last buffers are worked off and the counts compared, so
 * nothing new can arrive in between.
 */
#include "source/editor/fx/CFXSmallEqEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "Controls/Merra_CFFTRenderer.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/EditorNotifications.h"
#include "source/fx/effects/CFXMasterEQ.h"
#include "support/CountingSmallEqEditor.h"
#include "support/DisplayCanvas.h"

namespace {

// The equaliser renders a sine on the audio thread while the GUI thread runs idle passes,
// paints and lays the editor out again from the skin (which replaces its spectrum renderer):
// the audio side only hands buffers over, every analysis runs here.
TEST(CFXSmallEqEditorThreads, TheSpectrumFeedBesideIdlePassesPaintsAndAReskin)
{
    gui::installWindowSystem(std::make_unique<gui::FakeWindowSystem>());
    gui::activeWindowSystem().pump();  // this thread becomes the GUI thread
    {
        // Must stand before createEditor(), which then builds the counting editor that the cast
        // below expects.
        testsupport::CountingSmallEqEditors countingEditors;
        auto* eq = new CFXMasterEQ;
        eq->setSampleRate(44100.0f);
        eq->createEditor();
        auto* editor = dynamic_cast<testsupport::CountingSmallEqEditor*>(eq->getEditor());
        ASSERT_NE(editor, nullptr);
        Merra::CFrame frame(Merra::CRect(0, 0, 600, 340));
        auto* area = new Merra::CViewContainer(Merra::CRect(0, 0, 572, 320));
        frame.addView(area);
        editor->attachToContainer(area);
        ASSERT_TRUE(editor->isShown());

        std::atomic<bool> done{false};
        std::atomic<int> blocks{0};
        std::thread audio([&] {
            std::vector<float> left(256), right(256), outL(256), outR(256);
            float* inputs[2] = {left.data(), right.data()};
            float* outputs[2] = {outL.data(), outR.data()};
            // Goes on past done until 64 blocks are rendered, so a GUI loop that ends early still
            // leaves 16384 samples processed.
            for (int n = 0; !done.load() || blocks.load() < 64; ++n) {
                // The phase runs on across blocks: block 1 starts at sample 256, where block 0
                // stopped, so the sine has no jumps.
                for (size_t i = 0; i < left.size(); ++i)
                    left[i] = right[i] = std::sin(0.1f * float(n * 256 + int(i)));
                eq->process(inputs, outputs, nullptr, 256);
                blocks.fetch_add(1);
            }
        });
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 600, 340);
        for (int round = 0; round < 40; ++round) {
            editor->notify(nullptr, Notify::kOnEditorIdle);
            frame.setDirty(true);
            frame.draw(canvas->context());
            // True in rounds 5, 15, 25 and 35, so each new layout has idle passes and paints both
            // before and after it.
            if (round % 10 == 5) {
                editor->removeAll(true);
                editor->applySkinLayout();
            }
        }
        done = true;
        audio.join();
        // Works off what is still pending; this ends because the audio thread no longer adds to
        // it.
        while (editor->analyzePendingSpectrum()) {
        }
        EXPECT_GE(blocks.load(), 64);
        EXPECT_GT(editor->getAnalysisCount(), 0);
        EXPECT_LE(editor->getAnalysisCount(), editor->curveRefreshes()) << "at most one analysis per buffer";

        // The editor is detached while its effect still lives; only the effect is then released,
        // as it created the editor.
        editor->detachFromContainer();
        eq->forget();
    }
    gui::installWindowSystem(nullptr);
}

}  // namespace
