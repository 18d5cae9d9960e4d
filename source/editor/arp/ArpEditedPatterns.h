#pragma once

#include <cstdint>

#include "source/engine/arpeggiator/CArpSequence.h"

// The pattern display's own copies of an arpeggiator's four patterns, which it reads and edits
// on the GUI thread without a lock: copied again once a load, an undo or another editor changed
// the sequence's lists, and handed back whole after each edit, for the next block while the
// host renders, else at once.
class ArpEditedPatterns {
public:
    ArpEditedPatterns() = default;
    // A copy follows its sequence afresh.
    ArpEditedPatterns(const ArpEditedPatterns&) {}
    ArpEditedPatterns& operator=(const ArpEditedPatterns&) = delete;
    ~ArpEditedPatterns() { clear(); }

    // Copies the lists again, as they will be once the edits posted for the next block are in,
    // when the sequence's changed since the last copy or hand-over; true when it did (every
    // event kept of the old copies is gone). Under loadLock, which keeps loads out, the copy
    // needs no processing lock; without one it takes that.
    bool follow(const CArpSequence& sequence, Core::Threads::Lock* loadLock)
    {
        if (!isBehind(sequence))
            return false;
        clear();
        sequence_ = &sequence;
        Core::Threads::ScopedLock loads(loadLock);
        version_ = loadLock ? sequence.copyPatternsAside(lists_) : sequence.copyPatterns(lists_);
        return true;
    }

    bool isBehind(const CArpSequence& sequence) const
    {
        return sequence_ != &sequence || version_ != sequence.getListVersion();
    }

    // The pattern's list (empty for an index outside 0..3).
    CArpSequence::EventList& list(int32_t pattern)
    {
        return lists_[isPattern(pattern) ? pattern : 0];
    }
    const CArpSequence::PatternLists& lists() const { return lists_; }

    // The pattern's list as edited, to the sequence: posted for the next block while the host
    // renders, else put in at once when the engine is free.
    void handOver(CArpSequence& sequence, int32_t pattern, bool hostRenders) const
    {
        if (sequence_ != &sequence || !isPattern(pattern))
            return;
        if (hostRenders)
            sequence.postEdit(1u << pattern, lists_, version_);
        else
            sequence.putEdit(1u << pattern, lists_, version_);
    }

    void clear()
    {
        for (CArpSequence::EventList& list : lists_)
            destroyArpEvents(list);
        sequence_ = nullptr;
    }

private:
    static bool isPattern(int32_t pattern) { return pattern >= 0 && pattern < CArpSequence::kNumPatterns; }

    CArpSequence::PatternLists lists_;
    const CArpSequence* sequence_ = nullptr;
    uint32_t version_ = 0;
};
