#pragma once

#include <cstdint>

#include "source/fx/LazySampleBuffer.h"

// A damped, sign-inverting feedback comb of the algorithmic reverb. Its input is read from a
// ring that the engine owns and writes backwards, at a tap some whole comb lengths behind the
// write position; the comb adds its output into an accumulator.
class CComb_32 {
public:
    static constexpr int32_t kMinLength = 10;

    // Not real-time: reserves `capacity` zero samples; the length starts there.
    explicit CComb_32(int32_t capacity);
    virtual ~CComb_32();
    CComb_32(const CComb_32&) = delete;
    CComb_32& operator=(const CComb_32&) = delete;

    bool isAllocated() const { return samples.data() != nullptr; }
    // kMinLength..capacity samples; zeroes the buffer beyond the new length.
    void setLength(int32_t lengthSamples);
    // a: damping coefficient of the loop's one-pole; q: per-sample decay, the loop gain is q^L.
    void setDecay(float a, double q);
    // The offset is rounded down to a whole number of lengths and counted from ringPosition.
    void setInputTap(int32_t offset, int32_t ringPosition);
    // The ring stays the engine's; null detaches it and the comb adds nothing.
    void setRing(const float* ring, int32_t length);
    void setGainOffset(float offset);
    // Combs shorter than rampLength take in less: down to 0.25 + 0.75 (1 - amount) at length 0.
    void setRamp(float amount, int32_t rampLength);
    void clear();
    // Adds `frames` output samples into the accumulator.
    void process(float* accumulator, int32_t frames);
    // Both combs' process in one loop, their loop filters side by side; the first adds into
    // each frame before the second.
    static void processPair(CComb_32& first, float* firstAccumulator, CComb_32& second, float* secondAccumulator,
                            int32_t frames);

    bool cleared = true;
    bool resync = false;
    int32_t length = 0;
    int32_t capacity = 0;
    int32_t remaining = 0;  // samples before the position wraps
    float loopGain = 0.0f;  // g = q^L
    LazySampleBuffer samples;
    int32_t position = 0;
    const float* ring = nullptr;
    int32_t ringLength = 0;
    int32_t tapPosition = 0;
    int32_t readPosition = 0;
    int32_t readRingLength = 0;
    int32_t tapOffset = 0;
    float inputGain = 1.0f;
    float gainOffset = 0.0f;
    float rampAmount = 0.0f;
    int32_t rampLength = 0;
    double decay = 1.0;  // q
    float state = 0.0f;  // loop filter
    float damping = 0.0f;
    float oneMinusDamping = 1.0f;

private:
    // A block's settings and positions, read once.
    struct Block;
    bool readBlock(int32_t frames, Block& block);
    void writeBlock(const Block& block);
    static void runFrames(Block& block, float* sum, int32_t from, int32_t run);
    void updateInputGain();
    void placeTap(int32_t ringPosition);
};
