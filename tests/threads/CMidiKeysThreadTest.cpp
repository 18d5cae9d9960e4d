// Key calls from another thread (the audio thread's note paths) while the GUI thread paints the
// keyboard and runs the editor's idle passes: the calls take no frame lock and the last state
// shows at the next idle pass.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "lib/Merra_CFrame.h"
#include "skin/SkinModelTestSupport.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/views/CMidiKeys.h"
#include "source/engine/CQuorvel.h"
#include "support/DisplayCanvas.h"
#include "support/ScratchConfig.h"

namespace {

constexpr int32_t kKeyCalls = 10000;

// On for even calls, off for odd ones, over four octaves; note 60 ends on, 61 off.
void playKeysFromAnotherThread(Merra::CMidiKeys* keys, std::atomic<int32_t>& done)
{
    for (int32_t i = 0; i < kKeyCalls; ++i) {
        const int32_t note = 36 + i % 48;
        if (i % 2 == 0)
            keys->setKeyOn(0, note);
        else
            keys->setKeyOff(0, note);
        done.fetch_add(1, std::memory_order_relaxed);
    }
}

}  // namespace

TEST(CMidiKeysThread, KeyCallsFromAnotherThreadTakeNoFrameLockAndShowAtTheNextIdlePass)
{
    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{""};
    auto core = std::make_unique<CQuorvel>(nullptr);
    CQuorvelEditor* editor = core->getQuorvelEditor();
    int parent = 0;
    editor->open(&parent);
    // The editor opened on the factory skin; a small keyboard instead of its.
    skin.load({{"editor/skin.txt", "keys.white_size=(0,0),(10,60)\nkeys.black_size=(10,0),(6,36)\nkeys.width_of_one=10\n"}});
    Merra::CFrame* frame = editor->getFrame();
    Merra::CMidiKeys::CInfo info;
    info.rect = Merra::CRect(0, 0, 600, 60);
    info.core = core.get();
    info.heightOfOne = 60;
    info.startKey = 24;
    info.numKeys = 85;
    Merra::CMidiKeys* keys = info.create();
    frame->addView(keys);
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 600, 60);

    // With the frame lock held here for the whole run, every call still completes: none waits
    // for it.
    {
        std::atomic<int32_t> done{0};
        Merra::CFrameLock lock(frame);
        auto calls = std::async(std::launch::async, [&] { playKeysFromAnotherThread(keys, done); });
        const bool finished = calls.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
        EXPECT_TRUE(finished) << "a key call waited for the frame lock";
        if (finished) {
            EXPECT_EQ(done.load(), kKeyCalls);
        } else {
            // Let the stuck thread go before the lock's scope ends.
            frame->unlock();
            calls.wait();
            frame->lock();
        }
    }

    // Beside painting and idle passes: no race (the thread sanitizer watches).
    // The calls wait for the GUI thread to reach its passes, so that they overlap even when a
    // loaded machine schedules the GUI thread late.
    std::atomic<int32_t> done{0};
    std::atomic<bool> passing{false};
    std::thread audio([&] {
        while (!passing.load())
            std::this_thread::yield();
        playKeysFromAnotherThread(keys, done);
    });
    passing = true;
    do {
        editor->idle();
        {
            Merra::CFrameLock lock(frame);
            keys->draw(canvas->context());
        }
    } while (done.load(std::memory_order_relaxed) < kKeyCalls);
    audio.join();
    editor->idle();
    keys->setDirty(false);
    std::thread last([&] { keys->setKeyOn(0, 60); });
    last.join();
    EXPECT_TRUE(keys->isRedrawRequested());
    EXPECT_FALSE(keys->isDirty());
    editor->idle();
    EXPECT_TRUE(keys->isDirty()) << "the idle pass after the last call asks for the redraw";
    keys->draw(canvas->context());
    EXPECT_TRUE(keys->getKey(60).pressed);
    EXPECT_FALSE(keys->getKey(61).pressed);
    editor->close();
    EXPECT_EQ(core->getKeyboardDisplay(), nullptr);
}
