#include "source/engine/voices/CVoicePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "CORE/Lock.h"
#include "CORE/SoundStartSignal.h"
#include "VoicePoolTestSupport.h"
#include "support/PageWriteCounter.h"
#include "support/TestSupport.h"
#include "support/engine/DispatcherCalls.h"
#include "support/engine/EngineTestHarness.h"

using namespace enginetest;

namespace {

std::vector<int32_t> range(int32_t first, int32_t last)
{
    std::vector<int32_t> values;
    for (int32_t i = first; i <= last; ++i)
        values.push_back(i);
    return values;
}

std::vector<NoteStep> notes(int32_t count, int32_t generator = 0, int32_t slotLimit = 32)
{
    std::vector<NoteStep> steps;
    for (int32_t i = 0; i < count; ++i)
        steps.push_back(start(generator, 36 + i % 90, slotLimit));
    return steps;
}

template <typename... Parts>
std::vector<NoteStep> sequence(Parts... parts)
{
    std::vector<NoteStep> all;
    (all.insert(all.end(), parts.begin(), parts.end()), ...);
    return all;
}

// Holds the core's oscillator-parameter lock on another thread until released.
class ParameterLockHolder {
public:
    explicit ParameterLockHolder(Core::Threads::Lock* lock)
        : thread_([this, lock] {
              Core::Threads::lock(*lock);
              held_ = true;
              while (!release_)
                  std::this_thread::yield();
              Core::Threads::unlock(*lock);
          })
    {
        while (!held_)
            std::this_thread::yield();
    }
    ~ParameterLockHolder()
    {
        release_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> held_{false};
    std::atomic<bool> release_{false};
    std::thread thread_;
};

}  // namespace

TEST(CVoicePool, BuiltWithSixtyFourFreeAndSixteenReserveVoices)
{
    EngineTestHarness engine;
    CVoicePool& pool = engine.pool();
    EXPECT_EQ(positions(pool.getFreeList()), range(0, 63));
    EXPECT_EQ(positions(pool.getReserveList()), range(64, 79));
    EXPECT_EQ(pool.getActiveCount(), 0);
    EXPECT_EQ(pool.getVoiceLimit(), 64);
    EXPECT_EQ(pool.getCountedVoices(), 0);
    for (int32_t i = 0; i < CVoicePool::kNumVoices; ++i)
        EXPECT_EQ(pool.getVoice(i)->poolPosition, i);
    EXPECT_EQ(pool.getVoice(80), nullptr);
    EXPECT_EQ(pool.getVoice(-1), nullptr);
    EXPECT_EQ(checkPoolInvariants(pool), "");
}

// The records' 5,600 decimators are built as zero bytes in fresh pages: a pool that has played
// nothing holds little more than its state blocks, one page per record.
TEST(CVoicePool, BuildingThePoolCommitsNoDecimatorMemory)
{
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    testsupport::PageWriteCounter counter;
    CVoicePool pool(nullptr);
    const long pagesWritten = counter.pagesWritten();
    EXPECT_LT(double(pagesWritten) * 4096 / 1e6, 1.0)
        << pagesWritten << " pages written; writing the records' decimators would write about 4.6 MB";
    for (int32_t i = 0; i < CVoicePool::kNumVoices; ++i)
        ASSERT_EQ(pool.getVoice(i)->poolPosition, i);
}

TEST(CVoicePool, NinthNoteAtLimitEightStealsTheOldestReleasedVoiceOfTheActiveList)
{
    EngineTestHarness engine;
    engine.pool().setVoiceLimit(8);
    std::vector<NoteStep> steps;
    for (int32_t i = 0; i < 8; ++i) {
        steps.push_back(start(0, 60 + i));
        steps.push_back(render());
    }
    steps.push_back(release(5));
    steps.push_back(release(2));
    steps.push_back(render());
    steps.push_back(start(1, 80));
    const std::vector<voice_t*> voices = play(engine, steps);

    voice_t* victim = voices[2];
    EXPECT_EQ(victim->fadeCountdown, 264);
    EXPECT_EQ(voices[8]->poolPosition, 64) << "the first reserve voice";
    EXPECT_EQ(engine.pool().getActiveCount(), 9);
    EXPECT_EQ(engine.pool().getCountedVoices(), 8);
    EXPECT_EQ(positions(engine.pool().getReserveList()).back(), victim->poolPosition);
    EXPECT_EQ(testsupport::dispatcherCalls(engine.dispatcher()).lastArgument("finishVoice"), victim->poolPosition);

    // The victim fades for 264 frames, then leaves the active list and stays in the reserve.
    play(engine, {render(), render(), render(), render()});
    EXPECT_GE(engine.pool().getActiveList().find(victim), 0) << "still fading";
    play(engine, {render()});
    EXPECT_EQ(engine.pool().getActiveList().find(victim), -1);
    EXPECT_EQ(engine.pool().getReserveList().find(victim), 15);
    EXPECT_EQ(engine.pool().getFreeList().find(victim), -1);
}

TEST(CVoicePool, WithEveryVoiceHeldTheOldestIsStolen)
{
    EngineTestHarness engine;
    engine.pool().setVoiceLimit(8);
    // The first note is a block older; the others share one age, of which the first would go.
    const std::vector<voice_t*> voices = play(engine, sequence(notes(1), std::vector{render()}, notes(7),
                                                               std::vector{render(), start(0, 90)}));
    EXPECT_EQ(voices[0]->fadeCountdown, 264);
    for (int32_t i = 1; i < 8; ++i)
        EXPECT_EQ(voices[i]->fadeCountdown, -1) << i;

    EngineTestHarness equal;
    equal.pool().setVoiceLimit(8);
    const std::vector<voice_t*> same = play(equal, sequence(notes(8), std::vector{render(), start(0, 90)}));
    EXPECT_EQ(same[0]->fadeCountdown, 264) << "the first of equal ages";
    EXPECT_EQ(same[1]->fadeCountdown, -1);
}

TEST(CVoicePool, AtTheGlobalLimitTheReserveCirculates)
{
    EngineTestHarness engine;
    const std::vector<voice_t*> voices =
        play(engine, sequence(notes(64, 0, 80), std::vector{render(), start(1, 100)}));
    voice_t* victim = voices[0];
    voice_t* newcomer = voices[64];
    EXPECT_EQ(newcomer->poolPosition, 64);
    EXPECT_EQ(victim->fadeCountdown, 264);
    std::vector<int32_t> reserve = range(65, 79);
    reserve.push_back(victim->poolPosition);
    EXPECT_EQ(positions(engine.pool().getReserveList()), reserve);
    EXPECT_EQ(engine.pool().getFreeList().count, 0u);

    play(engine, {stop(0), stop(1), render()});
    EXPECT_EQ(engine.pool().getActiveCount(), 0);
    EXPECT_EQ(engine.pool().getFreeList().count, 64u);
    EXPECT_EQ(positions(engine.pool().getReserveList()), reserve);
    EXPECT_EQ(engine.pool().getFreeList().find(newcomer), 63) << "the reserve voice went free";
}

TEST(CVoicePool, MonoSlotStealsWithinItsOwnList)
{
    struct Row {
        const char* name;
        int32_t slotLimit;
        bool partner;
        uint8_t replacesStolen;
    };
    const Row rows[] = {
        {"slot limit 1", 1, false, 1},
        {"slot limit 0 counts as 1", 0, false, 1},
        {"slot limit 2 without a pair partner", 2, false, 0},
        {"slot limit 2 with a pair partner", 2, true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EngineTestHarness engine;
        std::vector<NoteStep> steps = notes(row.slotLimit == 2 ? 2 : 1, 0, row.slotLimit);
        steps.push_back(start(1, 40));  // another generator's voice must not be touched
        steps.push_back(render());
        std::vector<voice_t*> voices = play(engine, steps);
        if (row.partner)
            voices[0]->pairPartner = voices[1];
        voices.push_back(play(engine, {start(0, 70, row.slotLimit)}).front());
        EXPECT_EQ(voices[0]->fadeCountdown, 264);
        EXPECT_EQ(voices.back()->replacesStolen, row.replacesStolen);
        EXPECT_EQ(voices[voices.size() - 2]->fadeCountdown, -1) << "other generator";
        EXPECT_EQ(engine.pool().getActiveCount(), static_cast<int32_t>(voices.size()));
    }
}

TEST(CVoicePool, FreshVoiceIsReusedWithoutAFadeInItsPlace)
{
    EngineTestHarness engine;
    play(engine, {start(1, 50)});
    voice_t* first = play(engine, {start(0, 60, 1)}).front();
    play(engine, {start(1, 51)});
    ASSERT_EQ(engine.pool().getActiveList().find(first), 1);

    voice_t* second = engine.pool().AllocateVoice(0, 1, 0);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->fadeCountdown, -1);
    EXPECT_EQ(second->fresh, 1);
    EXPECT_EQ(engine.pool().getActiveList().find(second), 1) << "keeps its place";
    EXPECT_EQ(engine.pool().getActiveCount(), 3);
    EXPECT_EQ(engine.pool().getGeneratorList(0).count, 0u) << "the starter adds it again";
}

// Displays that rest while nothing sounds wake on this count: every voice handed out counts, a
// stolen or reused one too, and only once it is in the active list.
TEST(CVoicePool, EveryVoiceHandedOutCountsASoundStartWithTheVoiceAlreadyActive)
{
    EngineTestHarness engine;
    static CVoicePool* watched = nullptr;
    static int32_t activeAtWake = -1;
    watched = &engine.pool();
    const uint32_t before = Core::getSoundStartCount();
    Core::armSoundStartWaker([] { activeAtWake = watched->getActiveCount(); });
    play(engine, {start(0, 60, 1)});
    const uint32_t afterPlay = Core::getSoundStartCount();
    EXPECT_EQ(afterPlay, before + 1);
    EXPECT_EQ(activeAtWake, 1) << "the waker finds the voice";

    engine.pool().AllocateVoice(0, 1, 0);  // the slot is full: this one steals
    EXPECT_EQ(Core::getSoundStartCount(), afterPlay + 1);
    EXPECT_EQ(engine.pool().AllocateVoice(CVoicePool::kNumGeneratorLists, 1, 0), nullptr);
    EXPECT_EQ(Core::getSoundStartCount(), afterPlay + 1) << "no voice, no start";
    Core::armSoundStartWaker(nullptr);
}

TEST(CVoicePool, PairVoicesMayGoOneAboveTheLimitButNeverAbove64)
{
    EngineTestHarness engine;
    engine.pool().setVoiceLimit(8);
    std::vector<voice_t*> voices = play(engine, sequence(notes(8), std::vector{render(), start(0, 90, 33, 1)}));
    EXPECT_EQ(engine.pool().getActiveCount(), 9);
    for (voice_t* v : voices)
        EXPECT_EQ(v->fadeCountdown, -1);
    voices = play(engine, {render(), start(0, 91, 33, 1)});
    EXPECT_EQ(engine.pool().getActiveCount(), 10) << "the tenth steals and takes a reserve voice";
    EXPECT_EQ(voices[0]->poolPosition, 64);

    EngineTestHarness full;
    play(full, sequence(notes(64, 0, 80), std::vector{render(), start(1, 90, 33, 1)}));
    EXPECT_EQ(full.pool().getActiveList().items[0]->fadeCountdown, 264) << "64 is the ceiling";
}

TEST(CVoicePool, PairSecondVoicesAreNotCountedAndTheCountStaysWithinTheLimit)
{
    EngineTestHarness engine;
    engine.pool().setVoiceLimit(8);
    std::vector<voice_t*> voices = play(engine, notes(4));
    voices[1]->pairSecond = 1;
    voices[3]->pairSecond = 1;
    engine.pool().recountVoices();
    EXPECT_EQ(engine.pool().getCountedVoices(), 2);

    EngineTestHarness above;
    above.pool().setVoiceLimit(8);
    play(above, sequence(notes(8), std::vector{render(), start(0, 99, 32, 1)}));
    EXPECT_EQ(above.pool().getActiveCount(), 9);
    EXPECT_EQ(above.pool().getCountedVoices(), 8);
}

TEST(CVoicePool, SortsOnlyFromThreeVoicesOnAndAcrossSerialWrap)
{
    EngineTestHarness engine;
    std::vector<voice_t*> voices = play(engine, notes(2));
    voices[0]->noteSerial = 10;
    voices[1]->noteSerial = 5;
    engine.pool().sortActiveVoices();
    EXPECT_EQ(engine.pool().getActiveVoice(0), voices[0]) << "two voices stay as they are";

    voices.push_back(play(engine, notes(1)).front());
    voices[0]->noteSerial = 0x1'0000'0001ull;  // low 32 bits 1: after the wrap
    voices[1]->noteSerial = 0xFFFF'FFFFull;
    voices[2]->noteSerial = 0xFFFF'FFF0ull;
    engine.pool().sortActiveVoices();
    EXPECT_EQ(engine.pool().getActiveVoice(0), voices[2]);
    EXPECT_EQ(engine.pool().getActiveVoice(1), voices[1]);
    EXPECT_EQ(engine.pool().getActiveVoice(2), voices[0]);
}

TEST(CVoicePool, IdleArpeggiatorVoicesIncludeTheDrumSequencersTag)
{
    EngineTestHarness engine;
    // The routing rebuild marks arpeggiator 1, active in the module set, active: start idle.
    for (int32_t a = 0; a < 8; ++a)
        engine.dispatcher().getArpeggiator(a)->active = 0;
    voice_t* drum = engine.startNote(8, 36, 80, 1000);   // a voice tagged as arpeggiator 0's
    voice_t* arp3 = engine.startNote(0, 60, 32, 1003);
    engine.startNote(0, 62, 32, 0);
    engine.startNote(1, 64, 32, 2001);  // a chord voice
    voice_t* out[81];

    engine.pool().findVoicesOfIdleArpeggiators(out);
    EXPECT_EQ(out[0], drum);
    EXPECT_EQ(out[1], arp3);
    EXPECT_EQ(out[2], nullptr);

    engine.dispatcher().getArpeggiator(3)->active = 1;
    engine.pool().findVoicesOfIdleArpeggiators(out);
    EXPECT_EQ(out[0], drum);
    EXPECT_EQ(out[1], nullptr);

    engine.dispatcher().getArpeggiator(0)->active = 1;
    engine.pool().findVoicesOfIdleArpeggiators(out);
    EXPECT_EQ(out[0], nullptr);
}

TEST(CVoicePool, AnEmptyActiveListClearsStaleGeneratorListsOnTheNextAllocation)
{
    EngineTestHarness engine;
    play(engine, {start(0, 60), stop(0), render()});
    ASSERT_EQ(engine.pool().getActiveCount(), 0);
    engine.pool().addToGeneratorList(engine.pool().getVoice(70), 3);
    engine.pool().AllocateVoice(0, 32, 0);
    EXPECT_EQ(engine.pool().getGeneratorList(3).count, 0u);
}

TEST(CVoicePool, BusyParameterLockDefersTheCollection)
{
    EngineTestHarness engine;
    voice_t* voice = play(engine, {start(0, 60), stop(0)}).front();
    {
        ParameterLockHolder holder(engine.core().getOscillatorParameterLock());
        engine.pool().collectFinishedVoices(0, -1, nullptr);
        EXPECT_EQ(engine.pool().getActiveList().find(voice), 0) << "stays, silent";
        EXPECT_EQ(checkPoolInvariants(engine.pool()), "");
    }
    engine.pool().collectFinishedVoices(0, -1, nullptr);
    EXPECT_EQ(engine.pool().getActiveCount(), 0);
    EXPECT_EQ(voice->age, -1);
    EXPECT_EQ(engine.pool().getFreeList().find(voice), 63);
}

TEST(CVoicePool, StealFadesFor264FramesEveryOtherFadeFor263)
{
    EngineTestHarness engine;
    engine.pool().setVoiceLimit(2);
    const std::vector<voice_t*> voices = play(engine, {start(0, 60), start(0, 61), render(), fadeKey(0, 60)});
    EXPECT_EQ(voices[0]->fadeCountdown, 263);
    EXPECT_EQ(voices[1]->fadeCountdown, -1) << "another key";
    play(engine, {fadeKey(0, 60)});
    EXPECT_EQ(voices[0]->fadeCountdown, 263) << "a fading voice is left alone";
    const voice_t* stealer = play(engine, {start(2, 70)}).front();
    ASSERT_NE(stealer, nullptr);
    EXPECT_EQ(voices[1]->fadeCountdown, 264);
}

// A steal leaves its victim fading in the reserve; the victim scan must not pick it a second
// time, or it would sit in the reserve twice and later sound two notes at once.
TEST(CVoicePool, AVoiceFadingFromAStealIsNotStolenAgain)
{
    EngineTestHarness engine;
    engine.pool().setVoiceLimit(1);
    const std::vector<voice_t*> voices =
        play(engine, {start(0, 60), render(), start(1, 61), render(), fadeKey(1, 61), render(), start(2, 62)});
    EXPECT_EQ(voices[0]->fadeCountdown, 264 - 128) << "the first victim fades on undisturbed";
    EXPECT_EQ(voices[1]->fadeCountdown, 264) << "the voice fading for its key is taken instead";
    EXPECT_EQ(voices[2]->poolPosition, 65);
}

TEST(CVoicePool, APositionSetAnswersAsItsListDoes)
{
    // Pool positions run from 0 to 79; the set keeps a bit for each of 0 to 127 and walks the
    // list for any other a caller may have written.
    const std::vector<std::vector<int32_t>> lists = {
        {}, {0}, {79, 3, 64}, range(0, 79), {127, 128, 200, -1, 5},
    };
    for (const std::vector<int32_t>& held : lists) {
        std::vector<voice_t> voices(held.size());
        VoiceList list;
        for (size_t i = 0; i < held.size(); ++i) {
            voices[i].poolPosition = held[i];
            list.append(&voices[i]);
        }
        const VoicePositionSet set(list);
        for (int32_t position = -3; position <= 260; ++position)
            EXPECT_EQ(set.contains(position), list.containsPosition(position))
                << "position " << position << " in a list of " << held.size();
    }
}

TEST(CVoicePool, WithOnlyStolenVoicesActiveAFreeVoiceTakesTheReservePlace)
{
    EngineTestHarness engine;
    engine.pool().setVoiceLimit(1);
    std::vector<voice_t*> voices = play(engine, {start(0, 60), render(), start(1, 61), render()});
    voices[1]->finished = 1;
    play(engine, {render()});
    ASSERT_EQ(engine.pool().getActiveCount(), 1);
    voices.push_back(play(engine, {start(2, 62)}).front());
    EXPECT_EQ(voices[0]->fadeCountdown, 264);
    EXPECT_EQ(voices[2]->poolPosition, 65);
    EXPECT_EQ(positions(engine.pool().getReserveList()).back(), 1) << "the first free voice";
}

TEST(CVoicePool, StoredLimitsOutsideOneTo64AreKeptButAllocationClampsThem)
{
    struct Row {
        int32_t limit;
        int32_t stored;
        int32_t voicesBeforeSteal;
    };
    const Row rows[] = {{0, 0, 1}, {-5, -5, 1}, {1, 1, 1}, {80, 80, 64}, {200, 80, 64}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.limit);
        EngineTestHarness engine;
        engine.pool().setVoiceLimit(row.limit);
        EXPECT_EQ(engine.pool().getVoiceLimit(), row.stored);
        std::vector<voice_t*> voices =
            play(engine, sequence(notes(row.voicesBeforeSteal, 0, 80), std::vector{render()}));
        for (voice_t* v : voices)
            EXPECT_EQ(v->fadeCountdown, -1);
        play(engine, {start(1, 30)});
        EXPECT_EQ(voices[0]->fadeCountdown, 264) << "the next note steals";
        EXPECT_EQ(engine.pool().getCountedVoices(), row.voicesBeforeSteal);
    }
}

