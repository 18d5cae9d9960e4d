/*
 * Drives the singleton expansion manager with content written to disk: category tags, the merged
 * preset list, rescans with their notices to listeners, and the life of the deferred pass. The
 * pass runs on its own thread, so the cases put it on a clock they control, grant it sleeps one by
 * one and wait for its flags under a time limit. The manager and its done flag outlive a case, so
 * a pass must be ended, and a set flag cleared, before the next case begins.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/content/DeferredPassClock.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "support/ContentLocation.h"
#include "support/editor/RecordingEditorLayer.h"

namespace {

// Waits (a few seconds at most) for another thread to reach a state.
bool waitForPassState(const std::function<bool()>& condition)
{
    // The condition is tested before the time, so one that already holds returns true without a
    // sleep. A timeout gives false, which a caller can assert on instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Each sleep of the pass waits for a step that the test grants, then moves time on by the
// sleep's length; after release sleeps no longer wait.
class SteppedClock : public DeferredPassClock {
public:
    uint64_t nowMs() override { return now.load(); }
    void sleepMs(int32_t milliseconds) override
    {
        std::unique_lock<std::mutex> hold(mutex);
        // The wait gives up the mutex so that the test can grant or release meanwhile. A grant
        // made before the pass arrives stays in the counter.
        changed.wait(hold, [&] { return released || granted > 0; });
        if (!released)
            --granted;
        now += static_cast<uint64_t>(milliseconds);
        // Time has moved on before the count rises, both under the mutex, so whoever sees a higher
        // count also sees the new time.
        ++sleeps;
        changed.notify_all();
    }
    // Grants steps one at a time until the condition holds after one (or the limit is reached).
    void stepUntil(const std::function<bool()>& condition, int limit)
    {
        // Nothing is granted once the condition holds. Waiting for the count to pass its earlier
        // value keeps to one sleep per grant; otherwise grants could pile up and time would
        // overshoot the wanted value.
        for (int k = 0; k < limit && !condition(); ++k) {
            const int before = sleepsTaken();
            {
                std::lock_guard<std::mutex> hold(mutex);
                ++granted;
            }
            changed.notify_all();
            // A pass that has ended takes no step: the condition may come true instead.
            waitForPassState([&] { return sleepsTaken() > before || condition(); });
        }
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> hold(mutex);
            released = true;
        }
        changed.notify_all();
    }
    int sleepsTaken()
    {
        std::lock_guard<std::mutex> hold(mutex);
        return sleeps;
    }

    std::atomic<uint64_t> now{0};

private:
    std::mutex mutex;
    std::condition_variable changed;
    int granted = 0;
    int sleeps = 0;
    bool released = false;
};

// Listeners are only compared, never told, while no rescan runs: stand-in addresses do for the pass.
CQuorvel* standInCore(int& slot) { return reinterpret_cast<CQuorvel*>(&slot); }

class CExpansionManagerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Release comes first, because a pass asleep on the stepped clock could not end while the
        // manager stops it. Both steps must happen before the fixture's clock is destroyed.
        clock.release();
        manager().stopDeferredPass();
    }
    static CExpansionManager& manager() { return CExpansionManager::getInstance(); }
    // A scan on the stepped clock: its pass starts and waits for the test.
    void scanOnSteppedClock()
    {
        manager().setDeferredPassClock(&clock);
        location.scan();
        ASSERT_TRUE(manager().hasDeferredPassThread());
        ASSERT_TRUE(manager().deferredPassRunning);
    }

    testsupport::ContentLocation location;
    SteppedClock clock;
};

TEST_F(CExpansionManagerTest, CategoryTagsComeFromTheTableOrTheNamesFirstLetters)
{
    // "Effects" gives FX and not EF, so it comes from the table, as do LD for "Leadsound" and SQ
    // for "sequences". "xylo" falls back to its first two characters in capitals, XY, and a name
    // of one letter gives a tag of one.
    const struct {
        const char* name;
        const char* tag;
    } rows[] = {
        {"bass", "BA"}, {"BASSLINE", "BA"}, {"drum Loop", "DL"}, {"DRUM LOOP", "DL"}, {"Athmosphere", "AT"},
        {"Effects", "FX"}, {"Mallet", "MA"}, {"Leadsound", "LD"}, {"xylo", "XY"}, {"x", "X"}, {"", ""},
        {"Atmosphere", "AT"}, {"sequences", "SQ"}, {"Woodwind", "WW"}, {"2step", "2S"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(CExpansionManager::getCategoryTag(row.name), row.tag);
        EXPECT_STREQ(CExpansionManager::getExpansionTag(row.name), row.tag);
    }
    EXPECT_STREQ(CExpansionManager::getCategoryTag(nullptr), "");
}

TEST_F(CExpansionManagerTest, ThePresetListHoldsEveryExpansionsPresetsSortedWithWhatItHeldBefore)
{
    location.folderExpansion("Folder.qvxp", "Name=Folder\r\nUID=7\r\nPresets=/presets\r\n",
                             {{"presets/Lead/Saw 10.qrvl", "p"}, {"presets/Lead/Saw 2.qrvl", "p"},
                              {"presets/Lead/notes.txt", "not a preset"}, {"presets/Bass/Deep.QRVL", "p"}});
    location.containerExpansion("Box.qvxp", "Name=Box\r\nUID=30\r\nPresets=/presets\r\n",
                                {{"presets/Pad/Warm.qrvl", "p"}, {"presets/Pad/readme", "any"}});
    location.scan();

    // The list starts with two entries that belong to no installed expansion; they must survive
    // and be sorted in among the rest. Numbers compare by value, so id 8 stands before 20 and "Saw
    // 2" before "Saw 10", and "readme" before "Warm" shows that case is ignored. The folder drops
    // notes.txt, while the container keeps its readme.
    std::vector<std::string> list{"#ID#8/zz", "#ID#20/aa"};
    CExpansionManager::getPresetListVector(list);
    EXPECT_EQ(list, (std::vector<std::string>{"#ID#7/presets/Bass/Deep.QRVL", "#ID#7/presets/Lead/Saw 2.qrvl",
                                              "#ID#7/presets/Lead/Saw 10.qrvl", "#ID#8/zz", "#ID#20/aa",
                                              "#ID#30/presets/Pad/readme", "#ID#30/presets/Pad/Warm.qrvl"}));
}

TEST_F(CExpansionManagerTest, ARescanTellsEveryCoreOnce)
{
    location.folderExpansion("One.qvxp", "Name=One\r\nUID=1\r\n");
    auto first = std::make_unique<CQuorvel>(nullptr);
    auto second = std::make_unique<CQuorvel>(nullptr);
    ASSERT_TRUE(manager().hasListener(first.get()));
    ASSERT_TRUE(manager().hasListener(second.get()));
    const int32_t before = testsupport::coreMessages(*first).count(Notify::ExpansionsChanged);
    EXPECT_EQ(testsupport::coreMessages(*second).count(Notify::ExpansionsChanged), before);

    location.folderExpansion("Two.qvxp", "Name=Two\r\nUID=2\r\n");
    manager().rescan();
    EXPECT_EQ(testsupport::coreMessages(*first).count(Notify::ExpansionsChanged), before + 1);
    EXPECT_EQ(testsupport::coreMessages(*second).count(Notify::ExpansionsChanged), before + 1);
    EXPECT_NE(manager().findExpansionById(2), nullptr);

    CQuorvel* gone = first.get();
    first.reset();
    EXPECT_FALSE(manager().hasListener(gone));
    EXPECT_TRUE(manager().hasListener(second.get()));
}

TEST_F(CExpansionManagerTest, TheDeferredPassStopsWithinOneWaitOfTheLastListenersRemoval)
{
    scanOnSteppedClock();
    int a = 0, b = 0;
    manager().addListener(standInCore(a));
    manager().addListener(standInCore(b));
    clock.stepUntil([&] { return clock.now >= 500; }, 10);
    ASSERT_EQ(clock.now, 500u);

    manager().removeListener(standInCore(a));
    EXPECT_TRUE(manager().deferredPassRunning) << "a listener is left";
    int notListed = 0;
    manager().removeListener(standInCore(notListed));
    EXPECT_TRUE(manager().deferredPassRunning);

    // Removing the last listener also ends the pass's thread, which may be asleep until this test
    // grants a step. On the test's own thread the two could wait for each other for ever, hence
    // the removal thread and a watcher that reports when it is joined.
    std::thread removal([&] { manager().removeListener(standInCore(b)); });
    ASSERT_TRUE(waitForPassState([&] { return !manager().deferredPassRunning; }));
    const uint64_t stoppedAt = clock.now;
    std::atomic<bool> joined{false};
    std::thread watcher([&] {
        removal.join();
        joined = true;
    });
    clock.stepUntil([&] { return joined.load(); }, 50);
    watcher.join();
    EXPECT_LE(clock.now - stoppedAt, 100u);
    EXPECT_FALSE(manager().hasDeferredPassThread());
    EXPECT_FALSE(CExpansionManager::deferredPassDone);
}

TEST_F(CExpansionManagerTest, ARescanStopsThePassWithoutFinishingOrRestartingIt)
{
    location.folderExpansion("One.qvxp", "Name=One\r\nUID=1\r\n");
    scanOnSteppedClock();
    clock.stepUntil([&] { return clock.now >= 300; }, 10);

    manager().rescan();
    EXPECT_FALSE(manager().deferredPassRunning);
    EXPECT_TRUE(manager().hasDeferredPassThread()) << "the stopped pass is still held, so no new one starts";
    // The condition never holds, so the limit of 1 grants a single step and returns once that
    // sleep is counted.
    clock.stepUntil([] { return false; }, 1);  // the pass wakes once and sees the flag
    const int sleeps = clock.sleepsTaken();
    // With the clock released, a pass still looping would run on and raise the count, so an equal
    // count shows it has ended.
    clock.release();
    manager().stopDeferredPass();
    EXPECT_EQ(clock.sleepsTaken(), sleeps) << "no pass is waiting any more";
    EXPECT_FALSE(CExpansionManager::deferredPassDone);
    EXPECT_FALSE(manager().hasDeferredPassThread());
}

TEST_F(CExpansionManagerTest, APassThatWaitsItsTwentySecondsVisitsAllAndNeverRunsAgain)
{
    location.folderExpansion("One.qvxp", "Name=One\r\nUID=1\r\n");
    location.containerExpansion("Two.qvxp", "Name=Two\r\nUID=2\r\n");
    scanOnSteppedClock();
    // Released sleeps return without waiting but still add their length, so the twenty seconds
    // pass in the clock's own time: it starts at 0 and must read 20000 when the pass reports done.
    clock.release();
    ASSERT_TRUE(waitForPassState([] { return CExpansionManager::deferredPassDone.load(); }));
    EXPECT_EQ(clock.now, 20000u);
    manager().stopDeferredPass();

    location.scan();
    EXPECT_FALSE(manager().hasDeferredPassThread()) << "a finished pass is not started again";
    // The flag is process-wide: the other cases start passes of their own.
    CExpansionManager::deferredPassDone = false;
}

}  // namespace
