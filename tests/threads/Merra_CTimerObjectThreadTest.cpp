// The GUI timer service: tick and reload arithmetic, call-now, changes and removals during a
// pass, the thread's own start and stop and its planned sleep, stepped pass by pass through the
// sleep seam; the thread's restart racing its own self-stop, on real threads; and the wake-ups
// that end its sleep, on the real clock.
#include "lib/Merra_CTimerObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "CORE/SoundStartSignal.h"
#include "CORE/ThreadFunctions.h"
#include "lib/Merra_CView.h"
#include "lib/Merra_HiddenMemo.h"
#include "platform/os/OsThread.h"
#include "support/TimerStepper.h"

using Merra::CTimerObject;
using Merra::TimerEntry;

namespace {

// A timer whose view (a lone view, no frame) rests it while hidden, as a page's views do.
class HiddenViewProbe : public CTimerObject {
public:
    ~HiddenViewProbe() override { unregisterTimer(this); }
    void onTimer(int32_t) override
    {
        ++calls;
        memo.checkOrRest(view);
    }
    Merra::CView view{Merra::CRect(0, 0, 10, 10)};
    Merra::HiddenMemo memo;
    int calls = 0;
};

// Writes down every call: the elapsed time, the thread and its priority.
class Probe : public CTimerObject {
public:
    ~Probe() override { unregisterTimer(this); }
    void onTimer(int32_t elapsedMs) override
    {
        elapsed.push_back(elapsedMs);
        threads.push_back(os::currentThreadId());
        priorities.push_back(os::getThreadPriority(os::currentThread()));
        if (unregisterOnCall)
            unregisterTimer(unregisterOnCall);
    }
    std::vector<int32_t> elapsed;
    std::vector<uint64_t> threads;
    std::vector<int32_t> priorities;
    CTimerObject* unregisterOnCall = nullptr;
};

const TimerEntry* entryOf(const std::vector<TimerEntry>& entries, const CTimerObject* object)
{
    for (const TimerEntry& entry : entries)
        if (entry.object == object)
            return &entry;
    return nullptr;
}

}  // namespace

TEST(CTimerObject, AFirstHundredMsTimerTicksEveryFifteenAndIsCalledEverySixthPassWithTheElapsedTime)
{
    testsupport::TimerStepper stepper;
    Probe probe;
    ASSERT_TRUE(CTimerObject::registerTimer(&probe, 100, false));
    EXPECT_EQ(Merra::getTimerTick(), 15);
    EXPECT_TRUE(Merra::isTimerThreadRunning());
    const auto entries = Merra::getTimerEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].interval, 100);
    EXPECT_EQ(entries[0].reload, 6);
    EXPECT_EQ(entries[0].countdown, 6);

    EXPECT_EQ(stepper.passes(5), 5);
    EXPECT_TRUE(probe.elapsed.empty());
    ASSERT_TRUE(stepper.pass());
    EXPECT_EQ(probe.elapsed, (std::vector<int32_t>{90}));
    EXPECT_EQ(stepper.passes(6), 6);
    EXPECT_EQ(probe.elapsed, (std::vector<int32_t>{90, 90}));
    // Measured, not assumed: a clock that jumps shows in the next call.
    stepper.advance(40);
    stepper.passes(6);
    EXPECT_EQ(probe.elapsed, (std::vector<int32_t>{90, 90, 130}));
    ASSERT_FALSE(probe.threads.empty());
    EXPECT_NE(probe.threads[0], os::currentThreadId());
    EXPECT_EQ(probe.priorities[0], Core::Threads::kThreadPriorityBelowNormal);
}

