// The tag database's update thread against the GUI thread: a close during a scan returns at once
// and the scan stops at its next preset without touching the lists or calling back; a cancelled
// update does not keep the next one from completing; a database deleted mid-scan waits for its
// thread; the callback emptied and set again beside commits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/gui/window/FakeWindowSystem.h"
#include "source/content/browser/CTagDatabase.h"
#include "support/ContentLocation.h"

namespace {

using Merra::CTagDatabase;

// Holds the scan before a chosen preset until released.
class ScanGate {
public:
    // The index is fixed for the gate's lifetime, and release() has no counterpart that closes it
    // again, so one gate can hold one scan.
    explicit ScanGate(size_t at) : at_(at) {}
    void step(size_t index)
    {
        std::unique_lock<std::mutex> guard(lock_);
        // The index is recorded before the check below, so the held step counts as well: a gate at
        // 2 that saw steps 0, 1 and 2 reports 2.
        highest_ = std::max(highest_, index);
        if (index != at_)
            return;
        held_ = true;
        changed_.notify_all();
        // Waiting gives up the lock, which lets waitHeld(), release() and highest() take it while
        // the scan thread stands here.
        changed_.wait(guard, [&] { return released_; });
    }
    bool waitHeld()
    {
        std::unique_lock<std::mutex> guard(lock_);
        // The predicate also covers a scan that reached the gate before this call. After 20
        // seconds without one the result is false, so a scan that never starts fails the test
        // instead of hanging it.
        return changed_.wait_for(guard, std::chrono::seconds(20), [&] { return held_; });
    }
    void release()
    {
        std::lock_guard<std::mutex> guard(lock_);
        released_ = true;
        changed_.notify_all();
    }
    size_t highest()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return highest_;
    }

private:
    size_t at_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
    size_t highest_ = 0;
};

class TagDatabaseThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto system = std::make_unique<gui::FakeWindowSystem>();
        windowSystem = system.get();
        gui::installWindowSystem(std::move(system));
        testsupport::ContentLocation::Entries presets;
        // The six files hold no real preset data, yet the completed update below is expected to
        // list each of them.
        for (int i = 0; i < 6; ++i)
            presets.push_back({"presets/Keys/P" + std::to_string(i) + ".qrvl", "not a preset"});
        location.folderExpansion("Keys.qvxp", "Name=Keys\r\nUID=5\r\nPresets=/presets\r\n", presets);
        location.scan();
    }
    void TearDown() override
    {
        windowSystem->pump();
        gui::installWindowSystem(nullptr);
    }
    // Polls without pumping the window system, so the tests pump after it returns and before they
    // count callbacks.
    static bool waitUntilEnded(const CTagDatabase& database)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (database.isUpdateThreadRunning())
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }

    testsupport::ContentLocation location;
    gui::FakeWindowSystem* windowSystem = nullptr;
};

TEST_F(TagDatabaseThreadTest, ClosingDuringAScanReturnsAtOnceAndTheScanStopsAtItsNextPreset)
{
    CTagDatabase database;
    int calls = 0;
    database.setCallback([&] { ++calls; });
    ScanGate gate(2);
    database.onScanStep = [&](size_t index) { gate.step(index); };
    database.fire_update_thread();
    ASSERT_TRUE(gate.waitHeld());
    // Taken while the scan stands at the gate, so a list published by the stopped scan would
    // differ from it.
    const auto before = database.snapshot();

    const auto start = std::chrono::steady_clock::now();
    // Both calls run while the scan thread is still held and the gate opens only afterwards, so a
    // stop that waited for the thread would never get to release().
    database.resetCallbackAndFlag();
    database.stopUpdateThread();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    gate.release();
    ASSERT_TRUE(waitUntilEnded(database));
    windowSystem->pump();
    // Steps 0, 1 and 2 reached the gate; going on to the next preset would have raised this to 3.
    EXPECT_EQ(gate.highest(), 2u);  // no preset after the one it stood at
    EXPECT_EQ(database.snapshot(), before);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(database.needsUpdate());

    // The next update, once asked for, runs to its end.
    database.onScanStep = nullptr;
    // The reset above dropped the first callback, so one has to be set again for the count to
    // reach 1.
    database.setCallback([&] { ++calls; });
    database.fire_update_thread();
    ASSERT_TRUE(waitUntilEnded(database));
    windowSystem->pump();
    EXPECT_EQ(database.snapshot()->entries.size(), 6u);
    EXPECT_EQ(calls, 1);
}

TEST_F(TagDatabaseThreadTest, ADatabaseDeletedMidScanWaitsForItsThread)
{
    auto database = std::make_unique<CTagDatabase>();
    ScanGate gate(1);
    database->onScanStep = [&](size_t index) { gate.step(index); };
    database->setCallback([] { ADD_FAILURE() << "called after the database went"; });
    database->fire_update_thread();
    ASSERT_TRUE(gate.waitHeld());
    // The release has to come from another thread because reset() blocks this one until the scan
    // has ended. The 50 ms delay gives the destructor time to be waiting before the gate opens.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.release();
    });
    database.reset();
    releaser.join();
    // Anything the thread queued before it ended gets its chance to run here, and a callback from
    // it would fail the test.
    for (int k = 0; k < 5; ++k)
        windowSystem->pump();
}

TEST_F(TagDatabaseThreadTest, TheCallbackChangesBesideCommitsAndReadersKeepTheirSnapshot)
{
    CTagDatabase database;
    std::atomic<int> calls{0};
    for (int round = 0; round < 20; ++round) {
        database.fire_update_thread();
        for (int k = 0; k < 50 && database.isUpdateThreadRunning(); ++k) {
            // Odd passes set the callback and even ones empty it, so a commit may meet either
            // state. That is why the number of calls is not checked.
            if (k % 2)
                database.setCallback([&] { ++calls; });
            else
                database.resetCallbackAndFlag();
            const auto snapshot = database.snapshot();
            size_t paths = 0;
            for (const CTagDatabase::preset_entry_t& entry : snapshot->entries)
                paths += entry.path[0] == '#';
            EXPECT_EQ(paths, snapshot->entries.size());
            windowSystem->pump();
        }
        ASSERT_TRUE(waitUntilEnded(database));
        // Whichever branch ran last, the next round starts with a callback in place.
        database.setCallback([&] { ++calls; });
    }
    windowSystem->pump();
    EXPECT_FALSE(database.needsUpdate());
}

}  // namespace
