#pragma once

#include <cstdint>

#include "libFX/libFXToolSampleRateConverter.h"
#include "source/engine/filters/CStereoCombCore.h"

// What the filter bank runs after its model pair, when the filter type allows it.
class CFilterPostProcessor {
public:
    virtual ~CFilterPostProcessor() = default;
    virtual void process(float* left, float* right, int32_t frames) = 0;
    virtual void reset() = 0;
};

// The comb post mode.
class CPostProcess_Comb : public CFilterPostProcessor {
public:
    void process(float* left, float* right, int32_t frames) override { core_.process(left, right, frames); }
    void reset() override { core_.reset(); }
    CStereoCombCore& core() { return core_; }
    const CStereoCombCore& core() const { return core_; }

private:
    CStereoCombCore core_;
};

// The two drive post modes: a soft saturation in place, or the same curve at four times the
// engine rate. The bank picks the mode; process itself does nothing.
class CPostProcess_Drive : public CFilterPostProcessor {
public:
    static constexpr int32_t kMaxBlock = 128;
    // Drive amounts up to this leave the in-place saturation out.
    static constexpr float kDriveThreshold = 1e-11f;

    void process(float* /*left*/, float* /*right*/, int32_t /*frames*/) override {}
    void reset() override { converter_.reset(); }

    void setAmount(float amount) { amount_ = amount; }
    float getAmount() const { return amount_; }
    // In place at the engine rate; drive 0 leaves the block untouched. Every voice filter asks
    // every block, most at drive 0: the test is inline, so that those make no call.
    void saturate(float* left, float* right, int32_t frames)
    {
        if (amount_ > kDriveThreshold)
            saturateDriven(left, right, frames);
    }
    // Through the converter, even at drive 0.
    void saturateOversampled(float* left, float* right, int32_t frames);

    // 2v / (|2v| + 3 / (2 + 4v^2)): slope 4/3 at 0, tending to +-1.
    static double sat(float v);

private:
    void saturateDriven(float* left, float* right, int32_t frames);

    float amount_ = 0.0f;
    // Its buffers are allocated with it; nothing allocates afterwards.
    libFX::CSampleRateConverter converter_{2, kMaxBlock, 44100.0f, 176400.0f};
};
