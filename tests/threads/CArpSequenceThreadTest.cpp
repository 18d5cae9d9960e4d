/*
 * Puts the arpeggiator's event lists, their saving and loading, and two process-wide generators
 * (event ids and humanize draws) under use by several threads at once. In the tests with a done
 * flag, one side edits or reloads while the other loops over the same pattern until the flag is
 * set, and counts each broken state it meets. The counts are asserted after the joins, when the
 * lists can be read without the processing lock. The last two tests let equal threads start
 * together on a latch and then check the sum of their work.
 */
#include "source/engine/arpeggiator/CArpSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "CORE/CDataStore.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/presets/StoredValue.h"
#include "support/SideThreadRounds.h"
#include "support/engine/ArpTestOwner.h"

using enginetest::ArpTestOwner;

namespace {

// The order is by note, then by position: (60, 2.0) before (61, 0.5) passes, (60, 2.0) before (60,
// 0.5) fails, and equal pairs pass. The loop starts at 1, so an empty list or a single event
// counts as sorted. It takes no lock: a caller beside an editing thread must hold the processing
// lock.
bool isSortedList(const CArpSequence::EventList& list)
{
    for (size_t i = 1; i < list.size(); ++i) {
        const ArpPatternEvent* a = list[i - 1];
        const ArpPatternEvent* b = list[i];
        if (a->note > b->note || (a->note == b->note && a->ppq > b->ppq))
            return false;
    }
    return true;
}

// Compares addresses, not contents, so a reloaded event with the same note and position is not
// taken for the one it replaced. The event itself is never read.
bool isInSomeList(const CArpSequence& pattern, const ArpPatternEvent* event)
{
    for (int32_t p = 0; p < CArpSequence::kNumPatterns; ++p) {
        const CArpSequence::EventList& list = pattern.getEvents(p);
        if (std::find(list.begin(), list.end(), event) != list.end())
            return true;
    }
    return false;
}

// The editor adds, removes and reloads events and changes settings while the audio thread, in
// its processing lock, walks the lists, marks events sounding and advances the clock. Every walk
// sees a whole sorted list, and removed events are ended before the editor frees them.
TEST(CArpSequenceThreads, EditorEditsWhileTheAudioThreadWalksTheLists)
{
    ArpTestOwner owner;
    CMultiModeArpPattern& pattern = owner.pattern;
    owner.clock.setTempo(120.0f, 0.0625);
    owner.clock.setLength(16);

    // The twelve events go three to a pattern and out of note order: pattern 0 is given notes 60,
    // 64 and 63 at positions 0, 2 and 4. The source owner ends with this block, and the reloads
    // below need only the store.
    Core::CDataStore stored;
    {
        ArpTestOwner source;
        for (int32_t e = 0; e < 12; ++e)
            source.pattern.addEvent(e % 4, 0.5 * e, 1.0, 60 + e % 5, 1.0f);
        stored.set_folder("arp/arp0/sequences");
        source.pattern.writePatterns(&stored);
    }

    std::atomic<bool> done{false};
    std::atomic<int32_t> walks{0};
    // Counts out-of-order lists, bad sums and negative clock positions together, so a failure may
    // come from any of the three checks.
    std::atomic<int32_t> unsorted{0};
    std::atomic<int32_t> wraps{0};

    std::thread audio([&] {
        while (!done.load()) {
            Core::Threads::ScopedLock guard(owner.getProcessingLock());
            for (int32_t p = 0; p < CArpSequence::kNumPatterns; ++p) {
                const CArpSequence::EventList& list = pattern.getEvents(p);
                if (!isSortedList(list))
                    ++unsorted;
                // The sum reads every event's fields, and the gate and shuffle the editor is
                // setting meanwhile, which gives the sanitizer those accesses to compare.
                float sum = 0.0f;
                for (const ArpPatternEvent* event : list)
                    sum += event->ppq + event->length * pattern.getGate() + pattern.getShuffleOffset();
                // Written as a negated comparison because a NaN fails every comparison: `sum < 0`
                // would let it through.
                if (!(sum >= 0.0f))
                    ++unsorted;
                // Emptiness is tested first, as front() needs an element. The playing list runs
                // through the events' own next pointers, so an event already in it must not be
                // linked again.
                if (!list.empty() && !pattern.isPlaying(list.front())) {
                    list.front()->noteOffCountdown = 100;
                    pattern.linkPlayingEvent(list.front());
                }
            }
            owner.clock.advance(64);
            ++walks;
        }
    });

    std::thread editor([&] {
        uint32_t seed = 12345;
        // The seed is fixed, so the draws come in the same order on every run, although the
        // threads interleave differently. The result lies in 0 to range - 1, and range must not be
        // 0. The shift drops the low bits, which repeat soonest in a generator of this kind.
        auto next = [&seed](uint32_t range) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % range;
        };
        for (int32_t n = 0; testsupport::roundsGoOnBeside(n, 1500, walks); ++n) {
            const int32_t p = static_cast<int32_t>(next(4));
            pattern.addEvent(p, next(64) * 0.25, 0.5, 60 + static_cast<int32_t>(next(12)), 1.0f);
            // The size can be read without the lock because only this thread changes the lists.
            // With more than 24 events, next(24) is a valid index.
            if (pattern.getEvents(p).size() > 24) {
                ArpPatternEvent* victim = nullptr;
                {
                    Core::Threads::ScopedLock guard(owner.getProcessingLock());
                    victim = pattern.getEvents(p)[next(24)];
                    pattern.removeEvent(p, victim);
                }
                // Freed only after removal under the lock: from then on the audio thread can no
                // longer reach the event through the list.
                victim->destroy(true);
            }
            pattern.setShuffle(static_cast<float>(next(100)) / 100.0f);
            pattern.setGate(static_cast<float>(next(200)) / 100.0f);
            pattern.setSwingKind(static_cast<int32_t>(next(3)) - 1);
            if (owner.clock.isWrapped()) {
                ++wraps;
                owner.clock.clearWrapFlag();
            }
            if (owner.clock.getPosition() < 0.0)
                ++unsorted;
            // Reloads fall on rounds 250, 750 and 1250 and clears on 0, 700 and 1400, so edits
            // meet full, replaced and emptied lists.
            if (n % 500 == 250) {
                stored.set_folder("arp/arp0/sequences");
                (void)pattern.readPatterns(&stored);
            }
            if (n % 700 == 0)
                pattern.clearEvents(static_cast<int32_t>(next(4)));
        }
        done = true;
    });

