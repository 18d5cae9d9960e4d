#pragma once

// The audio thread of the thread tests: chords of six keys struck, held for six blocks and
// released, block after block, until stopped, with a count of the samples that are not finite.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "source/engine/CQuorvel.h"
#include "support/engine/HostTrafficRig.h"

namespace enginetest {

class ChordPlayer {
public:
    static constexpr int32_t kFrames = 256;

    explicit ChordPlayer(CQuorvel& core) : core_(core), thread_([this] { run(); }) {}
    ~ChordPlayer() { stop(); }
    ChordPlayer(const ChordPlayer&) = delete;
    ChordPlayer& operator=(const ChordPlayer&) = delete;

    void stop()
    {
        done_.store(true);
        if (thread_.joinable())
            thread_.join();
    }
    int64_t notFinite() const { return notFinite_.load(); }
    int64_t blocks() const { return blocks_.load(); }
    // Waits until the audio thread has rendered this many more blocks. It sleeps between looks
    // rather than yielding: a block takes far longer than the pause, and a spinning waiter
    // would take a core from the render it waits for.
    void awaitBlocks(int32_t count) const
    {
        const int64_t until = blocks_.load() + count;
        while (blocks_.load() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

private:
    void run()
    {
        TrafficBlocks blocks(kFrames);
        Ostra::MidiList chord = spreadChord(6);
        Ostra::MidiList off = keysOff(chord);
        while (!done_.load()) {
            core_.processMidi(chord);
            for (int32_t b = 0; b < 6; ++b)
                render(blocks);
            core_.processMidi(off);
            render(blocks);
        }
    }

    void render(TrafficBlocks& blocks)
    {
        notFinite_ += blocks.render(core_);
        blocks_.fetch_add(1);
    }

    CQuorvel& core_;
    std::atomic<bool> done_{false};
    std::atomic<int64_t> blocks_{0};
    std::atomic<int64_t> notFinite_{0};
    std::thread thread_;
};

}  // namespace enginetest