TEST(CTimerObject, AShorterIntervalLowersTheTickAndReloadsEveryEntryAndLongerOnesKeepIt)
{
    testsupport::TimerStepper stepper;
    Probe slow, fast, slower, everyPass;
    CTimerObject::registerTimer(&slow, 100, false);
    CTimerObject::registerTimer(&fast, 5, false);
    EXPECT_EQ(Merra::getTimerTick(), 5);
    auto entries = Merra::getTimerEntries();
    EXPECT_EQ(entryOf(entries, &slow)->reload, 20);
    EXPECT_EQ(entryOf(entries, &slow)->countdown, 20);
    EXPECT_EQ(entryOf(entries, &fast)->reload, 1);

    CTimerObject::registerTimer(&slower, 250, false);
    EXPECT_EQ(Merra::getTimerTick(), 5);
    entries = Merra::getTimerEntries();
    EXPECT_EQ(entryOf(entries, &slower)->reload, 50);
    EXPECT_EQ(entryOf(entries, &slow)->reload, 20);
    EXPECT_EQ(CTimerObject::getShortestInterval(), 5);

    // An interval of 0 gives the shortest tick and a call on every pass.
    CTimerObject::registerTimer(&everyPass, 0, false);
    EXPECT_EQ(Merra::getTimerTick(), 1);
    // A sleep already begun lasts its old tick; the sleeps after it are 1 ms.
    stepper.pass();
    everyPass.elapsed.clear();
    stepper.passes(3);
    EXPECT_EQ(everyPass.elapsed, (std::vector<int32_t>{1, 1, 1}));

    for (Probe* p : {&slow, &fast, &slower, &everyPass})
        CTimerObject::unregisterTimer(p);
    EXPECT_EQ(CTimerObject::getShortestInterval(), 0);
}

TEST(CTimerObject, CallNowRegisteringAgainAndUnregisteringDuringAPass)
{
    testsupport::TimerStepper stepper;
    Probe first, second;

    // Call-now runs on the caller before the registration returns.
    CTimerObject::registerTimer(&first, 15, true);
    EXPECT_EQ(first.elapsed, (std::vector<int32_t>{0}));
    EXPECT_EQ(first.threads, (std::vector<uint64_t>{os::currentThreadId()}));

    // A second registration changes the one entry.
    CTimerObject::registerTimer(&first, 30, false);
    auto entries = Merra::getTimerEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].interval, 30);
    EXPECT_EQ(entries[0].reload, 2);  // the tick stays at its cap of 15

    // The first, called first, unregisters the second: the second is not called in that pass
    // nor later.
    CTimerObject::registerTimer(&first, 15, false);
    CTimerObject::registerTimer(&second, 15, false);
    first.unregisterOnCall = &second;
    ASSERT_TRUE(stepper.pass());
    EXPECT_EQ(first.elapsed.size(), 2u);
    EXPECT_TRUE(second.elapsed.empty());
    stepper.passes(2);
    EXPECT_TRUE(second.elapsed.empty());

    // Unregistering itself ends its own calls; registering again before the removal revives it.
    first.unregisterOnCall = &first;
    stepper.pass();
    const size_t calls = first.elapsed.size();
    CTimerObject::registerTimer(&second, 15, false);
    stepper.passes(2);
    EXPECT_EQ(first.elapsed.size(), calls);
    EXPECT_EQ(second.elapsed.size(), 2u);
    CTimerObject::unregisterTimer(&second);
}

