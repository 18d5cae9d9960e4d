#pragma once

// The whole engine with its oscillators off, so that notes sound only through the drum kit,
// rendering host blocks on the test's thread while another thread edits the kit or its
// sequencer; it counts what the main pair of each block shows.

#include <cstdint>
#include <vector>

#include "framework/MidiRecord.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/MidiRecords.h"

namespace enginetest {

class DrumKitThreadRig {
public:
    static constexpr int32_t kFrames = 256;

    DrumKitThreadRig();

    CQuorvel& core() { return engine.core(); }
    CDrumKitModule& kit() { return *engine.core().getDrumKitModule(); }

    // Hands the events to the core, renders one block and counts the main pair's samples that
    // are not finite and whether its peak sounded (above 1e-3).
    void render(Ostra::MidiList events);

    EngineTestHarness engine;
    int32_t notFinite = 0;
    int32_t soundingBlocks = 0;

private:
    std::vector<std::vector<float>> buffers_;
    std::vector<float*> pointers_;
};

}  // namespace enginetest
