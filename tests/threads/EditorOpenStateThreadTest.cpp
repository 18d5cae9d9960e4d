// The editor opened and closed on the GUI thread while the host's thread tells the core messages
// and automates a parameter and the audio thread renders: both ask whether the editor is open
// and which frame it has (to post to the GUI loop, to keep the shown voice count) while the GUI
// thread sets them. Work posted for a closed editor is dropped, and once it opens again a
// host's message reaches its frame on the GUI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "lib/Merra_CFrame.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "support/MessageRecorderView.h"
#include "support/editor/OpenCoreEditor.h"
#include "support/engine/HostTrafficRig.h"

namespace {

constexpr int32_t kOpenings = 5;
constexpr int32_t kVolumeRow = 0;
constexpr int32_t kRoundsPerMessage = 25;
const char kHostMessage[] = "Notify:OpenStateTest";

}  // namespace

TEST(EditorOpenStateThread, TheHostAndTheAudioThreadAskWhileTheGuiThreadOpensAndCloses)
{
    testsupport::OpenCoreEditor open;  // this thread is the GUI thread
    CQuorvel* core = open.core.get();
    CQuorvelEditor* editor = open.editor;
    gui::WindowSystem& windows = open.windows;
    editor->close();
    core->setSampleRate(44100.0);
    core->setBlockSize(256);
    CQuorvelParam* volume = core->getModuleParam(kModuleOscillator, 0, kVolumeRow);
    ASSERT_NE(volume, nullptr);

    std::atomic<bool> done{false};
    std::atomic<int64_t> notFinite{0};
    std::atomic<int32_t> hostRounds{0};
    std::atomic<int64_t> rendered{0};
    std::thread audio([&] {
        enginetest::TrafficBlocks blocks(256);
        while (!done.load()) {
            notFinite += blocks.render(*core);
            rendered.fetch_add(1);
            // A host's callback pace, still many blocks in every opening and closing: rendering
            // back to back took the core the GUI thread's openings needed.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    std::thread host([&] {
        for (int32_t round = 0; !done.load(); ++round) {
            // A message goes through the whole view tree: one in a while.
            if (round % kRoundsPerMessage == 0)
                core->notify(kHostMessage);
            volume->setNormalized(0.001f * float(round % 1000), 0);
            hostRounds.fetch_add(1);
            // Paced, so that the GUI loop keeps up with the messages it is handed.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // Blocks rendered while an opening or a closing ran.
    int64_t renderedDuring = 0;
    for (int32_t opening = 0; opening < kOpenings; ++opening) {
        const int64_t beforeOpening = rendered.load();
        editor->open(&open.parent);
        renderedDuring += rendered.load() - beforeOpening;
        for (int32_t pass = 0; pass < 10; ++pass) {
            windows.pump();
            editor->idle();
        }
        const int64_t beforeClosing = rendered.load();
        editor->close();
        renderedDuring += rendered.load() - beforeClosing;
        windows.pump();
    }
    EXPECT_GT(renderedDuring, 0) << "the audio thread asked while the editor opened and closed";
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(editor->getFrame(), nullptr);

    // Open once more: a message told now reaches the new frame.
    editor->open(&open.parent);
    auto* view = new testsupport::MessageRecorderView;
    editor->getFrame()->addView(view);
    const int32_t roundsBefore = hostRounds.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((view->count(kHostMessage) == 0 || hostRounds.load() == roundsBefore) && std::chrono::steady_clock::now() < deadline)
        windows.pump();
    done.store(true);
    host.join();
    audio.join();
    windows.pump();

    EXPECT_GT(view->count(kHostMessage), 0) << "the host's messages reach the reopened editor";
    EXPECT_EQ(notFinite.load(), 0);
    EXPECT_EQ(windows.offThreadCalls(), 0);
}
