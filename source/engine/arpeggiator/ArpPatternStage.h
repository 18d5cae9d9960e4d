#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "source/engine/arpeggiator/ArpPatternEvent.h"

// The patterns as they will be once every edit posted for the next block is in, kept on the
// posting side: an editor that copies the lists right after an undo, before a block took it,
// edits the undo's lists, and its edit goes in after the undo instead of being dropped for it.
// Made at a count of the changes put in directly (under the processing lock: a load, an added
// event); once that count moves on, the waiting posts are stale and so is the stage. The audio
// thread never touches it.
class ArpPatternStage {
public:
    static constexpr int32_t kPatterns = 4;
    using EventList = std::vector<ArpPatternEvent*>;
    using Lists = std::array<EventList, kPatterns>;

    ArpPatternStage() = default;
    ArpPatternStage(const ArpPatternStage&) = delete;
    ArpPatternStage& operator=(const ArpPatternStage&) = delete;
    ~ArpPatternStage() { clear(); }

    // Orders the posters' checks, posts and copies; never held by the audio thread.
    std::mutex& mutex() { return mutex_; }

    // Mutex held: the patterns whose bit is set in which now read as those of copies, which
    // the stage takes over (their places come back empty), as of directCount. A stage of an
    // older count starts afresh.
    void stage(uint32_t which, Lists& copies, uint32_t directCount)
    {
        if (directCount != directCount_) {
            clear();
            directCount_ = directCount;
        }
        for (int32_t p = 0; p < kPatterns; ++p)
            if ((which >> p) & 1u) {
                destroyArpEvents(lists_[p]);
                lists_[p].swap(copies[p]);
                which_ |= 1u << p;
            }
    }
    // Mutex held: pattern p as staged at directCount, or null when it is not.
    const EventList* find(int32_t pattern, uint32_t directCount) const
    {
        const bool staged = directCount == directCount_ && pattern >= 0 && pattern < kPatterns && ((which_ >> pattern) & 1u);
        return staged ? &lists_[pattern] : nullptr;
    }

private:
    void clear()
    {
        for (EventList& list : lists_)
            destroyArpEvents(list);
        which_ = 0;
    }

    std::mutex mutex_;
    Lists lists_;
    uint32_t which_ = 0;
    uint32_t directCount_ = 0;
};
