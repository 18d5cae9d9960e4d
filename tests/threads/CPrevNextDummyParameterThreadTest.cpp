// The next-preset parameter moved by a MIDI controller on the audio thread: the step reaches the
// open frame only on the GUI thread, at its next pump, once per rise of the controller.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/MidiRecord.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CView.h"
#include "platform/gui/window/WindowSystem.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CMidi2ParameterHandler.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "support/ScratchConfig.h"

namespace {

constexpr const char* kNextPresetOnController64 =
    "<?xml version=\"1.0\" ?><Midimap><midi_controller cc_index=\"64\"><parameter type=\"1\" "
    "param_id=\"@NextPreset\" /></midi_controller></Midimap>";

// Writes down the thread of every "Notify:NextPreset" that reaches it.
class NextPresetThreadRecorder : public Merra::CView {
public:
    NextPresetThreadRecorder() : CView(Merra::CRect(0, 0, 1, 1)) {}
    Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override
    {
        if (message == Notify::NextPreset) {
            std::lock_guard<std::mutex> guard(lock);
            threads.push_back(std::this_thread::get_id());
        }
        return CView::notify(sender, message);
    }
    std::vector<std::thread::id> heard()
    {
        std::lock_guard<std::mutex> guard(lock);
        return threads;
    }

private:
    std::mutex lock;
    std::vector<std::thread::id> threads;
};

// One block's events: controller 64 at the value.
void playController64(CQuorvel& core, int32_t value)
{
    Ostra::MidiList events(1);
    events[0].bytes[0] = 0xB0;
    events[0].bytes[1] = 64;
    events[0].bytes[2] = uint8_t(value);
    core.processMidi(events);
}

}  // namespace

TEST(CPrevNextDummyParameterThread, AControllerOnTheAudioThreadStepsThePresetOnTheGuiThread)
{
    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{""};
    auto core = std::make_unique<CQuorvel>(nullptr);
    core->getMidiControllerMap()->loadMapXml(kNextPresetOnController64);
    CQuorvelEditor* editor = core->getQuorvelEditor();
    int parent = 0;
    editor->open(&parent);
    gui::WindowSystem& system = gui::activeWindowSystem();
    system.pump();
    auto* recorder = new NextPresetThreadRecorder();
    // First in the frame: a view that answers the step cannot hide it.
    editor->getFrame()->addViewBefore(recorder, editor->getFrame()->getView(0));
    const std::thread::id gui = std::this_thread::get_id();

    // 0, 1, 0.3, 0.9: two rises.
    std::thread audio([&] {
        for (int32_t value : {0, 127, 38, 115})
            playController64(*core, value);
    });
    audio.join();
    EXPECT_TRUE(recorder->heard().empty()) << "nothing before the GUI thread pumps";
    system.pump();
    EXPECT_EQ(recorder->heard(), std::vector<std::thread::id>(2, gui));

    // Rises while the GUI thread pumps: each one heard once, all on the GUI thread.
    constexpr int32_t kRises = 40;
    std::atomic<bool> done{false};
    std::thread player([&] {
        for (int32_t i = 0; i < kRises; ++i) {
            playController64(*core, 0);
            playController64(*core, 127);
        }
        done.store(true);
    });
    while (!done.load())
        system.pump();
    player.join();
    system.pump();
    EXPECT_EQ(recorder->heard(), std::vector<std::thread::id>(2 + kRises, gui));

    editor->getFrame()->removeView(recorder, false);
    recorder->forget();
    editor->close();
}