TEST(CVoicePool, EndingAVoiceTakesItOutOfItsOscillatorAndItsPlayIndex)
{
    EngineTestHarness engine;
    engine.dispatcher().heldBySustain[0] = 1;
    const std::vector<voice_t*> voices = play(engine, {start(2, 60), start(2, 62)});
    EXPECT_EQ(engine.dispatcher().getGeneratorPlayIndex(2), voices[1]->poolPosition);
    EXPECT_EQ(engine.oscillator(2).getNumActiveVoices(), 2);

    voices[0]->finished = 1;
    play(engine, {render()});
    EXPECT_EQ(engine.oscillator(2).getNumActiveVoices(), 1);
    EXPECT_EQ(engine.dispatcher().getGeneratorPlayIndex(2), voices[1]->poolPosition) << "not the ended voice";
    EXPECT_EQ(engine.dispatcher().heldBySustain[voices[0]->poolPosition], 0);

    voices[1]->finished = 1;
    play(engine, {render()});
    EXPECT_EQ(engine.dispatcher().getGeneratorPlayIndex(2), -1);
    EXPECT_EQ(engine.oscillator(2).getNumActiveVoices(), 0);
    EXPECT_EQ(testsupport::dispatcherCalls(engine.dispatcher()).count("finishVoice"), 2);
}

