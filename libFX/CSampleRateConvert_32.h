#pragma once

#include <cstdint>

#include "libFX/CBiQuad_32.h"

namespace libFX {

// One channel's conversion between two rates: a second-order low-pass when it decimates, then
// a 4-point cubic interpolator whose fractional read position carries over from block to block.
// The fixed-count form buffers its output in a small ring that absorbs the difference between
// the frames produced and the frames wanted in each block.
class CSampleRateConvert_32 {
public:
    CSampleRateConvert_32() = default;
    virtual ~CSampleRateConvert_32();
    CSampleRateConvert_32(const CSampleRateConvert_32&) = delete;
    CSampleRateConvert_32& operator=(const CSampleRateConvert_32&) = delete;

    // Each clears ready, redesigns the filter and restarts the read position.
    void setInputRate(float rate);
    void setOutputRate(float rate);
    // Never throws: on failure the kernel stays unready and copies instead of converting.
    bool allocate(int32_t maxInputBlock, int32_t maxOutputBlock);
    // The floats the buffers of these block sizes take at the current output rate.
    int32_t storageFloats(int32_t maxInputBlock, int32_t maxOutputBlock) const;
    // As allocate, in the owner's zeroed, 16-byte aligned storage of storageFloats, which must
    // outlive the kernel's use of it and which the kernel never frees.
    bool allocateIn(float* storage, int32_t maxInputBlock, int32_t maxOutputBlock);
    // Takes effect only when both buffers exist.
    void enable();
    void reset();

    // Variable count: converts `frames` input frames and returns the frames produced.
    int32_t processCount(const float* input, float* destination, int32_t frames);
    // Fixed count: converts `inputFrames` into the ring, then delivers exactly `outputFrames`.
    void process(const float* input, int32_t inputFrames, float* destination, int32_t outputFrames);
    // The effects' form of process: adds the frames into the destination at unit gain. Counts
    // beyond the allocated sizes convert only what the history and the ring hold.
    void processAdd(const float* input, int32_t inputFrames, float* destination, int32_t outputFrames);

    // The block clock: the frames a block of `frames` input frames would produce, advancing the
    // read position as processCount would.
    int32_t advanceClock(int32_t frames);

    bool isReady() const { return m_Ready; }
    bool convertsRates() const { return m_InputRate != m_OutputRate; }
    double getPosition() const { return m_Position; }
    double getStep() const { return m_Step; }
    int32_t getLead() const { return m_Lead; }
    int32_t getRingCapacity() const { return m_RingCapacity; }
    // The fixed-count form's delay in output frames: the cubic reads two input frames back,
    // the decimating low-pass adds its group delay at low frequencies, the ring its lead.
    double getLatency() const;

private:
    void retune();
    void freeBuffers();
    void setCapacities(int32_t maxInputBlock, int32_t maxOutputBlock);
    void takeStorage(float* storage);
    // The filter, position and ring pointers as after a reset, the buffers' contents untouched.
    void restart();
    int32_t interpolateBlock(const float* input, int32_t frames, float* destination, bool toRing);
    float interpolate(double x) const;

    bool m_Ready = false;
    float m_InputRate = 44100.0f;
    float m_OutputRate = 44100.0f;
    double m_Step = 1.0;
    double m_Position = 2.0;
    // History and ring share one block, the history first.
    float* m_History = nullptr;
    float* m_Ring = nullptr;
    float* m_RingWrite = nullptr;
    float* m_RingRead = nullptr;
    float* m_RingEnd = nullptr;
    int32_t m_RingCapacity = 0;
    int32_t m_HistoryCapacity = 0;
    int32_t m_MaxOutputBlock = 0;
    int32_t m_MaxInputBlock = 0;
    int32_t m_Lead = 5;
    bool m_OwnsStorage = false;
    // Whether the buffers may hold anything but zeros.
    bool m_Written = false;
    CBiQuad_32 m_Filter;
};

}  // namespace libFX
