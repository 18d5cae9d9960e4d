// A host thread tells the core a message (as a state load or a load's job does) and automates a
// parameter while the GUI thread pumps the window loop and runs the editor's idle passes: the
// open frame's views hear the messages and the parameter's changes on the GUI thread only, every
// message arrives, and the last value reaches them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "lib/Merra_CFrame.h"
#include "lib/Merra_CView.h"
#include "platform/gui/window/WindowSystem.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "support/ScratchConfig.h"
#include "support/SideThreadRounds.h"

namespace {

constexpr int32_t kRounds = 400;
constexpr int32_t kVolumeRow = 0;
// A message no view of the product answers, so that only the recorder acts on it.
const char kHostMessage[] = "Notify:HostThreadTest";

// A view that notes every message and parameter change reaching it off the thread it expects.
class ThreadRecordingView : public Merra::CView {
public:
    explicit ThreadRecordingView(std::thread::id guiThread) : CView(Merra::CRect(0, 0, 10, 10)), guiThread_(guiThread) {}

    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override
    {
        note();
        if (message == kHostMessage)
            messages.fetch_add(1);
        return CView::notify(sender, message);
    }
    void updateFromParameter(Ostra::IPluginParameter* parameter) override
    {
        note();
        parameterUpdates.fetch_add(1);
        shownValue.store(float(parameter->getNormalized()));
    }

    std::atomic<int32_t> offThread{0};
    std::atomic<int32_t> messages{0};
    std::atomic<int32_t> parameterUpdates{0};
    std::atomic<float> shownValue{-1.0f};

private:
    void note()
    {
        if (std::this_thread::get_id() != guiThread_)
            offThread.fetch_add(1);
    }

    const std::thread::id guiThread_;
};

}  // namespace

TEST(CQuorvelEditorMessagesThread, AHostsMessagesAndAutomationReachTheViewsOnTheGuiThread)
{
    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{""};
    auto core = std::make_unique<CQuorvel>(nullptr);
    CQuorvelEditor* editor = core->getQuorvelEditor();
    int parent = 0;
    editor->open(&parent);
    gui::WindowSystem& windows = gui::activeWindowSystem();
    windows.pump();  // this thread is the GUI thread
    auto* view = new ThreadRecordingView(std::this_thread::get_id());
    editor->getFrame()->addView(view);
    CQuorvelParam* volume = core->getModuleParam(kModuleOscillator, 0, kVolumeRow);
    ASSERT_NE(volume, nullptr);
    editor->registerView(view, volume);

    const float lastValue = 0.75f;

    std::atomic<bool> done{false};
    std::atomic<int32_t> passes{0};
    std::thread host([&] {
        for (int32_t round = 0; round < kRounds; ++round) {
            core->notify(kHostMessage);
            volume->setNormalized(round + 1 == kRounds ? lastValue : 0.01f * float(round), 0);
        }
        testsupport::awaitCountBeside(passes);
        done.store(true);
    });
    while (!done.load()) {
        windows.pump();
        editor->idle();
        ++passes;
    }
    host.join();
    windows.pump();
    editor->idle();

    EXPECT_GT(passes.load(), 0);
    EXPECT_EQ(view->offThread.load(), 0) << "a view heard a message or a change on the host's thread";
    EXPECT_EQ(view->messages.load(), kRounds) << "every message reached the frame";
    EXPECT_GT(view->parameterUpdates.load(), 0);
    EXPECT_FLOAT_EQ(view->shownValue.load(), lastValue) << "the last automated value reached the view";
    editor->unregisterView(view, volume);
    editor->close();
}