TEST(CTimerObject, AHiddenViewsTimerRestsUntilAViewChangesAndARegistrationWakesIt)
{
    testsupport::TimerStepper stepper;
    HiddenViewProbe probe;
    Probe plain;
    probe.view.attached(nullptr);
    probe.view.setVisible(false);
    CTimerObject::registerTimer(&probe, 15, false);
    CTimerObject::registerTimer(&plain, 15, false);
    stepper.passes(5);
    EXPECT_EQ(probe.calls, 1) << "the first call finds it hidden; the others are skipped";
    EXPECT_TRUE(probe.memo.knownHidden());
    EXPECT_EQ(plain.elapsed.size(), 5u) << "the others run on";

    // A change of any view (here another one's size) wakes it: it looks again, still hidden.
    Merra::CView other(Merra::CRect(0, 0, 5, 5));
    other.setViewSize(Merra::CRect(0, 0, 6, 6));
    EXPECT_FALSE(probe.memo.knownHidden());
    stepper.passes(3);
    EXPECT_EQ(probe.calls, 2);

    // Shown, it is called every pass, and known to show until a view changes.
    probe.view.setVisible(true);
    stepper.passes(3);
    EXPECT_EQ(probe.calls, 5);
    EXPECT_FALSE(probe.memo.knownHidden());
    EXPECT_TRUE(probe.memo.knownShown());
    other.setViewSize(Merra::CRect(0, 0, 7, 7));
    EXPECT_FALSE(probe.memo.knownShown());
    stepper.passes(1);
    EXPECT_EQ(probe.calls, 6);
    EXPECT_TRUE(probe.memo.knownShown());

    // Hidden and resting again; a new registration of the entry ends the rest.
    probe.view.setVisible(false);
    stepper.passes(3);
    EXPECT_EQ(probe.calls, 7);
    EXPECT_FALSE(probe.memo.knownShown());
    CTimerObject::registerTimer(&probe, 15, false);
    stepper.passes(1);
    EXPECT_EQ(probe.calls, 8);

    // Off the timer thread a check rests nothing.
    probe.onTimer(0);
    stepper.passes(1);
    EXPECT_EQ(probe.calls, 9) << "the direct call only; the entry still rests from the pass before";
    CTimerObject::unregisterTimer(&probe);
    probe.view.removed(nullptr);
}

TEST(CTimerObject, TheLastUnregistrationStopsTheThreadAtItsNextPassAndARegistrationStartsAnother)
{
    testsupport::TimerStepper stepper;
    Probe probe;
    CTimerObject::registerTimer(&probe, 15, false);
    ASSERT_TRUE(stepper.pass());
    ASSERT_EQ(probe.threads.size(), 1u);
    const uint64_t firstThread = probe.threads[0];

    CTimerObject::unregisterTimer(&probe);
    EXPECT_TRUE(Merra::isTimerThreadRunning());
    ASSERT_EQ(Merra::getTimerEntries().size(), 1u);
    EXPECT_TRUE(Merra::getTimerEntries()[0].dead);
    ASSERT_TRUE(stepper.pass());
    EXPECT_FALSE(Merra::isTimerThreadRunning());
    EXPECT_TRUE(Merra::getTimerEntries().empty());
    EXPECT_EQ(probe.threads.size(), 1u);

    CTimerObject::registerTimer(&probe, 15, false);
    EXPECT_TRUE(Merra::isTimerThreadRunning());
    ASSERT_TRUE(stepper.pass());
    // The old thread was joined before the new one started.
    EXPECT_EQ(Merra::getTimerThreadCount(), 1);
    ASSERT_EQ(probe.threads.size(), 2u);
    EXPECT_NE(probe.threads[1], firstThread);

    // Stopping from another thread returns once the thread has ended.
    CTimerObject::stopTimerThread();
    EXPECT_FALSE(Merra::isTimerThreadRunning());
    EXPECT_EQ(Merra::getTimerThreadCount(), 0);
    CTimerObject::unregisterTimer(&probe);
}

namespace {

// Deletes itself in its first call, as a closing window may.
class SelfDeleting : public CTimerObject {
public:
    explicit SelfDeleting(bool* gone) : gone_(gone) {}
    ~SelfDeleting() override
    {
        unregisterTimer(this);
        *gone_ = true;
    }
    void onTimer(int32_t) override { delete this; }

private:
    bool* gone_;
};

}  // namespace

