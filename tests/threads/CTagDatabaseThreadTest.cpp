// The tag database's update thread against the GUI thread: a close during a scan returns at once
// and the scan stops before its end without touching the lists or calling back; a cancelled
// update does not keep the next one from completing; a database deleted mid-scan waits for its
// thread; the callback emptied and set again beside commits.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/gui/window/FakeWindowSystem.h"
#include "source/content/browser/CTagDatabase.h"
#include "support/ContentLocation.h"

namespace {

using Merra::CTagDatabase;

class TagDatabaseThreadTest : public ::testing::Test {
protected:
    explicit TagDatabaseThreadTest(int presets = 6) : presets_(presets) {}

    void SetUp() override
    {
        auto system = std::make_unique<gui::FakeWindowSystem>();
        windowSystem = system.get();
        gui::installWindowSystem(std::move(system));
        testsupport::ContentLocation::Entries presets;
        for (int i = 0; i < presets_; ++i)
            presets.push_back({"presets/Keys/P" + std::to_string(i) + ".qrvl", "not a preset"});
        location.folderExpansion("Keys.qvxp", "Name=Keys\r\nUID=5\r\nPresets=/presets\r\n", presets);
        location.scan();
    }
    void TearDown() override
    {
        windowSystem->pump();
        gui::installWindowSystem(nullptr);
    }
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

private:
    int presets_;
};

// Enough presets that a scan is still under way a millisecond after its start.
constexpr int kLongScanPresets = 1500;

class TagDatabaseLongScanTest : public TagDatabaseThreadTest {
protected:
    TagDatabaseLongScanTest() : TagDatabaseThreadTest(kLongScanPresets) {}
};

TEST_F(TagDatabaseLongScanTest, ClosingDuringAScanReturnsAtOnceAndTheScanStopsBeforeItsEnd)
{
    using Clock = std::chrono::steady_clock;
    CTagDatabase database;
    std::atomic<int> calls{0};
    const auto before = database.snapshot();
    Clock::duration shortestStoppedScan = Clock::duration::max();
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        database.setCallback([&] { ++calls; });
        const auto fired = Clock::now();
        database.fire_update_thread();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(database.isUpdateThreadRunning()) << "the scan is still under way";

        const auto start = Clock::now();
        database.resetCallbackAndFlag();
        database.stopUpdateThread();
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
        ASSERT_TRUE(waitUntilEnded(database));
        shortestStoppedScan = std::min(shortestStoppedScan, Clock::now() - fired);
        windowSystem->pump();
        EXPECT_EQ(database.snapshot(), before) << "the stopped scan kept what it had read";
    }
    EXPECT_EQ(calls.load(), 0);
    EXPECT_FALSE(database.needsUpdate());

    // The next update, once asked for, runs to its end; the stopped ones ended at their next
    // preset, long before that (the shortest of them, so that a stall of the machine in one
    // round does not count).
    database.setCallback([&] { ++calls; });
    const auto fired = Clock::now();
    database.fire_update_thread();
    ASSERT_TRUE(waitUntilEnded(database));
    const Clock::duration wholeScan = Clock::now() - fired;
    windowSystem->pump();
    EXPECT_EQ(database.snapshot()->entries.size(), size_t(kLongScanPresets));
    EXPECT_EQ(calls.load(), 1);
    EXPECT_LT(shortestStoppedScan, wholeScan / 2) << "the stopped scans read on to the end";
}

TEST_F(TagDatabaseLongScanTest, ADatabaseDeletedMidScanWaitsForItsThread)
{
    for (int round = 0; round < 10; ++round) {
        auto database = std::make_unique<CTagDatabase>();
        database->setCallback([] { ADD_FAILURE() << "called after the database went"; });
        database->fire_update_thread();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(database->isUpdateThreadRunning()) << "the scan is still under way";
        database.reset();
        for (int k = 0; k < 5; ++k)
            windowSystem->pump();
    }
}

TEST_F(TagDatabaseThreadTest, TheCallbackChangesBesideCommitsAndReadersKeepTheirSnapshot)
{
    CTagDatabase database;
    std::atomic<int> calls{0};
    for (int round = 0; round < 20; ++round) {
        database.fire_update_thread();
        for (int k = 0; k < 50 && database.isUpdateThreadRunning(); ++k) {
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
        database.setCallback([&] { ++calls; });
    }
    windowSystem->pump();
    EXPECT_FALSE(database.needsUpdate());
}

}  // namespace
