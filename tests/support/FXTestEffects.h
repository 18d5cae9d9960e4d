#pragma once

// An effect for the host's tests: a reported latency, counters of resets and deletions, no sound.

#include <cstdint>

#include "source/fx/CInsertFX.h"

namespace fxtest {

class LatencyEffect : public CInsertFX {
public:
    explicit LatencyEffect(int32_t latency, int32_t* deletions = nullptr) : latency_(latency), deletions_(deletions) {}
    ~LatencyEffect() override
    {
        if (deletions_)
            ++*deletions_;
    }

    void createEditor() override {}
    const char* getName() override { return "Latency"; }
    float* getParameter(int32_t /*index*/) override { return nullptr; }
    void setLock(Core::Threads::Lock* /*lock*/) override {}
    int32_t getLatency() override { return latency_; }
    void reset() override { ++resets; }

    int32_t resets = 0;

private:
    int32_t latency_;
    int32_t* deletions_;
};

}  // namespace fxtest
