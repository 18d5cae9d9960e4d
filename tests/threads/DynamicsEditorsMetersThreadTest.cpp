// The dynamics editors' meters while the audio thread renders: the compressor's, limiter's and
// multiband limiter's editors are shown in a frame and painted beside the processing, and the
// trance gate's state is loaded on a worker beside the idle passes. Under the thread sanitizer
// they share only the relaxed gains and peaks and the menu's refresh flag.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/fx/CFXCompressorEditor.h"
#include "source/editor/fx/CFXLimiterEditor.h"
#include "source/editor/fx/CFXMBLimiterEditor.h"
#include "source/editor/fx/CFXTranceGateEditor.h"
#include "source/editor/fx/CGainReductionView.h"
#include "source/fx/effects/CFXCompressor.h"
#include "source/fx/effects/CFXLimiter.h"
#include "source/fx/effects/CFXMBLimiter.h"
#include "source/fx/effects/CFXTranceGate.h"
#include "support/DisplayCanvas.h"
#include "support/TestSupport.h"

namespace {

// Renders blocks of the sine on its own thread until told to stop, as the host's audio thread.
class DynamicsAudioThread {
public:
    DynamicsAudioThread(CInsertFX* effect, float amplitude, int blocks)
        : thread_([this, effect, amplitude, blocks] {
              std::vector<float> left = testsupport::sine(1000.0, 44100.0, 64 * 8, amplitude);
              std::vector<float> outLeft(64), outRight(64);
              FXTransport transport;
              for (int block = 0; block < blocks; ++block) {
                  float* inputs[2] = {left.data() + 64 * (block % 8), left.data() + 64 * (block % 8)};
                  float* outputs[2] = {outLeft.data(), outRight.data()};
                  effect->process(inputs, outputs, &transport, 64);
              }
              done_ = true;
          })
    {
    }
    ~DynamicsAudioThread() { thread_.join(); }
    bool done() const { return done_.load(); }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Idle passes and paints of the frame until the audio thread is done.
void paintWhileRendering(Merra::CFrame& frame, const DynamicsAudioThread& audio)
{
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 572, 320);
    while (!audio.done()) {
        frame.notify(nullptr, Notify::kOnEditorIdle);
        frame.setDirty(true);
        frame.draw(canvas->context());
    }
    frame.setDirty(true);
    frame.draw(canvas->context());
}

TEST(DynamicsEditorsThreads, TheMetersReadTheRenderedGainsBesideTheAudioThread)
{
    gui::installWindowSystem(std::make_unique<gui::FakeWindowSystem>());
    gui::activeWindowSystem().pump();  // this thread becomes the GUI thread
    {
        Merra::CFrame frame(Merra::CRect(0, 0, 572, 320));
        auto* area = new Merra::CViewContainer(Merra::CRect(0, 0, 572, 320));
        frame.addView(area);

        // A sine 20 dB over the threshold at ratio 4.
        auto* compressor = new CFXCompressor;
        compressor->setSampleRate(44100.0f);
        compressor->getProperty(CFXCompressor::kThreshold)->setValue(0.1f);
        compressor->getProperty(CFXCompressor::kRatio)->setValue(4.0f);
        compressor->createEditor();
        auto* editor = dynamic_cast<Merra::CFXCompressorEditor*>(compressor->getEditor());
        ASSERT_NE(editor, nullptr);
        compressor->attachEditorContext(area);
        {
            DynamicsAudioThread audio(compressor, 1.0f, 700);
            paintWhileRendering(frame, audio);
        }
        const float gain = compressor->getCore().getCurrentGain();
        EXPECT_NEAR(20.0 * std::log10(gain), -15.0, 1.0);
        Merra::CGainReductionView* meter = editor->getGainView();
        EXPECT_EQ(meter->getShownGain(), gain) << "the last paint took the settled gain";
        const Merra::CRect m = meter->getViewSize();
        EXPECT_NEAR(meter->getBarRect().left, (m.right - 2) - (m.getWidth() - 4) * Merra::decibelShare(gain), 1.0);
        compressor->detachEditor();
        compressor->forget();

        auto* limiter = new CFXLimiter;
        limiter->setSampleRate(44100.0f);
        limiter->createEditor();
        auto* limiterEditor = dynamic_cast<Merra::CFXLimiterEditor*>(limiter->getEditor());
        limiter->attachEditorContext(area);
        {
            DynamicsAudioThread audio(limiter, 2.0f, 300);
            paintWhileRendering(frame, audio);
        }
        EXPECT_NEAR(20.0 * std::log10(limiterEditor->getShownGain()), -6.0, 0.5);
        limiter->detachEditor();
        limiter->forget();

        auto* bands = new CFXMBLimiter;
        bands->setSampleRate(44100.0f);
        bands->createEditor();
        bands->attachEditorContext(area);
        {
            DynamicsAudioThread audio(bands, 1.0f, 300);
            paintWhileRendering(frame, audio);
        }
        bands->detachEditor();
        bands->forget();
    }
    gui::installWindowSystem(nullptr);
}

TEST(DynamicsEditorsThreads, AStateLoadedOnAWorkerOnlyFlagsTheGateMenu)
{
    gui::installWindowSystem(std::make_unique<gui::FakeWindowSystem>());
    gui::activeWindowSystem().pump();
    {
        auto* gate = new CFXTranceGate(nullptr);
        gate->setGateIndex(5);
        void* data = nullptr;
        int32_t size = 0;
        gate->getChunk(&data, &size);
        const std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        gate->createEditor();
        auto* editor = dynamic_cast<Merra::CFXTranceGateEditor*>(gate->getEditor());
        ASSERT_NE(editor, nullptr);
        std::atomic<bool> done{false};
        std::thread loader([&] {
            for (int i = 0; i < 200; ++i)
                gate->setChunk(chunk.data(), int32_t(chunk.size()));
            done = true;
        });
        while (!done.load())
            editor->notify(nullptr, Notify::kOnEditorIdle);
        loader.join();
        editor->notify(nullptr, Notify::kOnEditorIdle);
        EXPECT_FALSE(editor->isMenuStale());
        EXPECT_EQ(gate->getGateIndex(), 5);
        gate->forget();
    }
    gui::installWindowSystem(nullptr);
}

}  // namespace