    editor.join();
    audio.join();
    EXPECT_GT(walks.load(), 0);
    EXPECT_EQ(unsorted.load(), 0);
    for (int32_t p = 0; p < CArpSequence::kNumPatterns; ++p)
        EXPECT_TRUE(isSortedList(pattern.getEvents(p)));
}

// An added event that duplicates one in the list comes back as that one, and the editor then
// sets its fields while the render reads them: through changeEvent, under the processing lock,
// the render sees each event with both fields from one change (thread sanitizer: no race).
TEST(CArpSequenceThreads, AReturnedDuplicateChangesBesideTheRender)
{
    ArpTestOwner owner;
    CMultiModeArpPattern& pattern = owner.pattern;
    // An event is added with 0.5 and 1.0 for length and velocity, so the two are made equal before
    // the audio thread starts. Otherwise it would count untouched events as half changed.
    for (int32_t step = 0; step < 8; ++step)
        pattern.changeEvent(pattern.addEvent(0, step, 0.5, 60, 1.0f),
                            [](ArpPatternEvent& e) { e.length = e.velocity; });
    std::atomic<bool> done{false};
    std::atomic<int32_t> halfChanged{0};
    std::thread audio([&] {
        while (!done.load()) {
            Core::Threads::ScopedLock guard(owner.getProcessingLock());
            for (const ArpPatternEvent* event : pattern.getEvents(0))
                if (event->velocity != event->length)
                    ++halfChanged;
        }
    });
    for (int32_t n = 0; n < 4000; ++n) {
        // Position n % 8 at note 60 always matches one of the eight events. The value repeats
        // every 100 rounds and the step every 8, so each visit to an event really changes it:
        // round 3 writes 0.03, round 11 writes 0.11.
        ArpPatternEvent* event = pattern.addEvent(0, n % 8, 0.5, 60, 1.0f);
        const float value = float(n % 100) / 100.0f;
        pattern.changeEvent(event, [value](ArpPatternEvent& e) {
            e.velocity = value;
            e.length = value;
        });
    }
    done = true;
    audio.join();
    EXPECT_EQ(pattern.getEvents(0).size(), 8u) << "every add after the first was a duplicate";
    EXPECT_EQ(halfChanged.load(), 0);
}

