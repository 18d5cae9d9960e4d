#include "source/editor/PresetStepPoster.h"

#include <utility>

#include "platform/gui/window/WindowSystem.h"

PresetStepPoster::PresetStepPoster(Deliver deliver) : shared_(std::make_shared<Shared>())
{
    shared_->deliver = std::move(deliver);
}

void PresetStepPoster::post(Step step)
{
    if (step < 0 || step >= kNumSteps)
        return;
    // Without a window system no GUI loop runs and nothing could hear the step; none is made
    // here (that would open a display on this thread).
    gui::WindowSystem* system = gui::existingWindowSystem();
    if (!system)
        return;
    shared_->counts[step].fetch_add(1, std::memory_order_acq_rel);
    if (shared_->posted.exchange(true, std::memory_order_acq_rel))
        return;
    // The work holds only the shared block (it fits the function's own storage), so a delivery
    // pending when the owner goes finds it revoked.
    std::shared_ptr<Shared> shared = shared_;
    system->post([shared] { shared->drain(); });
}

void PresetStepPoster::Shared::drain()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Cleared first: a step counted while these are delivered posts a delivery of its own.
    posted.store(false, std::memory_order_release);
    for (int32_t s = 0; s < kNumSteps; ++s) {
        const int32_t n = counts[s].exchange(0, std::memory_order_acq_rel);
        for (int32_t i = 0; i < n && alive; ++i)
            if (deliver)
                deliver(static_cast<Step>(s));
    }
}

void PresetStepPoster::revoke()
{
    std::lock_guard<std::recursive_mutex> guard(shared_->lock);
    shared_->alive = false;
}

int32_t PresetStepPoster::pending(Step step) const
{
    return step >= 0 && step < kNumSteps ? shared_->counts[step].load(std::memory_order_acquire) : 0;
}
