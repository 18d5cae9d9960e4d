/*
 * Drives a list of editors that a timer calls, with tick dispatching the timers of the calling
 * thread by hand. add starts the timer if none runs; remove only marks an entry, and a later tick
 * erases it; a tick that finds the list empty kills the timer. A walk calls the open, unmarked
 * editors in order and holds the list meanwhile, so a second tick is skipped. The last test uses
 * the process-wide instance, which the editor base joins on open and leaves on close.
 */
#include "framework/IdleList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "lib/CMerrabelEditor.h"
#include "platform/os/OsTimer.h"

using Ostra::IdleList;

namespace {

// An editor whose open state the test sets, counting the idle calls that reach its hook.
class CountingEditor : public Merra::CMerrabelEditor {
public:
    CountingEditor() : CMerrabelEditor(nullptr) { setEditorSize(100, 50); }
    bool isOpen() override { return open_; }

    bool open_ = true;
    int idles = 0;
    // Runs inside the idle call, so a test can change the list in the middle of a walk or hold the
    // walk up.
    std::function<void()> duringIdle;

protected:
    void onIdle() override
    {
        ++idles;
        if (duringIdle)
            duringIdle();
    }
};

// The tests pump the timers of their own thread by hand; a tick of another list is harmless.
void tick() { os::dispatchTimersNow(); }

}  // namespace

TEST(IdleList, FirstAddStartsOneTimerAtTheDefaultPeriod)
{
    IdleList list;
    CountingEditor a, b;
    EXPECT_EQ(list.getTimerId(), 0u);
    list.add(&a);
    const uint32_t timer = list.getTimerId();
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(os::timerInterval(timer), 50u);
    list.add(&b);
    EXPECT_EQ(list.getTimerId(), timer);
    tick();
    EXPECT_EQ(a.idles, 1);
    EXPECT_EQ(b.idles, 1);
}

TEST(IdleList, RemovedEditorGoesAtTheNextTickWithoutAFurtherCall)
{
    IdleList list;
    CountingEditor a, b;
    list.add(&a);
    list.add(&b);
    // Only marks the entry: the editor's pointer stays in the list until the tick, which erases it
    // without calling it.
    list.remove(&a);
    EXPECT_EQ(list.size(), 2u) << "removal waits for the tick";
    tick();
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(a.idles, 0);
    EXPECT_EQ(b.idles, 1);
}

TEST(IdleList, SameEditorTwiceIsCalledTwiceAndOneRemoveMarksBoth)
{
    IdleList list;
    CountingEditor a;
    list.add(&a);
    list.add(&a);
    tick();
    EXPECT_EQ(a.idles, 2);
    // The mark goes to every entry with this pointer, so one call undoes both adds.
    list.remove(&a);
    tick();
    EXPECT_EQ(a.idles, 2);
    EXPECT_EQ(list.size(), 0u);
}

TEST(IdleList, ClosedEditorStaysListedButIsNotCalled)
{
    IdleList list;
    CountingEditor a;
    a.open_ = false;
    list.add(&a);
    tick();
    EXPECT_EQ(a.idles, 0);
    EXPECT_EQ(list.size(), 1u);
}

TEST(IdleList, EmptyListStopsItsTimerAndTheNextAddStartsAnother)
{
    IdleList list;
    CountingEditor a;
    list.add(&a);
    // Kept because the list reports 0 once its timer is gone; the old id is needed to ask the
    // timer service itself.
    const uint32_t first = list.getTimerId();
    list.remove(&a);
    // Stopping takes two ticks: this one still has an entry to erase and leaves the timer running.
    tick();  // erases the entry
    EXPECT_EQ(list.getTimerId(), first);
    tick();  // finds the list empty
    EXPECT_EQ(list.getTimerId(), 0u);
    EXPECT_EQ(os::timerInterval(first), 0u) << "the timer is killed";
    list.add(&a);
    EXPECT_NE(list.getTimerId(), 0u);
    tick();
    EXPECT_EQ(a.idles, 1);
}

