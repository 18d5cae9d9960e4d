#pragma once

#include <atomic>
#include <cstdint>

#include "source/engine/filters/CCrossoverBank.h"
#include "source/engine/filters/CIIRCascade.h"

// Takes a stereo block apart for the stereo wideners: the mid signal split at the split
// frequency into a low and a high band, the two side signals, and the whole input rebuilt
// through the same all-pass, so low + high + side gives the rebuilt pair exactly. The mid path
// runs in double precision on a Linkwitz-Riley crossover (order 2 twice and its all-pass); the
// sides run in single precision through the crossover's all-pass.
//
// The split frequency glides towards its target, halving the distance once per redesign
// period; the coefficients change only then. No allocation after construction.
class CSplitter {
public:
    static constexpr float kDefaultFrequency = 340.0f;
    static constexpr int32_t kBasePeriod = 128;  // frames between glide steps at 44,100 Hz

    CSplitter();
    virtual ~CSplitter() = default;

    CSplitter(const CSplitter&) = delete;
    CSplitter& operator=(const CSplitter&) = delete;

    // The owner writes the target from any thread; process glides towards it.
    void setTargetSplitFrequency(float hz) { target_.store(hz, std::memory_order_relaxed); }
    float getTargetSplitFrequency() const { return target_.load(std::memory_order_relaxed); }
    // The frequency the filters are designed for.
    float getCurrentSplitFrequency() const { return current_; }
    int32_t getRedesignPeriod() const { return period_; }
    float getSampleRate() const { return sampleRate_; }

    // Also sets the glide period to scale with the rate and redesigns at the current frequency.
    void setSampleRate(float rate);
    // Clears the mid path, jumps to the target and redesigns. The side all-pass keeps its state.
    void reset();
    // All outputs are caller buffers of at least frames floats; the inputs are only read.
    void process(const float* const input[2], float* low, float* high, float* const side[2],
                 float* const rebuilt[2], int32_t frames);

private:
    void design();

    int32_t counter_ = 0;
    int32_t period_ = kBasePeriod;
    float current_ = kDefaultFrequency;
    std::atomic<float> target_{kDefaultFrequency};
    CCrossoverBank crossover_;
    CIIRCascadeEx sideAllpass_;
    float sampleRate_ = 44100.0f;
};
