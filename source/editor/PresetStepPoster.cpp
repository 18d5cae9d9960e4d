#include "source/editor/PresetStepPoster.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/gui/window/WindowSystem.h"

namespace {

// One poster's mailbox. The table is never freed, so work posted for a poster that has gone
// finds its slot and sees by the generation that it is not for the slot's present owner.
struct PosterSlot {
    std::recursive_mutex lock;  // the GUI thread and the owners; never the posting side
    bool used = false;
    bool draining = false;  // a delivery runs: the slot is not handed out again meanwhile
    uint32_t generation = 0;
    PresetStepPoster::Deliver deliver;
    std::atomic<int32_t> counts[PresetStepPoster::kNumSteps] = {};
    std::atomic<bool> posted{false};
};

PosterSlot posterSlots[PresetStepPoster::kSlots];

// The posted work: small and trivially copyable, so the loop's function record holds it
// without memory of its own.
struct DrainSlot {
    int32_t slot;
    uint32_t generation;

    void operator()() const
    {
        PosterSlot& s = posterSlots[slot];
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        if (!s.used || s.generation != generation)
            return;
        // Cleared first: a step counted while these are delivered posts a delivery of its own.
        s.posted.store(false, std::memory_order_release);
        s.draining = true;
        for (int32_t step = 0; step < PresetStepPoster::kNumSteps; ++step) {
            const int32_t n = s.counts[step].exchange(0, std::memory_order_acq_rel);
            // A delivery may end the poster (its editor), which revokes.
            for (int32_t i = 0; i < n && s.used && s.generation == generation; ++i)
                if (s.deliver)
                    s.deliver(static_cast<PresetStepPoster::Step>(step));
        }
        s.draining = false;
    }
};

}  // namespace

PresetStepPoster::PresetStepPoster(Deliver deliver)
{
    for (int32_t i = 0; i < kSlots; ++i) {
        PosterSlot& s = posterSlots[i];
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        if (s.used || s.draining)
            continue;
        s.used = true;
        generation_ = ++s.generation;
        s.deliver = std::move(deliver);
        for (std::atomic<int32_t>& count : s.counts)
            count.store(0);
        s.posted.store(false);
        slot_ = i;
        return;
    }
}

void PresetStepPoster::post(Step step)
{
    if (slot_ < 0 || step < 0 || step >= kNumSteps)
        return;
    // Without a window system no GUI loop runs and nothing could hear the step; none is made
    // here (that would open a display on this thread).
    gui::WindowSystem* system = gui::existingWindowSystem();
    if (!system)
        return;
    PosterSlot& s = posterSlots[slot_];
    s.counts[step].fetch_add(1, std::memory_order_acq_rel);
    if (s.posted.exchange(true, std::memory_order_acq_rel))
        return;
    system->post(DrainSlot{slot_, generation_});
}

void PresetStepPoster::revoke()
{
    if (slot_ < 0)
        return;
    PosterSlot& s = posterSlots[slot_];
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (s.generation == generation_)
        s.used = false;
    slot_ = -1;
}

int32_t PresetStepPoster::pending(Step step) const
{
    if (slot_ < 0 || step < 0 || step >= kNumSteps)
        return 0;
    return posterSlots[slot_].counts[step].load(std::memory_order_acquire);
}
