#include "source/editor/fx/CKDR_StereoShifter_Editor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/CMono2StereoDisplay.h"
#include "source/editor/fx/CSpectrum.h"
#include "source/fx/effects/CKDR_StereoShifter.h"
#include "support/DisplayCanvas.h"
#include "support/TestSupport.h"

namespace {

// The audio thread processes the shifter while its editor is shown, storing band levels every
// 25 ms; the GUI thread runs idle passes and paints that hand them to the spectrum. Under the
// thread sanitizer the two share only the stored levels and their count.
TEST(CKDR_StereoShifter_EditorThreads, ProcessingBesideIdlePassesAndPaintsSharesOnlyTheStoredLevels)
{
    gui::installWindowSystem(std::make_unique<gui::FakeWindowSystem>());
    gui::activeWindowSystem().pump();  // this thread becomes the GUI thread
    {
        auto* shifter = new CKDR_StereoShifter;
        shifter->setSampleRate(44100.0f);
        shifter->setBlockSize(64);
        shifter->createEditor();
        auto* editor = dynamic_cast<CKDR_StereoShifter_Editor*>(shifter->getEditor());
        ASSERT_NE(editor, nullptr);
        Merra::CFrame frame(Merra::CRect(0, 0, 572, 320));
        auto* area = new Merra::CViewContainer(Merra::CRect(0, 0, 572, 320));
        frame.addView(area);
        shifter->attachEditorContext(area);
        ASSERT_TRUE(editor->hasOpenFrame());

        std::atomic<bool> done{false};
        std::thread audio([&] {
            std::vector<float> left = testsupport::sine(2000.0, 44100.0, 64);
            std::vector<float> right = left;
            std::vector<float> outLeft(64), outRight(64);
            float* inputs[2] = {left.data(), right.data()};
            float* outputs[2] = {outLeft.data(), outRight.data()};
            FXTransport transport;
            for (int block = 0; block < 1000; ++block)
                shifter->process(inputs, outputs, &transport, 64);
            done = true;
        });
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 572, 320);
        while (!done.load()) {
            editor->notify(nullptr, Notify::kOnEditorIdle);
            frame.draw(canvas->context());
        }
        audio.join();
        // 64,000 frames: a refresh at the first block and every 18 blocks after it.
        EXPECT_EQ(editor->getSpectrumUpdates(), 56u);
        editor->notify(nullptr, Notify::kOnEditorIdle);
        for (int32_t i = 0; i < 12; ++i)
            EXPECT_EQ(editor->getSpectrumDisplay()->getValues()[i], editor->getSpectrumLevel(i)) << i;

        shifter->detachEditor();
        shifter->forget();
    }
    gui::installWindowSystem(nullptr);
}

}  // namespace
