#pragma once

#include <cstdint>

#include "framework/CNChannelBuffer.h"
#include "libFX/CSampleRateConvert_32.h"

class CCombReverbEngine;

// The conversion chain around a comb reverb network that always runs at 44,100 Hz: the host
// signal is converted down into an input buffer, the network renders into an output buffer and
// that is converted back up, added into the host's (zeroed) outputs.
class CombReverbChain {
public:
    static constexpr float kInternalRate = 44100.0f;

    CombReverbChain();

    // Not real-time. The host rate; resizes for the current block size.
    void setHostRate(float rate);
    // Not real-time: converters and buffers for host blocks of up to `frames`. False when memory
    // ran out; until a size succeeds, process copies its input to its output.
    bool setBlockSize(int32_t frames);
    void reset();

    void process(CCombReverbEngine& engine, float** inputs, float** outputs, int32_t frames);

    // int(frames x 44100 / rate + 1) + 10: the most internal frames one host block gives.
    static int32_t internalLength(int32_t frames, float hostRate);
    int32_t getInternalLength() const { return internalLength_; }
    bool isReady() const { return ready_; }

private:
    float hostRate_ = kInternalRate;
    int32_t blockSize_ = 1024;
    int32_t internalLength_ = 0;
    bool ready_ = false;
    Ostra::CNChannelBuffer input_;
    Ostra::CNChannelBuffer output_;
    libFX::CSampleRateConvert_32 down_[2];
    libFX::CSampleRateConvert_32 up_[2];
};