TEST(CVoicePool, NoteQueriesAndTargetedEnds)
{
    EngineTestHarness engine;
    voice_t* a = engine.startNote(0, 60, 32, 0);
    voice_t* b = engine.startNote(1, 60, 32, 0);
    voice_t* c = engine.startNote(0, 60, 32, 1001);
    engine.releaseNote(b);
    voice_t* out[81];
    engine.pool().findHeldVoices(out, 60, 0);
    EXPECT_EQ(out[0], a);
    EXPECT_EQ(out[1], nullptr);
    engine.pool().findHeldVoices(out, 60, 1001);
    EXPECT_EQ(out[0], c);

    a->pitchModule = 3;
    engine.pool().getVoice(75)->pitchModule = 3;  // an inactive record is marked too
    voice_t* drum = engine.startNote(8, 38, 80);
    drum->pitchModule = 3;
    engine.pool().finishVoicesOfPitchModule(3);
    EXPECT_EQ(a->finished, 1);
    EXPECT_EQ(engine.pool().getVoice(75)->finished, 1);
    EXPECT_EQ(drum->finished, 0);
    EXPECT_EQ(b->finished, 0);

    voice_t* drum2 = engine.startNote(8, 40, 80);
    voice_t* drum3 = engine.startNote(8, 41, 80);
    drum->playerVoice = drum2->playerVoice = drum3->playerVoice = 7;
    engine.pool().endDrumVoicesSharingPlayerVoice(7, drum3);
    EXPECT_EQ(engine.pool().getActiveList().find(drum), -1);
    EXPECT_EQ(engine.pool().getActiveList().find(drum2), -1);
    EXPECT_GE(engine.pool().getActiveList().find(drum3), 0);
    EXPECT_EQ(checkPoolInvariants(engine.pool()), "");
}