TEST(CTimerObject, AnObjectMayDeleteItselfInItsOwnCall)
{
    testsupport::TimerStepper stepper;
    bool gone = false;
    Probe neighbour;
    CTimerObject::registerTimer(new SelfDeleting(&gone), 15, false);
    CTimerObject::registerTimer(&neighbour, 15, false);
    ASSERT_TRUE(stepper.pass());
    EXPECT_TRUE(gone);
    EXPECT_EQ(neighbour.elapsed.size(), 1u);  // the rest of the pass goes on
    stepper.pass();
    EXPECT_EQ(Merra::getTimerEntries().size(), 1u);
    EXPECT_EQ(neighbour.elapsed.size(), 2u);
    CTimerObject::unregisterTimer(&neighbour);
}

namespace {

// Counts the calls and checks, inside each, that it runs on the only timer thread there is.
class RaceProbe : public CTimerObject {
public:
    ~RaceProbe() override { unregisterTimer(this); }
    void onTimer(int32_t) override
    {
        if (inside.fetch_add(1) != 0 || Merra::getTimerThreadCount() != 1)
            overlaps.fetch_add(1);
        calls.fetch_add(1);
        inside.fetch_sub(1);
    }
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> calls{0};
};

void yieldingSleep(int32_t) { std::this_thread::yield(); }

// Spins until the condition holds; false after about a second.
template <typename Condition>
bool spinUntil(Condition condition)
{
    for (int i = 0; i < 100000; ++i) {
        if (condition())
            return true;
        if (i > 1000)
            Core::Threads::sleep_ms(0);
        std::this_thread::yield();
    }
    return condition();
}

}  // namespace

TEST(CTimerObjectRace, RegisteringRightAfterTheThreadStoppedItselfNeverLeavesTwoThreads)
{
    CTimerObject::stopTimerThread();
    Merra::installTimerSleep(&yieldingSleep);
    RaceProbe probe;
    int cycles = 0;
    for (; cycles < 1000; ++cycles) {
        const int before = probe.calls.load();
        CTimerObject::registerTimer(&probe, 1, false);
        ASSERT_LE(Merra::getTimerThreadCount(), 1);
        ASSERT_TRUE(spinUntil([&] { return probe.calls.load() > before; })) << "cycle " << cycles;
        CTimerObject::unregisterTimer(&probe);
        // The thread clears its handle in the pass that stops it and leaves just after: the
        // next registration lands in that gap.
        ASSERT_TRUE(spinUntil([] { return !Merra::isTimerThreadRunning(); })) << "cycle " << cycles;
    }
    CTimerObject::stopTimerThread();
    Merra::installTimerSleep(nullptr);
    EXPECT_EQ(cycles, 1000);
    EXPECT_EQ(probe.overlaps.load(), 0);
    EXPECT_EQ(Merra::getTimerThreadCount(), 0);
}

namespace {

// Counts its calls for other threads and asks for a rest until a sound starts or a view tree
// changes while told to.
class RestingProbe : public CTimerObject {
public:
    ~RestingProbe() override { unregisterTimer(this); }
    void onTimer(int32_t) override
    {
        // Read before the call counts, as a display reads them before what it shows.
        const uint32_t sounds = Core::getSoundStartCount();
        const uint32_t tree = Merra::getViewTreeChangeCount();
        calls.fetch_add(1);
        if (restForSound.load())
            restUntilSoundStarts(sounds);
        if (restForTree.load())
            restUntilViewTreeChanges(tree);
    }
    std::atomic<int> calls{0};
    std::atomic<bool> restForSound{false};
    std::atomic<bool> restForTree{false};
};

bool waitUntil(const std::function<bool()>& condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return condition();
}

// The thread has made its calls and sleeps until something wakes it.
bool untilAsleepForGood(const RestingProbe& probe, int calls)
{
    return waitUntil([&] { return probe.calls.load() == calls && Merra::getPassesUntilDue() == 0; });
}

}  // namespace

