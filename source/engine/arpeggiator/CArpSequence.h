#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "CORE/CResult.h"
#include "CORE/Lock.h"
#include "source/engine/arpeggiator/ArpPatternEvent.h"
#include "source/engine/arpeggiator/ArpPatternPost.h"
#include "source/engine/arpeggiator/ArpPatternStage.h"
#include "source/engine/arpeggiator/IArpPlaybackListener.h"

namespace Core {
class CDataStore;
}

class CArpStepClock;
class IArpeggiator;

// The pattern data of one arpeggiator: four patterns of note events, kept sorted by note and
// then position, the playback settings the four share, and the playing list of the events that
// are scheduled or sounding. Its play variants turn events into notes in different ways; the
// arpeggiator creates the multi-mode pattern, which switches between them.
//
// Threads: the audio thread reads the lists while the editor, the undo handler and preset loads
// change them. Other threads read or change a list only under the owner's processing lock;
// every change that needs memory is built aside and exchanged under the lock, and the old
// storage is freed after the lock is released, so the audio thread never waits for an
// allocation. The settings are single words the editor writes without the lock (relaxed
// atomics).
class CArpSequence {
public:
    static constexpr int32_t kNumPatterns = 4;
    // More event folders than this are not read from one stored pattern: a damaged count must
    // not stall a load.
    static constexpr int32_t kMaxStoredEvents = 16384;

    // Events that one sub-block considers at most; later ones are dropped for that block.
    static constexpr int32_t kMaxCandidates = 127;

    using EventList = std::vector<ArpPatternEvent*>;
    using PatternLists = std::array<EventList, kNumPatterns>;

    explicit CArpSequence(IArpeggiator* owner);
    virtual ~CArpSequence();
    CArpSequence(const CArpSequence&) = delete;
    CArpSequence& operator=(const CArpSequence&) = delete;

    // -1 none, 0 (sixteenths) or 1 (thirty-seconds).
    virtual void setSwingKind(int32_t kind);
    // The swing delay follows from the swing kind at the time of the call.
    virtual void setShuffle(float amount);
    virtual void setHumanize(float amount);
    // Factors above 1 are spread: 1..2 becomes 1..3.
    virtual void setGate(float factor);
    // Pattern 0 stays enabled whatever is asked.
    virtual void setPatternEnabled(int32_t pattern, uint8_t on);
    virtual uint8_t isPatternEnabled(int32_t pattern);
    virtual int32_t getCurrentPattern();
    virtual void selectPattern(int32_t pattern);

    // Playback of the events (audio thread, under the processing lock); notes leave through the
    // owner's listener. The owner's calls into playback are also told to the playback listener.
    virtual void playEvent(ArpPatternEvent* event, int32_t frameOffset);
    virtual void releaseEvent(ArpPatternEvent* event, int32_t frameOffset);
    virtual void releaseAll();
    virtual void startEventsAtPosition();
    virtual bool isTiedToNext(ArpPatternEvent* event);
    void process(int32_t frames);
    void addPolyKey(int32_t note, float velocity, int32_t frameOffset);
    void removePolyKey(int32_t note, int32_t frameOffset);

