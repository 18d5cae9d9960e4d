// The file view's preview marks while the audio thread reports the preview's position: the list
// paints and its repaint timer runs on this thread, the engine renders on another, and the
// thread sanitizer sees no race; the position the list shows moves forward.
#include "source/content/browser/CFileView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "framework/IProcessContext.h"
#include "lib/Merra_CDrawContext_AGG.h"
#include "source/content/browser/CDrivesFolder.h"
#include "source/engine/CQuorvel.h"
#include "source/files/WavWriter.h"
#include "support/DisplayCanvas.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"

namespace {

TEST(CFileViewPreviewThread, TheListPaintsWhileTheAudioThreadReportsThePosition)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("qv-fileview-thread");
    const std::string path = (folder / "tone.wav").string();
    std::vector<float> tone = testsupport::sine(441.0, 44100.0, 88200, 0.5f);
    float* channels[2] = {tone.data(), tone.data()};
    Core::writeWavStereo16(path.c_str(), channels, int32_t(tone.size()), 44100.0f, nullptr, 0);

    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setSampleRate(44100.0);
    Merra::CDrivesFolder item("thread", nullptr, nullptr);
    item.setPath(folder.string() + "/");
    item.setExpanded(true);
    auto* list = new Merra::CFileView(Merra::CRect(0, 0, 200, 100), nullptr, nullptr, &core);
    list->setFolder(&item);
    list->setSelectedRow(0, true);
    list->onRowSelected(0);
    ASSERT_TRUE(list->isPreviewPlaying());

    std::atomic<bool> rendering{true};
    // The render starts once the list paints: an idle engine renders 150 blocks faster than
    // the canvas below is made, and the two threads would not meet.
    std::atomic<bool> painting{false};
    std::thread audio([&] {
        while (!painting)
            std::this_thread::yield();
        std::vector<std::vector<float>> buffers(CQuorvel::kNumChannels, std::vector<float>(256));
        std::vector<float*> pointers;
        for (auto& buffer : buffers)
            pointers.push_back(buffer.data());
        for (int32_t b = 0; b < 150; ++b) {
            Ostra::CProcessContext context(nullptr, 0, pointers.data(), CQuorvel::kNumChannels, nullptr, 256);
            core.process(&context);
        }
        rendering = false;
    });
    float highest = 0.0f;
    displaytest::AggCanvas canvas(200, 100);
    do {
        list->onTimer(30);
        list->drawRect(canvas.context(), list->getViewSize());
        highest = std::max(highest, list->getPreviewPosition());
        painting = true;
    } while (rendering);
    audio.join();
    highest = std::max(highest, list->getPreviewPosition());
    EXPECT_GT(highest, 0.1f) << "150 blocks of 256 frames are more than a tenth of two seconds";
    list->forget();  // stops the preview before the view goes
    EXPECT_FALSE(static_cast<CAudioPreviews&>(core).isPlaying());
    std::filesystem::remove_all(folder);
}

}  // namespace