// A save copies the events while the editor adds, removes and frees them: the save never reads
// a freed event or a list being exchanged, and each saved pattern is whole (as many event
// folders as its count, each with a note the editor uses).
TEST(CArpSequenceThreads, ASaveBesideEditsWritesWholePatterns)
{
    ArpTestOwner owner;
    CMultiModeArpPattern& pattern = owner.pattern;
    std::atomic<bool> done{false};

    std::thread editor([&] {
        uint32_t seed = 777;
        auto next = [&seed](uint32_t range) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % range;
        };
        for (int32_t n = 0; n < 3000; ++n) {
            const int32_t p = static_cast<int32_t>(next(4));
            pattern.addEvent(p, next(32) * 0.5, 0.5, 60 + static_cast<int32_t>(next(12)), 1.0f);
            // Declared outside the lock's scope so that the event can be destroyed after the lock
            // is released. It stays null while the list has eight events or fewer.
            ArpPatternEvent* victim = nullptr;
            {
                Core::Threads::ScopedLock guard(owner.getProcessingLock());
                const CArpSequence::EventList& list = pattern.getEvents(p);
                if (list.size() > 8) {
                    victim = list[next(static_cast<uint32_t>(list.size()))];
                    pattern.removeEvent(p, victim);
                }
            }
            if (victim)
                victim->destroy(true);
        }
        done = true;
    });

    int32_t saves = 0;
    int32_t broken = 0;
    // At least four saves are checked even if the editor finishes first. Each uses a new store, so
    // no folder of an earlier save can hide a missing one.
    while (!done.load() || saves < 4) {
        Core::CDataStore store;
        store.set_folder("arp/arp0/sequences");
        pattern.writePatterns(&store);
        for (int32_t p = 0; p < CArpSequence::kNumPatterns; ++p) {
            store.set_folder("arp/arp0/sequences/pattern%d", p);
            // If the count is missing, -1 stays, the event loop is skipped and the check below
            // marks the pattern broken.
            int32_t count = -1;
            getStoredInt(&store, "num_events", &count);
            for (int32_t e = 0; e < count; ++e) {
                store.set_folder("arp/arp0/sequences/pattern%d/note %d", p, e);
                int32_t note = -1;
                if (!getStoredInt(&store, "note", &note) || note < 60 || note > 71)
                    ++broken;
            }
            // Looks one folder past the last event to catch a count that is too low: with a count
            // of 3, notes 0 to 2 are read and "note 3" must be empty.
            store.set_folder("arp/arp0/sequences/pattern%d/note %d", p, count);
            if (count < 0 || store.folder_entry_count() != 0)
                ++broken;
        }
        ++saves;
    }
    editor.join();
    EXPECT_EQ(broken, 0);
}

// A load exchanges the four patterns at once: a block never sees a half-read set, only the
// stored events in full.
TEST(CArpSequenceThreads, ALoadSwapsTheFourPatternsInAtOnce)
{
    ArpTestOwner owner;
    CMultiModeArpPattern& pattern = owner.pattern;
    // Six events for each pattern, all at different positions, so none is merged as a duplicate
    // and the total stays 24.
    constexpr size_t kStored = 24;
    Core::CDataStore stored;
    {
        ArpTestOwner source;
        for (size_t e = 0; e < kStored; ++e)
            source.pattern.addEvent(static_cast<int32_t>(e % 4), 0.5 * double(e), 1.0, 60 + int32_t(e % 5), 1.0f);
        stored.set_folder("arp/arp0/sequences");
        source.pattern.writePatterns(&stored);
    }
    // Loaded once before the audio thread starts, as its first block would otherwise find no
    // events and count as partial.
    stored.set_folder("arp/arp0/sequences");
    (void)pattern.readPatterns(&stored);

    std::atomic<bool> done{false};
    std::atomic<int32_t> partial{0};
    std::atomic<int32_t> blocks{0};
    std::thread audio([&] {
        while (!done.load()) {
            Core::Threads::ScopedLock guard(owner.getProcessingLock());
            // Summed over all four patterns under one hold of the lock. If a load let one pattern
            // be seen empty, the total would be 18.
            size_t total = 0;
            for (int32_t p = 0; p < CArpSequence::kNumPatterns; ++p) {
                const CArpSequence::EventList& list = pattern.getEvents(p);
                total += list.size();
                // Sounding events of the old set are ended by the load, never left linked.
                if (!list.empty() && !pattern.isPlaying(list.front())) {
                    list.front()->noteOffCountdown = 100;
                    pattern.linkPlayingEvent(list.front());
                }
            }
            if (total != kStored)
                ++partial;
            ++blocks;
        }
    });
    for (int32_t n = 0; testsupport::roundsGoOnBeside(n, 300, blocks); ++n) {
        stored.set_folder("arp/arp0/sequences");
        (void)pattern.readPatterns(&stored);
    }
    done = true;
    audio.join();
    EXPECT_GT(blocks.load(), 0);
    EXPECT_EQ(partial.load(), 0);
    // Whatever still plays belongs to the lists the last load left.
    for (const ArpPatternEvent* event = pattern.getPlayingHead(); event; event = event->next)
        EXPECT_TRUE(isInSomeList(pattern, event));
}