    // ---- Editing (editor, undo handler or loader thread) --------------------------------------
    // Snaps, tests for a duplicate at the same note and position (to 1/10000 step) and inserts.
    // Returns the new event, or the existing one it duplicates (which the caller then changes,
    // through changeEvent: the render may be reading it).
    ArpPatternEvent* addEvent(int32_t pattern, double ppq, double length, int32_t note, float velocity);
    // Changes an event of the lists under the processing lock, so that the render never reads
    // it half-changed.
    template <typename Change>
    void changeEvent(ArpPatternEvent* event, Change change) const
    {
        Core::Threads::ScopedLock guard(processingLock());
        if (event)
            change(*event);
        changedDirectly();
    }
    // The same for a list no other thread sees yet (a load's prepared lists).
    static ArpPatternEvent* addPreparedEvent(EventList& list, double ppq, double length, int32_t note, float velocity);
    // Exchanges the lists of the patterns whose bit is set in which for the prepared ones, in
    // one step under the processing lock; what plays of the old lists is ended, and the old
    // events are destroyed after the lock. The prepared lists come back empty.
    void replacePatterns(PatternLists& prepared, uint32_t which);
    // Takes the event out of the list without destroying it; the caller then owns it. A
    // scheduled or sounding event is ended first. Callers hold the processing lock.
    void removeEvent(int32_t pattern, ArpPatternEvent* event);
    // Ends and destroys every event of the pattern, under the processing lock.
    void clearEvents(int32_t pattern);
    // The same, for callers that keep the audio thread out themselves.
    void clearEventsUnlocked(int32_t pattern);
    // The first event in list order whose span covers ppq: its length with useLength, else one
    // step. Callers hold the processing lock while they use it: an edit or a load may free it.
    ArpPatternEvent* findEventAt(int32_t pattern, float ppq, bool useLength);
    void setActive(uint8_t on) { active_.store(on, std::memory_order_relaxed); }
    void setOctaveShift(int32_t octaves) { octaveShift_.store(octaves, std::memory_order_relaxed); }
    void setStrumScale(float scale) { strumScale_.store(scale, std::memory_order_relaxed); }

    // ---- Patterns edited aside (the editor's thread) ----------------------------------------
    // The lists' version as editors see it: moved on by every change of a list but an
    // editor's edit, a posted replacement as soon as it is posted.
    uint32_t getListVersion() const { return listVersion_.load(std::memory_order_acquire); }
    // The four patterns' events as they will be once the edits posted are in, copied, values
    // only (the same ids), into lists, which then own them; the version they were copied at.
    // Under the processing lock.
    uint32_t copyPatterns(PatternLists& lists) const;
    // The same without the processing lock, for a caller that keeps loads out (the preset
    // holder's lock): the render exchanges only lists of posted edits, which are copied from
    // the stage, and writes none of the values copied.
    uint32_t copyPatternsAside(PatternLists& lists) const;
    bool hasPostedEdit() const { return editPost_.hasPosted(); }
    // The edited lists of the patterns whose bit is set in which, copied again, for the next
    // block to put in all at once (while the host renders): no lock. An edit still waiting
    // keeps its other patterns; the later one wins where both change a pattern. An editor's
    // edit made from copies older than basedOn is dropped (the editor copies the lists
    // again); a replacement moves the version on.
    void postEdit(uint32_t which, const PatternLists& edited, uint32_t basedOn,
                  ArpEditKind kind = ArpEditKind::kEdit);
    // The same, put in at once when the processing lock is free (an edit still waiting goes in
    // first), else posted: the caller never waits for a block.
    void putEdit(uint32_t which, const PatternLists& edited, uint32_t basedOn);
    // A pattern rewritten from the list as it will be (a paste, a clear, a preset put into it):
    // rewrite changes a copy of that list (values only, the same ids), which then replaces the
    // pattern as a whole. Posted for the next block while the host renders, else put in at once
    // when the processing lock is free (else posted all the same), so the caller never waits for
    // a block. An edit still waiting is in the copy, or keeps the other patterns; editors copy the
    // lists again. Under loadLock, which keeps loads out (the preset holder's lock).
    template <typename Rewrite>
    void rewritePattern(int32_t pattern, bool hostRenders, Core::Threads::Lock* loadLock, Rewrite rewrite)
    {
        if (!isPatternIndex(pattern))
            return;
        Core::Threads::ScopedLock loads(loadLock);
        const std::lock_guard<std::mutex> posters(stage_.mutex());
        PatternLists lists;
        copyEventValues(listAsItWillBe(pattern), lists[pattern]);
        rewrite(lists[pattern]);
        handOverEdit(stageEdit(1u << pattern, lists, 0, ArpEditKind::kReplacement), hostRenders);
        destroyEvents(lists[pattern]);
    }
    // Every event of the four lists as values, as they will be once the edits posted are in,
    // and how many each list holds; the lists' version they were copied at. Under the processing
    // lock, into room made outside it.
    uint32_t snapshotPatterns(std::vector<ArpPatternEvent>& events, std::array<size_t, kNumPatterns>& counts) const;
    // The render at a block's start, processing lock held: a posted edit goes in. An event
    // the lists hold already (by id) takes the edited values in place and carries on playing;
    // removed ones end. True when an edit still waits (its take had no free slot to retire to).
    bool takePostedEdit();
    // Every event of an editor's own list destroyed, the list left empty.
    static void destroyEvents(EventList& list);
    // The owner's count of the posts of all its sequences, told after each post is out, so
    // that a block with nothing posted looks at one word instead of every sequence.
    void countPostsIn(std::atomic<uint32_t>& posts) { postCount_ = &posts; }
    // One more post out, for the owner's count: each edit's hand-over, and what the
    // arpeggiator posts for the next block beside the lists.
    void countPost();
    // Events as an editor's own copies: values only, the same ids, nothing playing.
    static void copyEventValues(const EventList& from, EventList& out);
    // The first event in list order whose span covers ppq (its length with useLength, else one
    // step).
    static ArpPatternEvent* findEventIn(const EventList& list, float ppq, bool useLength);
    // Takes the event out of an editor's own list and sorts the rest, as removeEvent does; the
    // caller then owns it.
    static void removeListedEvent(EventList& list, ArpPatternEvent* event);

