#pragma once

#include <cstdint>

class CDrumKitModule;
class CDrumKitSequencer;

// What the drum-kit pages show of the kit's playing, as the render leaves it at the end of a
// block: each slot's play cursor and the sequencer's play line. The views read this copy
// instead of the kit, so they never hold the engine while the render wants it. Plain values.
struct DrumKitDisplayValues {
    static constexpr int32_t kSlots = 12;

    // Frames into each slot's sample; -1 where the slot plays nothing.
    int32_t slotPlayPositions[kSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    bool sequencerPlaying = false;
    // In quarters; -1 while the sequencer is off.
    double sequencerPosition = -1.0;
};

// Reads the values off the kit and its sequencer (either may be absent): on the audio thread,
// or by whoever holds the engine.
DrumKitDisplayValues readDrumKitDisplayValues(const CDrumKitModule* kit, const CDrumKitSequencer* sequencer);