// Events made on several threads at once never share an id.
TEST(CArpSequenceThreads, EventIdsAreUniqueAcrossThreads)
{
    constexpr int32_t kThreads = 3;
    constexpr int32_t kPerThread = 2000;
    std::latch start(kThreads);
    // Each thread appends to its own vector only, so the vectors need no lock and makeId is all
    // that the threads share.
    std::vector<int64_t> ids[kThreads];
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int32_t i = 0; i < kPerThread; ++i)
                ids[t].push_back(ArpPatternEvent::makeId());
        });
    for (std::thread& thread : threads)
        thread.join();
    std::set<int64_t> all;
    for (const std::vector<int64_t>& list : ids) {
        // Ids must also rise within a thread. Equal neighbours would pass here, and the set's size
        // catches them.
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
        all.insert(list.begin(), list.end());
    }
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kPerThread));
}

// Instances that render on their own threads share the humanize generator: every draw moves
// it on once, none is lost or repeated.
TEST(CArpSequenceThreads, TheHumanizeGeneratorIsSharedAcrossThreads)
{
    constexpr int32_t kThreads = 3;
    std::vector<std::unique_ptr<ArpTestOwner>> owners;
    for (int32_t t = 0; t < kThreads; ++t) {
        auto owner = std::make_unique<ArpTestOwner>();
        owner->clock.setTempo(120.0f, 1.0 / 32.0);
        owner->clock.setLength(32);
        owner->patternLength = 32;
        owner->pattern.setMode(CMultiModeArpPattern::kDirect);
        owner->pattern.setHumanize(1.0f);
        for (int32_t step = 0; step < 32; ++step)
            owner->pattern.addEvent(0, step, 0.5, 40 + step, 1.0f);
        owners.push_back(std::move(owner));
    }
    // The state is shared by the whole process and may have been moved by earlier tests, so the
    // expectation starts from its value here, read before any thread runs.
    const uint32_t before = CArpSequence::getRandomState();
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ArpTestOwner& owner = *owners[size_t(t)];
            start.arrive_and_wait();
            // Ten cycles of the pattern, in sub-blocks.
            for (int32_t block = 0; block < 10 * 32 * 2756 / 64; ++block) {
                // Each owner has its own lock, so these locks do not keep the threads' draws
                // apart; the shared generator has to do that itself. The loop makes 10 * 32 * 2756
                // / 64 = 13780 blocks.
                Core::Threads::ScopedLock guard(owner.getProcessingLock());
                owner.pattern.process(64);
                owner.clock.advance(64);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // One draw for each event started.
    uint32_t expected = before;
    size_t starts = 0;
    for (const auto& owner : owners)
        starts += owner->listener.notes(true).size();
    // Ten cycles of 32 events on three threads make about 960 starts; more than 864 are required,
    // so that the comparison below rests on many draws.
    ASSERT_GT(starts, size_t(kThreads * 32 * 9));
    // Every draw applies the same step, so the final state depends on the number of draws and not
    // on which thread made them. A lost draw would leave the state one step behind.
    for (size_t i = 0; i < starts; ++i)
        expected = expected * 3872991547u + 1u;
    EXPECT_EQ(CArpSequence::getRandomState(), expected);
}

}  // namespace