    // ---- Storage (the folders under the store's current folder, left changed) ----------------
    void writePatterns(Core::CDataStore* store);
    // Replaces the four patterns at once; always succeeds.
    Core::CResult readPatterns(Core::CDataStore* store);
    // Appends one stored pattern's events as values, in stored order; code 1 "empty pattern"
    // when its folder holds nothing.
    static Core::CResult readArpPattern(Core::CDataStore* store, int32_t pattern, std::vector<ArpPatternEvent>& out);

    // ---- Queries ---------------------------------------------------------------------------
    IArpeggiator* getOwner() const { return owner_; }
    CArpStepClock* getClock() const { return clock_; }
    // The pattern's list; empty for an index outside 0..3.
    const EventList& getEvents(int32_t pattern) const;
    const EventList& getCurrentList() const { return *currentList_.load(std::memory_order_relaxed); }
    uint8_t isActive() const { return active_.load(std::memory_order_relaxed); }
    int32_t getSwingKind() const { return swingKind_.load(std::memory_order_relaxed); }
    float getShuffle() const { return shuffle_.load(std::memory_order_relaxed); }
    float getShuffleOffset() const { return shuffleOffset_.load(std::memory_order_relaxed); }
    float getHumanize() const { return humanize_.load(std::memory_order_relaxed); }
    float getGate() const { return gate_.load(std::memory_order_relaxed); }
    int32_t getOctaveShift() const { return octaveShift_.load(std::memory_order_relaxed); }
    float getStrumScale() const { return strumScale_.load(std::memory_order_relaxed); }
    int32_t getCurrentOctave() const { return currentOctave_; }
    // The play mode stored with the patterns: 0 arp-following, 1 direct, 2 chord.
    int32_t getPlayMode() const { return mode_.load(std::memory_order_relaxed); }
    ArpPatternEvent* getPlayingHead() const { return playingHead_; }
    ArpPatternEvent* getPlayingTail() const { return playingTail_; }

    // The playing list (audio thread, or under the processing lock).
    void linkPlayingEvent(ArpPatternEvent* event);
    void unlinkPlayingEvent(ArpPatternEvent* event);
    bool isPlaying(const ArpPatternEvent* event) const;

    // Who hears the calls into playback (none: nobody); not owned. Set before playback starts.
    void setPlaybackListener(IArpPlaybackListener* listener) { playbackListener_.store(listener, std::memory_order_release); }
    float getHumanizeShift() const { return humanizeShift_; }