TEST(IdleList, EditorMayLeaveFromInsideItsOwnIdleCall)
{
    IdleList list;
    CountingEditor a, b;
    // Leaving during the walk only marks the entry, so the walk goes on and b still gets its call
    // in the same tick. After two ticks a has 1 call and b has 2.
    a.duringIdle = [&] { list.remove(&a); };
    list.add(&a);
    list.add(&b);
    tick();
    tick();
    EXPECT_EQ(a.idles, 1);
    EXPECT_EQ(b.idles, 2);
    EXPECT_EQ(list.size(), 1u);
}

TEST(IdleList, EditorRemovedDuringAWalkIsSkippedInThatWalk)
{
    IdleList list;
    CountingEditor a, b;
    // a stands before b, so b is marked before its turn comes. The mark is looked at when the walk
    // reaches an entry, not just when the walk starts.
    a.duringIdle = [&] { list.remove(&b); };
    list.add(&a);
    list.add(&b);
    tick();
    EXPECT_EQ(b.idles, 0);
}

TEST(IdleList, SetIntervalRestartsARunningTimerAndOnlyStoresOtherwise)
{
    IdleList list;
    // With no timer running the period is only kept, and the next add uses it.
    list.setInterval(20);
    EXPECT_EQ(list.getTimerId(), 0u);
    CountingEditor a;
    list.add(&a);
    EXPECT_EQ(os::timerInterval(list.getTimerId()), 20u);
    list.setInterval(33);
    EXPECT_EQ(list.getInterval(), 33);
    // The id is read again, since a restarted timer may have a new one.
    EXPECT_EQ(os::timerInterval(list.getTimerId()), 33u);
}

TEST(IdleList, TickThatMeetsABusyListIsSkipped)
{
    IdleList list;
    CountingEditor slow, other;
    // inside tells the main thread that the walk has begun, and release lets it end.
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    slow.duringIdle = [&] {
        inside = true;
        while (!release)
            std::this_thread::yield();
    };
    // add has to run on this thread, because tick dispatches only the calling thread's timers.
    std::thread gui([&] {
        list.add(&slow);  // the timer belongs to this thread
        list.add(&other);
        tick();
        list.stop();
    });
    while (!inside)
        std::this_thread::yield();
    // The walk holds the list: a second tick returns at once without calling anyone.
    IdleList::onTimer(&list, 0, 0);
    EXPECT_EQ(other.idles, 0);
    release = true;
    gui.join();
    EXPECT_EQ(slow.idles, 1);
    // The skipped tick is dropped and not made up for later: other gets one call, from the walk
    // that was held up.
    EXPECT_EQ(other.idles, 1);
}

TEST(IdleList, ListIsSafeAgainstAddAndRemoveFromOtherThreads)
{
    IdleList list;
    CountingEditor editors[4];
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int round = 0; round < 300; ++round) {
            CountingEditor& editor = editors[round % 4];
            list.add(&editor);
            list.remove(&editor);
        }
        done = true;
    });
    while (!done)
        IdleList::onTimer(&list, 0, 0);
    worker.join();
    // Clears what was marked since the last walk. The worker has ended, so nobody else can hold
    // the list and make this tick skip.
    IdleList::onTimer(&list, 0, 0);
    EXPECT_EQ(list.size(), 0u);
}

namespace {

// The real editor base: open and close join and leave the process-wide list.
class HookedEditor : public Merra::CMerrabelEditor {
public:
    HookedEditor() : CMerrabelEditor(nullptr) { setEditorSize(100, 50); }
    int idles = 0;

protected:
    void onIdle() override { ++idles; }
};

}  // namespace

TEST(IdleList, EditorBaseJoinsOnOpenAndLeavesOnClose)
{
    IdleList& global = IdleList::instance();
    // Counts are compared with this one, as the shared list may already hold other editors.
    const size_t before = global.size();
    HookedEditor editor;
    int parentWindow = 0;
    editor.open(&parentWindow);
    EXPECT_EQ(editor.idles, 1);  // open runs one idle itself
    EXPECT_EQ(global.size(), before + 1);
    EXPECT_NE(global.getTimerId(), 0u);
    tick();
    EXPECT_EQ(editor.idles, 2);
    editor.close();
    tick();
    EXPECT_EQ(editor.idles, 2);
    EXPECT_EQ(global.size(), before);
}