// Seeded note traffic at every kind of stored limit: an allocation always yields a voice and
// the lists hold together throughout (under the address sanitizer of the test build).
TEST(CVoicePool, RandomTrafficAlwaysGetsAVoice)
{
    std::mt19937 random(20240611u);
    for (int32_t limit : {0, 1, 8, 64, 80}) {
        SCOPED_TRACE(limit);
        EngineTestHarness engine;
        engine.pool().setVoiceLimit(limit);
        for (int32_t step = 0; step < 4000; ++step) {
            const uint32_t pick = random() % 100;
            CVoicePool& pool = engine.pool();
            if (pick < 45) {
                const auto generator = static_cast<int32_t>(random() % 9);
                const auto slotLimit = static_cast<int32_t>(random() % 81);
                const int32_t extra = random() % 10 == 0 ? 1 : 0;
                const int32_t tag = random() % 4 == 0 ? 1000 + static_cast<int32_t>(random() % 8) : 0;
                voice_t* v = engine.startNote(generator, 24 + static_cast<int32_t>(random() % 80), slotLimit, tag, extra);
                ASSERT_NE(v, nullptr) << "step " << step;
                v->pairSecond = extra && random() % 2 ? 1 : 0;
            } else if (pick < 65 && pool.getActiveCount() > 0) {
                engine.releaseNote(pool.getActiveVoice(static_cast<int32_t>(random() % pool.getActiveCount())));
            } else if (pick < 72) {
                pool.fadeVoicesOfKey(static_cast<int32_t>(random() % 8), 24 + static_cast<int32_t>(random() % 80));
            } else if (pick < 75) {
                pool.stopVoicesOfOwner(static_cast<int32_t>(random() % 9));
            } else if (pick < 77 && pool.getActiveCount() > 0) {
                voice_t* v = pool.getActiveVoice(static_cast<int32_t>(random() % pool.getActiveCount()));
                v->fadeCountdown = 263;  // an amplifier end
            } else {
                engine.renderSubBlock(1 + static_cast<int32_t>(random() % 64));
            }
            const std::string faults = checkPoolInvariants(pool);
            ASSERT_TRUE(faults.empty()) << "step " << step << ": " << faults;
        }
    }
}