    // The humanize generator, shared by every arpeggiator of the process: a value in -1..1.
    static float drawRandom();
    static uint32_t getRandomState();
    // Notes sent are limited to 0..127.
    static int32_t clampNote(int32_t note);

protected:
    // Frames by which note j of m is strummed (strumScale applied).
    int32_t strumDelay(float amount, int32_t j, int32_t m) const;
    // To the owner's listener: the note clamped, a negative offset sent as 0, the event's id.
    void sendNoteOn(int32_t key, float velocity, int32_t frameOffset, const ArpPatternEvent* event,
                    const CChord* chord);
    void sendNoteOff(int32_t key, int32_t frameOffset, const ArpPatternEvent* event, const CChord* chord);
    void setRunning(bool running);
    void tellPlaybackListener(const char* operation, int32_t a = 0, int32_t b = 0) const;
    // The largest humanize shift in steps.
    double humanizeSpan() const;
    // The event of the current list that covers the clock's position, when it is scheduled or
    // sounding.
    ArpPatternEvent* findSoundingStep() const;

    Core::Threads::Lock* processingLock() const;
    // Runs work under the processing lock once room holds needed() (asked under the lock):
    // the room is grown outside the lock and the attempt repeated, so no memory is taken while
    // the audio thread may wait.
    template <typename Needed, typename Grow, typename Work>
    void underLockWithRoom(Needed needed, Grow grow, Work work) const
    {
        size_t room = 0;
        for (;;) {
            size_t want;
            {
                Core::Threads::ScopedLock guard(processingLock());
                want = needed();
                if (want <= room) {
                    work();
                    return;
                }
            }
            grow(want);
            room = want;
        }
    }
    // Ends a list's scheduled and sounding events (processing lock held).
    void endListEvents(const EventList& list);
    // Countdowns off, note-offs at offset 0, out of the playing list.
    void endEvent(ArpPatternEvent* event);
    static bool isPatternIndex(int32_t pattern) { return pattern >= 0 && pattern < kNumPatterns; }
    // Processing lock held: the edit's lists for the patterns', the old lists left in the edit;
    // nothing when the edit is stale.
    void exchangeForEdit(ArpPatternEdit& edit);
    // Stage mutex held: staged and made into an edit; null, with nothing staged, for an
    // editor's edit made from older copies.
    std::unique_ptr<ArpPatternEdit> stageEdit(uint32_t which, const PatternLists& edited, uint32_t basedOn,
                                              ArpEditKind kind);
    // Stage mutex held: posted while the host renders or the processing lock is held, else put
    // in at once (an edit still waiting first). Nothing for no edit.
    void handOverEdit(std::unique_ptr<ArpPatternEdit> edit, bool hostRenders);
    // Stage mutex held: pattern p as it will be, staged or held.
    const EventList& listAsItWillBe(int32_t pattern) const;
    // A change put in directly, under the processing lock: posted edits and the stage are stale.
    void changedDirectly() const;

    IArpeggiator* owner_;
    CArpStepClock* clock_;
    std::atomic<int32_t> currentPattern_{0};
    EventList patterns_[kNumPatterns];
    std::atomic<EventList*> currentList_;
    std::atomic<uint8_t> patternEnabled_[kNumPatterns] = {1, 0, 0, 0};
    std::atomic<uint8_t> active_{1};
    std::atomic<int32_t> swingKind_{-1};
    std::atomic<float> shuffle_{0.0f};
    std::atomic<float> shuffleOffset_{0.0f};
    float humanizeShift_ = 0.0f;
    std::atomic<float> humanize_{0.0f};
    std::atomic<float> gate_{1.0f};
    int32_t currentOctave_ = 0;
    std::atomic<int32_t> octaveShift_{0};
    std::atomic<float> strumScale_{1.0f};
    ArpPatternEvent* playingHead_ = nullptr;
    ArpPatternEvent* playingTail_ = nullptr;
    // Chosen by the multi-mode pattern; a single word written without the lock.
    std::atomic<int32_t> mode_{0};
    std::atomic<IArpPlaybackListener*> playbackListener_{nullptr};
    ArpPatternEvent* candidates_[kMaxCandidates] = {};
    // Moved on by const changeEvent too: an editor's copies follow every change.
    mutable std::atomic<uint32_t> listVersion_{0};
    mutable std::atomic<uint32_t> directChanges_{0};
    ArpPatternPost editPost_;
    std::atomic<uint32_t>* postCount_ = nullptr;
    mutable ArpPatternStage stage_;
};
