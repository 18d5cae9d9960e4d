#include "source/fx/effects/CombReverbChain.h"

#include <algorithm>

#include "CORE/VectorOps.h"
#include "source/fx/CCombReverbEngine.h"
#include "source/fx/effects/RateConversionBuffers.h"

CombReverbChain::CombReverbChain()
{
    for (libFX::CSampleRateConvert_32& c : down_) {
        c.setInputRate(kInternalRate);
        c.setOutputRate(kInternalRate);
    }
    for (libFX::CSampleRateConvert_32& c : up_) {
        c.setInputRate(kInternalRate);
        c.setOutputRate(kInternalRate);
    }
    setBlockSize(blockSize_);
}

int32_t CombReverbChain::internalLength(int32_t frames, float hostRate)
{
    const double rate = hostRate > 0.0f ? double(hostRate) : double(kInternalRate);
    return int32_t(double(frames) * (double(kInternalRate) / rate) + 1.0) + 10;
}

void CombReverbChain::setHostRate(float rate)
{
    if (!(rate > 0.0f))
        return;
    hostRate_ = rate;
    for (libFX::CSampleRateConvert_32& c : down_)
        c.setInputRate(rate);
    for (libFX::CSampleRateConvert_32& c : up_)
        c.setOutputRate(rate);
    setBlockSize(blockSize_);
}

bool CombReverbChain::setBlockSize(int32_t frames)
{
    ready_ = false;
    blockSize_ = std::max(frames, 1);
    internalLength_ = internalLength(blockSize_, hostRate_);
    if (!sizeRateConversion(down_, up_, input_, output_, blockSize_, internalLength_))
        return false;
    input_.clear();
    output_.clear();
    ready_ = true;
    return true;
}

void CombReverbChain::reset()
{
    for (libFX::CSampleRateConvert_32& c : down_)
        c.reset();
    for (libFX::CSampleRateConvert_32& c : up_)
        c.reset();
}

void CombReverbChain::process(CCombReverbEngine& engine, float** inputs, float** outputs, int32_t frames)
{
    if (frames <= 0)
        return;
    if (!ready_ || frames > blockSize_) {
        Core::vec_copy(inputs[0], outputs[0], frames);
        Core::vec_copy(inputs[1], outputs[1], frames);
        return;
    }
    float* inL = input_.getChannel(0);
    float* inR = input_.getChannel(1);
    float* wetL = output_.getChannel(0);
    float* wetR = output_.getChannel(1);
    const int32_t n = std::min(down_[0].processCount(inputs[0], inL, frames), internalLength_);
    down_[1].processCount(inputs[1], inR, frames);
    engine.process(inL, inR, wetL, wetR, n);
    up_[0].processAdd(wetL, n, outputs[0], frames);
    up_[1].processAdd(wetR, n, outputs[1], frames);
}
