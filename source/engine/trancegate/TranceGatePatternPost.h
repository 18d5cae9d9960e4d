#pragma once

#include <atomic>
#include <cstdint>

#include "CORE/PublishedRecord.h"
#include "source/engine/trancegate/CTranceGateEngine.h"

// Both rows of a gate's step table, as the editor hands them over.
struct TranceGatePattern {
    TranceGateStep left[kTGMaxSteps];
    TranceGateStep right[kTGMaxSteps];
};

// A step table the editor gives a gate while the host renders: written whole on the editor's
// thread, taken whole by the next block without a lock, so that an edit never holds the engine
// and a render never hears half of one. One poster at a time (the GUI thread).
class TranceGatePatternPost {
public:
    void post(const TranceGatePattern& pattern)
    {
        pattern_.publish(pattern);
        posted_.fetch_add(1, std::memory_order_release);
    }

    // Under the processing lock (the render at a block's start, or an edit that writes the
    // table itself): the newest pattern posted since the last take into the engine's table. A
    // read that meets a post under way leaves it to the next take.
    void takeInto(CTranceGateEngine& engine)
    {
        const uint32_t posted = posted_.load(std::memory_order_acquire);
        if (posted == taken_)
            return;
        TranceGatePattern pattern;
        if (!pattern_.read(pattern))
            return;
        taken_ = posted;
        for (int32_t i = 0; i < kTGMaxSteps; ++i) {
            storeTranceGateStep(engine.stepsLeft[i], pattern.left[i]);
            storeTranceGateStep(engine.stepsRight[i], pattern.right[i]);
        }
        syncTranceGatePattern(engine);
    }

private:
    Core::PublishedRecord<TranceGatePattern> pattern_;
    std::atomic<uint32_t> posted_{0};
    uint32_t taken_ = 0;
};
