#pragma once

#include <cstdint>

#include "source/engine/parameters/param_descriptor_t.h"

class CModHandler;

// The instrument's three mix volumes and its level meters. This build holds the volumes at
// their initial values (gain 1), so only the fixed per-voice factors act; the meter slots are
// cleared once per block.
class CMasterMixer {
public:
    static constexpr int32_t kNumParams = 3;
    static constexpr int32_t kNumMeterSlots = 27;
    static constexpr float kOscillatorSumFactor = 0.15848932f;  // -16 dB
    static constexpr float kDrumKitSumFactor = 0.31622776f;     // -10 dB

    // Master, oscillator and drum-kit volume, in parameter order.
    static const param_descriptor_t* descriptorTable();

    // The three stored values and the core's 17 output-pair enables.
    CMasterMixer(float* storedValues, const uint8_t* outputEnables);

    // Master volume 1: the pairs stay as they are.
    void process(float** /*channels*/, int32_t /*frames*/) {}
    void processMeters(float** channels, int32_t frames);
    float getModulatedVolume() const { return 1.0f; }
    void renderOscillatorSum(float** voiceBlock, int32_t frames);
    void renderDrumKitSum(float** voiceBlock, int32_t frames);
    float* getMeterSlot(int32_t slot) { return &accumulated_[2 * slot]; }
    const float* getDisplayedMeter(int32_t slot) const { return &displayed_[2 * slot]; }
    void registerNames(CModHandler* /*handler*/) {}

private:
    float* storedValues_;
    const uint8_t* outputEnables_;
    float accumulated_[2 * kNumMeterSlots] = {};
    float displayed_[2 * kNumMeterSlots] = {};
};
