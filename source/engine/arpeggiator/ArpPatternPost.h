#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "source/engine/arpeggiator/ArpPatternEvent.h"

// What an edit is: an editor's own change, made on copies it keeps on (their version stays), or
// a replacement of the lists (an undo), after which every editor takes its copies again.
enum class ArpEditKind { kEdit, kReplacement };

// New event lists for some of a sequence's four patterns, as an editor hands them over while
// the host renders: built on the editor's thread, exchanged for the playing lists by the next
// block all at once, and the old lists handed back to be freed off the audio thread. A pattern
// list holds events of its own, so it cannot travel as a fixed record the way a step table does.
struct ArpPatternEdit {
    static constexpr int32_t kPatterns = 4;

    // Bit p: lists[p] replaces pattern p.
    uint32_t which = 0;
    // The count of changes put in directly (a load) when it was posted: one since makes it stale.
    uint32_t directCount = 0;
    std::array<std::vector<ArpPatternEvent*>, kPatterns> lists;

    ArpPatternEdit() = default;
    ArpPatternEdit(const ArpPatternEdit&) = delete;
    ArpPatternEdit& operator=(const ArpPatternEdit&) = delete;
    ~ArpPatternEdit()
    {
        for (std::vector<ArpPatternEvent*>& list : lists)
            destroyArpEvents(list);
    }

    // The patterns of an older edit that this one leaves alone, taken over.
    void takeOthersFrom(ArpPatternEdit& older)
    {
        for (int32_t p = 0; p < kPatterns; ++p)
            if (((older.which >> p) & 1u) && !((which >> p) & 1u)) {
                lists[p].swap(older.lists[p]);
                which |= 1u << p;
            }
    }
};

// One poster at a time (posters hold the sequence's stage mutex) and takers that hold the processing lock (the
// render at a block's start, a load). Taken edits come back in the retired slot; the poster, a
// load or the owner's end frees them, the audio thread never does.
class ArpPatternPost {
public:
    ArpPatternPost() = default;
    ArpPatternPost(const ArpPatternPost&) = delete;
    ArpPatternPost& operator=(const ArpPatternPost&) = delete;
    ~ArpPatternPost()
    {
        delete posted_.exchange(nullptr);
        freeRetired();
    }

    // An edit not taken yet is merged under the new one (its other patterns kept), which came
    // later; a stale one is dropped.
    void post(std::unique_ptr<ArpPatternEdit> edit)
    {
        freeRetired();
        std::unique_ptr<ArpPatternEdit> older(posted_.exchange(nullptr, std::memory_order_acq_rel));
        if (older && older->directCount == edit->directCount)
            edit->takeOthersFrom(*older);
        posted_.store(edit.release(), std::memory_order_release);
    }

    // An edit waits, or the audio thread is putting one in: until both are over it may change
    // the lists. Read in this order against the taker's, all sequentially consistent.
    bool hasPosted() const { return posted_.load() != nullptr || taking_.load() != 0; }

    // The audio thread: the posted edit, unless both retired slots still wait to be freed (the
    // edit then goes in at a later block). Two slots, because a block may take the edit a poster
    // is about to merge just after the poster freed them; with one, the poster's own edit would
    // then wait for the next post, which may never come.
    // Marks the take under way until endTake, which follows the exchange of the lists.
    ArpPatternEdit* takeOnAudioThread()
    {
        taking_.store(1);
        if (freeSlot() == nullptr)
            return nullptr;
        return posted_.exchange(nullptr);
    }
    void endTake() { taking_.store(0); }
    // Whether an edit is posted and not taken.
    bool waits() const { return posted_.load() != nullptr; }

    // Off the audio thread: the posted edit, whatever else waits.
    std::unique_ptr<ArpPatternEdit> take()
    {
        return std::unique_ptr<ArpPatternEdit>(posted_.exchange(nullptr, std::memory_order_acq_rel));
    }

    // The audio thread: a taken edit, now holding the old lists, for the poster to free. Only
    // the audio thread fills a slot, so the free one its take saw is still free.
    void retire(ArpPatternEdit* edit)
    {
        if (std::atomic<ArpPatternEdit*>* slot = freeSlot())
            slot->store(edit, std::memory_order_release);
    }

    void freeRetired()
    {
        for (std::atomic<ArpPatternEdit*>& slot : retired_)
            delete slot.exchange(nullptr, std::memory_order_acq_rel);
    }

private:
    std::atomic<ArpPatternEdit*>* freeSlot()
    {
        for (std::atomic<ArpPatternEdit*>& slot : retired_)
            if (!slot.load(std::memory_order_acquire))
                return &slot;
        return nullptr;
    }

    std::atomic<ArpPatternEdit*> posted_{nullptr};
    std::atomic<ArpPatternEdit*> retired_[2] = {};
    std::atomic<int32_t> taking_{0};
};
