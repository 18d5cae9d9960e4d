#pragma once

#include <cstdint>
#include <functional>

// Carries the next- and previous-preset steps from whatever thread moves the two preset
// parameters (the audio thread for a MIDI controller, the GUI thread for the top menu's buttons)
// to the GUI thread. The moving side only counts the step and, when no delivery is pending,
// posts one to the GUI event loop; it never waits for the GUI, never reaches a view and takes no
// memory (the posted work is a slot number of a table that lives as long as the process). On
// the GUI thread each counted step is handed to the deliver function; a revoke ends that.
class PresetStepPoster {
public:
    enum Step : int32_t { kNext = 0, kPrevious = 1, kNumSteps = 2 };
    // Posters alive at once; a poster beyond them delivers nothing.
    static constexpr int32_t kSlots = 256;

    // GUI thread: one counted step.
    using Deliver = std::function<void(Step step)>;
    explicit PresetStepPoster(Deliver deliver);
    ~PresetStepPoster() { revoke(); }
    PresetStepPoster(const PresetStepPoster&) = delete;
    PresetStepPoster& operator=(const PresetStepPoster&) = delete;

    // Any thread. Lock-free; posts at most one delivery until that delivery has run.
    void post(Step step);
    // After it returns no step is delivered, and none is being delivered on another thread.
    void revoke();
    // Counted and not yet delivered.
    int32_t pending(Step step) const;

private:
    int32_t slot_ = -1;
    uint32_t generation_ = 0;
};
