#pragma once

#include <atomic>
#include <cstdint>

#include "source/engine/parameters/param_descriptor_t.h"

namespace Core {
class CDataStore;
}
class CModHandler;

// The instrument's three mix volumes (master, oscillators, drum kit) and its level meters: a
// block of 27 left/right slots into which amplifiers, voices and the output add peaks during
// a block, turned into peak-hold display values after it.
//
// Threads: the volume and meter steps run on the audio thread under the dispatcher's lock; host
// and editor threads write the stored values; the editor reads the display values and writes
// the metering switch, each read and written whole.
class CMasterMixer {
public:
    static constexpr int32_t kNumParams = 3;
    static constexpr int32_t kNumMeterSlots = 27;
    static constexpr int32_t kNumPairs = 17;
    static constexpr int32_t kOutputMeterSlot = 24;
    static constexpr int32_t kDrumKitSumMeterSlot = 25;
    static constexpr int32_t kOscillatorSumMeterSlot = 26;
    static constexpr float kOscillatorSumFactor = 0.15848932f;  // -16 dB
    static constexpr float kDrumKitSumFactor = 0.31622776f;     // -10 dB

    enum Volume : int32_t { kMaster = 0, kOscillators, kDrumKit };

    // Master, oscillator and drum-kit volume, in parameter order.
    static const param_descriptor_t* descriptorTable();

    // The three stored values and the core's 17 output-pair enables; with no stored values the
    // mixer keeps its own at the initial 0.5.
    CMasterMixer(float* storedValues, const uint8_t* outputEnables);

    // Master volume on every enabled pair of the 34 channels.
    void process(float** channels, int32_t frames);
    // process in two halves: the master volume's step, true when the pairs need its gain (it
    // moved, or it is not 1), and then that gain on the pairs.
    bool stepMasterVolume();
    void applyMasterVolume(float** channels, int32_t frames);
    void processMeters(float** channels, int32_t frames);
    // The same with the main pair's peaks (as peakSkippingNaN measures them) taken by the caller
    // in its own pass over the block; none: measured here.
    void processMeters(float** channels, int32_t frames, const float* mainPeaks);
    // The master gain from the current smoothed value and modulation, without a step.
    float getModulatedVolume() const { return gainOf(volumes_[kMaster]); }
    void renderOscillatorSum(float** voiceBlock, int32_t frames);
    void renderDrumKitSum(float** voiceBlock, int32_t frames);
    // The oscillator (or drum-kit) sum's scaling of a voice block, as renderOscillatorSum (or
    // renderDrumKitSum) scales it, with the scaled block added to bus in the same pass. Only
    // for a block whose gain holds and that no meter reads: otherwise false, nothing done.
    bool addSteadySumInto(bool drumKit, float** voiceBlock, float** bus, int32_t frames);
    // addSteadySumInto's gain, its step taken, for a caller that scales and adds the block itself
    // (as scaleAddInto does); false, nothing stepped, where addSteadySumInto would do nothing.
    bool takeSteadySumGain(bool drumKit, float& gain);
    // A slot's accumulator pair (left, right); none outside 0..26.
    float* getMeterSlot(int32_t slot);
    // What the meters show: channel 0 left, 1 right.
    float getDisplayedMeter(int32_t slot, int32_t channel) const;
    // The output pair's highest peak since the last call, which resets it: a peak between two
    // editor passes still reaches the main meter. Channel 0 left, 1 right; 0 outside.
    float takeHeldOutputPeak(int32_t channel);
    void setMetering(bool on) { metering_.store(on, std::memory_order_relaxed); }
    bool isMetering() const { return metering_.load(std::memory_order_relaxed); }
    void registerNames(CModHandler* handler);
    void saveState(Core::CDataStore* store);
    void loadState(Core::CDataStore* store);

    // The matrix's (or a test's) modulation of a volume.
    void setModulation(int32_t volume, float modulation, float offset);
    float getLastGain(int32_t volume) const { return volumes_[volume].lastGain; }
    float getSmoothedValue(int32_t volume) const { return volumes_[volume].smoothed; }

private:
    bool anyAuxPairEnabled() const;

    struct VolumeState {
        float* stored = nullptr;
        float smoothed = 0.5f;
        float modulation = 0.0f;
        float offset = 0.0f;
        uint16_t steps = 0;
        float lastGain = 0.5f;
    };

    struct SmootherStep {
        float smoothed;
        uint16_t steps;
    };
    // The smoother's next value and step count, the record left as it is.
    static SmootherStep nextStep(const VolumeState& volume);
    static void step(VolumeState& volume);
    static float gainOf(float smoothed, float modulation, float offset);
    static float gainOf(const VolumeState& volume) { return gainOf(volume.smoothed, volume.modulation, volume.offset); }
    void renderSum(VolumeState& volume, float factor, int32_t meterSlot, float** voiceBlock, int32_t frames);
    bool pairEnabled(int32_t pair) const { return pair == 0 || (outputEnables_ && outputEnables_[pair]); }
    void restartSmoothers();

    float ownValues_[kNumParams] = {0.5f, 0.5f, 0.5f};
    const uint8_t* outputEnables_;
    VolumeState volumes_[kNumParams];
    std::atomic<bool> metering_{false};
    float accumulated_[2 * kNumMeterSlots] = {};
    // The master gain the last step started its ramp from.
    float masterRampFrom_ = 0.5f;
    std::atomic<float> displayed_[2 * kNumMeterSlots] = {};
    float published_[2 * kNumMeterSlots] = {};  // what displayed_ holds; the audio thread's own
    std::atomic<float> heldOutput_[2] = {};
};
