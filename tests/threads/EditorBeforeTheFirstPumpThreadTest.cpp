// A host that opens and closes the editor before its first idle: no thread has pumped the
// window loop yet, so the thread that opened the editor stands for the GUI thread. Meanwhile
// the host's thread tells the core messages and automates a parameter, and each asks whether it
// may reach the frame while the frames come and go; what it tells waits for the loop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "lib/Merra_CFrame.h"
#include "platform/gui/window/ActiveGuiThread.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "platform/gui/window/WindowSystem.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "support/MessageRecorderView.h"
#include "support/ScratchConfig.h"

namespace {

constexpr int32_t kOpenings = 6;
constexpr int32_t kVolumeRow = 0;
constexpr int32_t kRoundsPerMessage = 25;
const char kHostMessage[] = "Notify:BeforeFirstPumpTest";

// A window system no thread has pumped yet, the default again afterwards.
struct UnpumpedWindows {
    UnpumpedWindows()
    {
        auto owned = std::make_unique<gui::FakeWindowSystem>();
        system = owned.get();
        gui::installWindowSystem(std::move(owned));
    }
    ~UnpumpedWindows() { gui::installWindowSystem(nullptr); }
    gui::FakeWindowSystem* system;
};

}  // namespace

TEST(EditorBeforeTheFirstPump, TheHostAsksForTheViewThreadWhileFramesComeAndGo)
{
    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{""};
    UnpumpedWindows windows;
    auto core = std::make_unique<CQuorvel>(nullptr);
    CQuorvelEditor* editor = core->getQuorvelEditor();
    CQuorvelParam* volume = core->getModuleParam(kModuleOscillator, 0, kVolumeRow);
    ASSERT_NE(volume, nullptr);
    int parent = 0;

    std::atomic<bool> done{false};
    std::atomic<int32_t> hostRounds{0};
    std::thread host([&] {
        for (int32_t round = 0; !done.load(); ++round) {
            if (round % kRoundsPerMessage == 0)
                core->notify(kHostMessage);
            volume->setNormalized(0.001f * float(round % 1000), 0);
            hostRounds.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    for (int32_t opening = 0; opening < kOpenings; ++opening) {
        editor->open(&parent);
        editor->idle();
        editor->close();
    }
    ASSERT_EQ(gui::activeGuiThread(), std::thread::id()) << "no thread pumped yet";

    // Open once more: what the host tells now waits for the loop's first pump.
    editor->open(&parent);
    auto* view = new testsupport::MessageRecorderView;
    editor->getFrame()->addView(view);
    const int32_t roundsBefore = hostRounds.load();
    while (hostRounds.load() < roundsBefore + 2 * kRoundsPerMessage)
        std::this_thread::yield();
    EXPECT_EQ(view->count(kHostMessage), 0) << "nothing reached the frame on the host's thread";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (view->count(kHostMessage) == 0 && std::chrono::steady_clock::now() < deadline)
        windows.system->pump();
    done.store(true);
    host.join();
    windows.system->pump();

    EXPECT_GT(hostRounds.load(), kOpenings) << "the host's thread met the openings";
    EXPECT_GT(view->count(kHostMessage), 0) << "the first pump hands the host's messages to the frame";
    EXPECT_EQ(windows.system->offThreadCalls(), 0);
    editor->close();
}
