#pragma once

#include <cstdint>

class COscillator;

// What the oscillator's scope shows of the newest sounding voice, as the render leaves it at the
// end of a block: the display reads this copy instead of the voices, so it never holds the engine
// while the render wants it. Plain values only.
struct OscillatorDisplayValues {
    static constexpr int32_t kShownParameters = 35;
    // The parameters whose per-voice modulation shapes the shown cycle, in the scope's slot order.
    static constexpr int32_t kShownParameterIndices[kShownParameters] = {
        12, 13, 16, 17, 14, 15, 18, 19, 5, 6, 76, 75, 77, 26, 27, 28, 23, 24,
        25, 29, 30, 32, 31, 33, 34, 35, 36, 37, 109, 110, 111, 112, 131, 126, 139};
    static constexpr int32_t kLayers = 4;

    // Always filled: the oscillator's sounding voices, and the process's sound starts counted by
    // the block's end (Core::getSoundStartCount), after which a display resting for want of a
    // voice wakes.
    int32_t activeVoices = 0;
    uint32_t soundStarts = 0;
    // -1 while the oscillator sounds no voice; the newest voice's own values below are then
    // left at their defaults.
    int32_t newestVoice = -1;
    int32_t manipulatorMode = 0;
    uint64_t blockCount = 0;
    float variationStrength = 0.0f;
    double variationSpeed = 0.0;
    // Of the newest voice only.
    double variationTime = 0.0;
    int64_t variationSeed = 0;
    float samplePositions[kLayers] = {};  // 0..1 of each stack layer, sample player only
    float grainPosition = -1.0f;          // granular only; -1 without a grain engine
    // The newest voice's table position, and how often a voice's position started over since the
    // engine started (counted by the readouts, since the render takes each start's mark).
    float tablePosition = -1.0f;
    bool tablePositionReset = false;
    uint32_t positionResets = 0;
    int32_t rowRenders = 0;
    bool rowPending = false;
    uint8_t filterSweep = 0;
    // Always: of the newest voice's table row when it has one, else of row 0.
    float syncEnvValue = 0.0f;
    float modulationAmounts[kShownParameters] = {};
    float modulationOffsets[kShownParameters] = {};
};

// Reads the values off the oscillator: on the audio thread, or by whoever holds the engine.
OscillatorDisplayValues readOscillatorDisplayValues(COscillator& oscillator);
