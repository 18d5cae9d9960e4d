// Core messages told on a host's thread reach the open frame through the GUI loop. A page that
// shows or hides itself on such a message (as the tab restore after a state load does) changes
// its visibility while a timer's display, on its own thread, asks under the frame lock whether
// it shows: every message arrives, and the display's question never meets a half-made change.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CViewContainer.h"
#include "source/editor/panels/CEnvelopeStateLED.h"
#include "source/engine/modules/ModuleType.h"
#include "support/editor/OpenCoreEditor.h"

namespace {

constexpr int32_t kMessages = 2000;
// A message no view of the product answers.
const char kToggleMessage[] = "Notify:PostedToggleTest";

// A page that toggles its visibility at each of the test's messages, as a tab page does when a
// restored state selects another tab.
class TogglingPage : public Merra::CViewContainer {
public:
    explicit TogglingPage(const Merra::CRect& size) : CViewContainer(size) {}

    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override
    {
        if (message == kToggleMessage) {
            setVisible(!isVisible());
            toggles.fetch_add(1);
        }
        return CViewContainer::notify(sender, message);
    }

    std::atomic<int32_t> toggles{0};
};

}  // namespace

TEST(PostedFrameMessagesThread, APageShownAndHiddenByPostedMessagesMeetsATimersVisibilityQuestion)
{
    testsupport::OpenCoreEditor open;  // this thread is the GUI thread
    CQuorvel* core = open.core.get();
    gui::WindowSystem& windows = open.windows;
    Merra::CFrame* frame = open.editor->getFrame();
    auto* page = new TogglingPage(Merra::CRect(0, 0, 100, 60));
    auto* light = new Merra::CEnvelopeStateLED(Merra::CRect(10, 10, 24, 24), kModuleAmp, 0, core);
    page->addView(light);
    frame->addView(page);

    std::atomic<bool> done{false};
    std::atomic<int32_t> ticks{0};
    std::thread timer([&] {
        while (!done.load()) {
            light->onTimer(Merra::CEnvelopeStateLED::kPollIntervalMs);
            ticks.fetch_add(1);
            // A nap rather than a yield: still many ticks beside each toggle, and the GUI
            // thread keeps its core on a two-core machine.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    std::thread host([&] {
        for (int32_t n = 0; n < kMessages; ++n)
            core->notify(kToggleMessage);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (page->toggles.load() < kMessages && std::chrono::steady_clock::now() < deadline)
        windows.pump();
    host.join();
    windows.pump();
    done.store(true);
    timer.join();

    EXPECT_EQ(page->toggles.load(), kMessages) << "every message reached the page";
    EXPECT_TRUE(page->isVisible()) << "an even number of toggles leaves it shown";
    EXPECT_GT(ticks.load(), 0);
    EXPECT_EQ(windows.offThreadCalls(), 0);
}
