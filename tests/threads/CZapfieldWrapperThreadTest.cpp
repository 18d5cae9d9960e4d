// The game view's calls across threads: the GUI timer's updates, the GUI thread's draws and
// MIDI feeders never overlap in the game, MIDI arrives in order at the next tick, and a sender
// never waits for a long update.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "lib/Merra_CViewContainer.h"
#include "source/game/host/CZapfieldWrapper.h"
#include "support/DisplayCanvas.h"
#include "support/ScratchConfig.h"
#include "support/TimerStepper.h"
#include "support/game/GameTestScopes.h"
#include "support/game/RecordingGame.h"

namespace zapfieldwrapperthreadtest {

using gametest::RecordingGame;

std::string midiText(int feeder, int index) { return "midi 90 " + std::to_string(feeder) + " " + std::to_string(index) + " 0"; }

class CZapfieldWrapperThreads : public testing::Test {
protected:
    CZapfieldWrapperThreads() : view(new Merra::CZapfieldWrapper(Merra::CRect(0, 0, 779, 394), nullptr))
    {
        game = RecordingGame::installIn(*view);
    }
    ~CZapfieldWrapperThreads() override { view->forget(); }

    static void send(Merra::CZapfieldWrapper& target, int feeder, int index)
    {
        const uint8_t bytes[4] = {0x90, uint8_t(feeder), uint8_t(index), 0};
        target.sendMidi(bytes);
    }

    testsupport::ScratchConfig config;
    gametest::PaletteScope palette;
    testsupport::TimerStepper timer;
    Merra::CZapfieldWrapper* view;
    RecordingGame* game;
};

TEST_F(CZapfieldWrapperThreads, UpdatesDrawsAndMidiFromThreeThreadsNeverOverlapAndArriveInOrder)
{
    constexpr int kFeeders = 2;
    constexpr int kMessages = 100;
    std::atomic<bool> done{false};
    std::thread ticks([&] {
        while (!done.load())
            timer.pass();
    });
    std::thread gui([&] {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 40, 20);
        // At least a few paints, however soon the others finish.
        for (int paints = 0; paints < 20 || !done.load(); ++paints)
            view->draw(canvas->context());
    });
    std::vector<std::thread> feeders;
    for (int f = 0; f < kFeeders; ++f)
        feeders.emplace_back([&, f] {
            for (int i = 0; i < kMessages; ++i) {
                send(*view, f, i);
                std::this_thread::yield();
            }
        });
    for (std::thread& feeder : feeders)
        feeder.join();
    // The next tick after the last message delivers it.
    const size_t wanted = kFeeders * kMessages;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (game->callsOf("midi").size() < wanted && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    done = true;
    ticks.join();
    gui.join();

    EXPECT_EQ(game->overlaps, 0);
    const std::vector<std::string> midi = game->callsOf("midi");
    ASSERT_EQ(midi.size(), wanted);
    for (int f = 0; f < kFeeders; ++f) {
        std::vector<std::string> own, expected;
        for (const std::string& call : midi)
            if (call.rfind("midi 90 " + std::to_string(f) + " ", 0) == 0)
                own.push_back(call);
        for (int i = 0; i < kMessages; ++i)
            expected.push_back(midiText(f, i));
        EXPECT_EQ(own, expected) << "feeder " << f;
    }
    EXPECT_FALSE(game->callsOf("update").empty());
    EXPECT_FALSE(game->callsOf("draw").empty());
}

TEST_F(CZapfieldWrapperThreads, SendingMidiDuringA200MsUpdateNeverWaits)
{
    std::atomic<bool> inUpdate{false};
    std::atomic<bool> holdNext{true};
    game->onUpdate = [&] {
        if (!holdNext.exchange(false))
            return;
        inUpdate = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        inUpdate = false;
    };
    std::thread tick([&] { timer.pass(); });
    while (!inUpdate.load())
        std::this_thread::yield();
    double slowestMs = 0.0;
    for (int i = 0; i < 10; ++i) {
        const auto start = std::chrono::steady_clock::now();
        send(*view, 1, i);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        slowestMs = std::max(slowestMs, took.count());
    }
    EXPECT_TRUE(inUpdate.load()) << "all ten were sent while the update ran";
    EXPECT_LT(slowestMs, 1.0);
    tick.join();
    EXPECT_TRUE(game->callsOf("midi").empty()) << "they wait for the next tick";

    ASSERT_TRUE(timer.pass());
    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i)
        expected.push_back(midiText(1, i));
    EXPECT_EQ(game->callsOf("midi"), expected);
    EXPECT_EQ(game->overlaps, 0);
}

}  // namespace zapfieldwrapperthreadtest
