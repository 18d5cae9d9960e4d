#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// Carries the next- and previous-preset steps from whatever thread moves the two preset
// parameters (the audio thread for a MIDI controller, the GUI thread for the top menu's buttons)
// to the GUI thread. The moving side only counts the step and, when no delivery is pending,
// posts one to the GUI event loop; it never waits for the GUI and never reaches a view. On the
// GUI thread each counted step is handed to the deliver function, which the owner revokes
// before it goes.
class PresetStepPoster {
public:
    enum Step : int32_t { kNext = 0, kPrevious = 1, kNumSteps = 2 };

    // GUI thread: the step's message (deliver decides where it goes).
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
    struct Shared {
        std::atomic<int32_t> counts[kNumSteps] = {};
        std::atomic<bool> posted{false};
        std::recursive_mutex lock;  // the GUI thread and the owner; never post. A delivery may end its owner
        bool alive = true;
        Deliver deliver;
        void drain();
    };
    std::shared_ptr<Shared> shared_;
};