// The positions the pool says a chord like the last one takes next are those the next chord
// takes: after a released chord the steals of its voices go to the reserve at the limit, after
// held voices the chord reuses its own new voices, under a slot limit the steals take free
// voices, and voices whose fade ended are free again.
TEST(CVoicePool, TheVoicesToHandOutNextAreThoseTheNextChordTakes)
{
    struct Case {
        const char* name;
        int32_t limit;
        int32_t slotLimit;
        int32_t before;  // notes of the first chord, rendered
        bool released;   // the first chord released and rendered again
        bool middle;     // then a chord like it, released: the first one's voices fade
        int32_t next;    // notes of the chord after the prediction
    };
    const Case cases[] = {
        {"one note after one", 64, 80, 1, true, false, 1},
        {"within the free list", 64, 80, 16, true, false, 16},
        {"released voices stolen into the reserve", 64, 80, 48, true, false, 48},
        {"held voices: the chord's own new voices reused", 64, 80, 48, false, false, 48},
        {"low limit, released", 8, 80, 8, true, false, 12},
        {"low limit, held", 8, 80, 8, false, false, 12},
        {"more than the reserve holds", 64, 80, 64, true, false, 40},
        {"slot limit: the steals take free voices", 64, 32, 48, true, false, 48},
        {"slot limit: the faded voices are free again", 64, 32, 48, true, true, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineTestHarness engine;
        CVoicePool& pool = engine.pool();
        pool.setVoiceLimit(c.limit);
        // A chord, rendered, released and rendered again where the case says.
        int32_t started = 0;
        auto chord = [&] {
            std::vector<NoteStep> steps = notes(c.before, 0, c.slotLimit);
            steps.push_back(render());
            if (c.released)
                for (int32_t n = 0; n < c.before; ++n)
                    steps.push_back(release(started + n));
            steps.push_back(render());
            started += c.before;
            return steps;
        };
        std::vector<NoteStep> steps = chord();
        if (c.middle)
            steps = sequence(steps, chord());
        // The burst of the last chord alone.
        std::vector<NoteStep> first(steps.begin(), steps.begin() + std::ptrdiff_t(steps.size() / (c.middle ? 2 : 1)));
        play(engine, first);
        CVoicePool::Burst last = pool.takeBurst();
        EXPECT_EQ(last.handedOut, c.before);
        if (c.middle) {
            // A play's releases count the notes it started itself.
            std::vector<NoteStep> second(steps.begin() + std::ptrdiff_t(first.size()), steps.end());
            for (NoteStep& step : second)
                if (step.kind == NoteStep::kRelease)
                    step.key -= c.before;
            play(engine, second);
            last = pool.takeBurst();
        }

        std::vector<int32_t> sounding;
        for (int32_t i = 0; i < pool.getActiveCount(); ++i)
            sounding.push_back(pool.getActiveVoice(i)->poolPosition);
        std::vector<int32_t> predicted(size_t(CVoicePool::kNumVoices));
        predicted.resize(size_t(pool.nextVoicesToHandOut(last, predicted.data())));
        if (c.middle)
            play(engine, std::vector<NoteStep>(6, render()));  // the fades end
        std::vector<int32_t> taken;
        for (int32_t n = 0; n < c.next; ++n) {
            const voice_t* voice = engine.startNote(0, 40 + n, c.slotLimit);
            ASSERT_NE(voice, nullptr);
            if (std::find(taken.begin(), taken.end(), voice->poolPosition) == taken.end())
                taken.push_back(voice->poolPosition);
        }
        // Voices reused in place are not new positions; every predicted one is taken, in order,
        // and past them only voices that sounded already (stolen ones taken back).
        ASSERT_LE(predicted.size(), taken.size());
        EXPECT_EQ(std::vector<int32_t>(taken.begin(), taken.begin() + std::ptrdiff_t(predicted.size())), predicted);
        for (size_t i = predicted.size(); i < taken.size(); ++i)
            EXPECT_NE(std::find(sounding.begin(), sounding.end(), taken[i]), sounding.end())
                << "position " << taken[i] << " was not foreseen";
    }
}