TEST(CTimerObjectSleep, TheThreadPlansToSleepUntilItsNextEntryIsDueAndForGoodWhileEveryEntryRests)
{
    testsupport::TimerStepper stepper;
    Probe slow;
    CTimerObject::registerTimer(&slow, 100, false);  // a 15 ms tick: every sixth pass
    ASSERT_TRUE(stepper.pass());
    EXPECT_EQ(Merra::getPassesUntilDue(), 5) << "not woken for the passes in between";
    stepper.passes(5);
    ASSERT_EQ(slow.elapsed.size(), 1u);
    EXPECT_EQ(Merra::getPassesUntilDue(), 6) << "a whole interval after its call";

    RestingProbe resting;
    resting.restForSound = true;
    CTimerObject::registerTimer(&resting, 30, false);
    stepper.passes(2);
    ASSERT_EQ(resting.calls.load(), 1);
    EXPECT_EQ(Merra::getPassesUntilDue(), 4) << "the resting entry counts for nothing: slow is due in 4";
    CTimerObject::unregisterTimer(&slow);
    stepper.pass();
    EXPECT_EQ(Merra::getPassesUntilDue(), 0) << "every entry rests";
    EXPECT_TRUE(Merra::isTimerThreadRunning());

    // A sound start ends the rest: the entry is due again.
    Core::countSoundStart();
    stepper.passes(2);
    EXPECT_EQ(resting.calls.load(), 2);
    EXPECT_EQ(Merra::getPassesUntilDue(), 0) << "and rests again after its call";
    CTimerObject::unregisterTimer(&resting);
}

// On the real clock: what ends a rest wakes a thread that sleeps for good, at once.
TEST(CTimerObjectSleep, ASoundStartATreeChangeARegistrationAndTheLastUnregistrationWakeAThreadAsleepForGood)
{
    CTimerObject::stopTimerThread();
    RestingProbe onSound, onTree;
    onSound.restForSound = true;
    onTree.restForTree = true;
    CTimerObject::registerTimer(&onSound, 5, false);
    CTimerObject::registerTimer(&onTree, 5, false);
    ASSERT_TRUE(untilAsleepForGood(onSound, 1));
    ASSERT_EQ(onTree.calls.load(), 1);

    Core::countSoundStart();
    EXPECT_TRUE(untilAsleepForGood(onSound, 2)) << "called once more, then resting again";
    EXPECT_EQ(onTree.calls.load(), 1) << "a sound start leaves the other rest alone";
    Merra::countViewTreeChange();
    EXPECT_TRUE(untilAsleepForGood(onTree, 2));
    EXPECT_EQ(onSound.calls.load(), 2);

    // Another object's registration is served at once, every period.
    RestingProbe other;
    CTimerObject::registerTimer(&other, 5, false);
    EXPECT_TRUE(waitUntil([&] { return other.calls.load() >= 3; }));
    EXPECT_NE(Merra::getPassesUntilDue(), 0);

    // The last unregistration wakes the thread, which then stops itself.
    other.restForSound = true;
    ASSERT_TRUE(waitUntil([] { return Merra::getPassesUntilDue() == 0; }));
    for (RestingProbe* probe : {&onSound, &onTree, &other})
        CTimerObject::unregisterTimer(probe);
    EXPECT_TRUE(waitUntil([] { return !Merra::isTimerThreadRunning(); }));
    EXPECT_EQ(Merra::getTimerThreadCount(), 0);
}

TEST(CTimerObjectSleep, AStopReturnsWhileTheThreadSleepsForGood)
{
    CTimerObject::stopTimerThread();
    RestingProbe probe;
    probe.restForSound = true;
    CTimerObject::registerTimer(&probe, 5, false);
    ASSERT_TRUE(untilAsleepForGood(probe, 1));
    CTimerObject::stopTimerThread();
    EXPECT_FALSE(Merra::isTimerThreadRunning());
    EXPECT_EQ(Merra::getTimerThreadCount(), 0);
    CTimerObject::unregisterTimer(&probe);
}
