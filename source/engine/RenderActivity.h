#pragma once

#include <atomic>
#include <cstdint>

// Whether the host is rendering the engine: its audio thread marks every process call and MIDI
// intake, so that an edit from another thread knows whether a block may start at any moment (the
// edit then goes to the render instead of holding the engine) and whether it runs on the audio
// thread itself.
class RenderActivity {
public:
    // Marks the calling thread as the audio thread of this engine while it lives; nests. A
    // process call gives its block's length, so that the next block is expected in time.
    class Scope {
    public:
        explicit Scope(RenderActivity& activity, int32_t frames = 0, double sampleRate = 0.0);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const RenderActivity* previous_;
    };

    // True from a block's start until three block lengths later (50 to 500 ms): a host's next
    // call comes within that even when it is late, and a host that stopped soon counts as quiet.
    bool isRendering() const;
    // True on the audio thread inside a process call or MIDI intake of this engine.
    bool isOnAudioThread() const;

    static constexpr int64_t kShortestWaitMicroseconds = 50000;
    static constexpr int64_t kLongestWaitMicroseconds = 500000;

private:
    std::atomic<int64_t> lastStartMicroseconds_{-kLongestWaitMicroseconds - 1};
    std::atomic<int64_t> nextBlockWithinMicroseconds_{kShortestWaitMicroseconds};
};
