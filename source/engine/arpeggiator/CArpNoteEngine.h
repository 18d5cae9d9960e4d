#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CORE/Lock.h"
#include "source/engine/arpeggiator/IArpHeldKeys.h"

class CPatternArpeggiator;

// A key change waiting for its frame. Linked into the engine's list in arrival order.
struct ArpKeyEvent {
    int32_t note = 0;
    float velocity = 0.0f;  // meaningless for a release
    uint8_t isPress = 0;
    int32_t delay = 0;  // frames still to wait
    bool due = false;   // the span before it has been handed out: applied at the next call
    ArpKeyEvent* prev = nullptr;
    ArpKeyEvent* next = nullptr;
    bool pooled = false;
};

// The key side of one arpeggiator: the keys held in press order, their snapshots for the note
// order, the first, last and lowest key of the run, and key changes held back until their frame,
// which cut the arpeggiator's block into spans.
//
// Threads: noteOn and noteOff come from the MIDI intake (the audio thread, or an editor's
// injected keys); they take the core's processing lock and then the arpeggiator's lock, always in
// that order. process, pressKey and releaseKey run inside the arpeggiator's block on the audio
// thread, which holds the processing lock already.
class CArpNoteEngine : public IArpHeldKeys {
public:
    // Waiting key events come from this many preallocated records; beyond them each costs one
    // allocation.
    static constexpr int32_t kPooledEvents = 256;
    // A press this close to the start of the current step joins it in "Poly" (10 ms).
    static constexpr int32_t kJoinFrames = 440;

    // processingLock may be null (runs without it); lock is the arpeggiator's.
    CArpNoteEngine(CPatternArpeggiator* owner, Core::Threads::Lock* processingLock, Core::Threads::Lock* lock);
    ~CArpNoteEngine() override;
    CArpNoteEngine(const CArpNoteEngine&) = delete;
    CArpNoteEngine& operator=(const CArpNoteEngine&) = delete;

    // 1 when the key was taken (applied or scheduled), 0 when ignored.
    int32_t noteOn(int32_t note, float velocity, int32_t frameOffset);
    void noteOff(int32_t note, int32_t frameOffset);
    // Applies the changes due now, then returns the frames (of frames) the caller may advance
    // before the next one; 0 is legal (a change due at once, applied by the next call).
    int32_t process(int32_t frames);
    void pressKey(const ArpKeyEvent& event);
    void releaseKey(const ArpKeyEvent& event);
    // Empties the held keys and the waiting changes, sending nothing.
    void reset();

    int32_t getHeldKeyCount() const override { return static_cast<int32_t>(heldKeys_.size()); }
    void rebuildSnapshots() override;
    const ArpHeldKey* getSortedSnapshot() const override { return sortedKeys_; }
    const ArpHeldKey* getPressOrderSnapshot() const override { return pressOrderKeys_; }

    // Stored unchanged.
    void setStartNote(int32_t note) { startNote_ = note; }
    void setEndNote(int32_t note) { endNote_ = note; }
    int32_t getStartNote() const { return startNote_; }
    int32_t getEndNote() const { return endNote_; }

    const ArpHeldKey& getFirstKey() const { return firstKey_; }
    const ArpHeldKey& getLastKey() const { return lastKey_; }
    const ArpHeldKey& getLowestKey() const { return lowestKey_; }
    const ArpHeldKey& getHeldKey(int32_t i) const { return heldKeys_[size_t(i)]; }
    int32_t getWaitingEventCount() const;

private:
    // Whether a press may take effect now: with heldCount keys held, frameOffset into the block.
    bool joinsStep(int32_t heldCount, int32_t frameOffset) const;
    const ArpKeyEvent* findWaiting(int32_t note, bool press) const;
    ArpKeyEvent* takeEvent();
    void dropEvent(ArpKeyEvent* event);
    void append(int32_t note, float velocity, bool press, int32_t delay);
    void unlink(ArpKeyEvent* event);
    bool isPoly() const;

    CPatternArpeggiator* owner_;
    ArpHeldKey sortedKeys_[kMaxSnapshotKeys] = {};
    ArpHeldKey pressOrderKeys_[kMaxSnapshotKeys] = {};
    ArpHeldKey firstKey_;
    ArpHeldKey lastKey_;
    ArpHeldKey lowestKey_;
    int32_t startNote_ = 0;
    int32_t endNote_ = 127;
    Core::Threads::Lock* processingLock_;
    Core::Threads::Lock* lock_;
    std::vector<ArpHeldKey> heldKeys_;
    ArpKeyEvent* head_ = nullptr;
    ArpKeyEvent* tail_ = nullptr;
    std::unique_ptr<ArpKeyEvent[]> pool_;
    ArpKeyEvent* freeList_ = nullptr;
};
