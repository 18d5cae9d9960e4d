#include "libFX/CVibrato.h"

#include <algorithm>
#include <cmath>

#include "CORE/TraceLines.h"
#include "CORE/VectorOps.h"

namespace DSP::FX {

namespace {

constexpr double kDenormalGuard = 1e-19;
constexpr double kDepthGlide = 0.01;
constexpr double kEnableGlide = 0.00011;
constexpr double kDistanceGlide = 0.01;
constexpr float kSilentRate = 0.0101f;  // at or below: the modulation fades out
constexpr float kRightPhaseLead = 0.1f;

float glide(float value, float target, double k)
{
    return static_cast<float>(value + kDenormalGuard + (double(target) - value) * k);
}

// The right LFO runs a tenth of a cycle ahead, wrapped into the cycle.
float rightPhase(float leftPhase)
{
    float p = static_cast<float>(double(leftPhase) + kRightPhaseLead);
    if (p > 1.0f)
        p -= 1.0f;
    return p;
}

}  // namespace

CVibrato::CVibrato(int32_t maxDelaySamples)
    : maxDelay(std::max(maxDelaySamples, 1))
{
    lfo1.init();
    lfo2.init();
    // Each ring starts on a 64-byte boundary, as vector allocations do.
    const size_t ringFloats = (size_t(maxDelay) + 2 + 15) / 16 * 16;
    rings_ = os::ZeroPageArray<float>(2 * ringFloats);
    buffer1 = rings_.get();
    buffer2 = rings_.get() + ringFloats;
    for (CLfo* lfo : {&lfo1, &lfo2}) {
        lfo->setShape(Sine);
        lfo->setSampleRate(44100.0);
        lfo->setRate(6.0);
    }
    lfo2.setPhase(rightPhase(0.0f));
    lfo1.setPhase(0.0);
    reset();
}

CVibrato::~CVibrato()
{
    lfo2.release();
    lfo1.release();
}

void CVibrato::setParameter(int32_t id, float value)
{
    switch (id) {
    case kPhase:
        phase = value;
        lfo1.setPhase(value);
        lfo2.setPhase(rightPhase(value));
        break;
    case kRate:
        lfo1.setRate(value);
        lfo2.setRate(value);
        enableTarget = value > kSilentRate ? 1.0f : 0.0f;
        rateDepthScale = depthScaleForRate(value);
        break;
    case kDepth: {
        depth = value;
        const float d = std::clamp(value, 0.0f, 1.0f);
        const float samples = static_cast<float>(static_cast<int32_t>(0.05f * sampleRate * d * d)) * 0.5f;
        depthTarget = std::min(static_cast<float>(maxDelay - 10), samples);
        break;
    }
    default:
        break;
    }
}

void CVibrato::setSampleRate(float hz)
{
    sampleRate = hz;
    lfo1.setSampleRate(hz);
    lfo2.setSampleRate(hz);
}

void CVibrato::reset()
{
    if (ringsWritten_) {
        Core::vec_zero_sparse(buffer1, maxDelay);
        Core::vec_zero_sparse(buffer2, maxDelay);
        ringsWritten_ = false;
    }
    clearedFrom_ = 0;
    restart();
}

void CVibrato::restart()
{
    writePos = 1;
    currentDelay = 0.0f;
    beyondMaxDelay = false;
    retriggerLfos();
}

void CVibrato::resetSpread()
{
    if (ringsWritten_) {
        // Element 0 is written only on a wrap but read right after the restart.
        buffer1[0] = 0.0f;
        buffer2[0] = 0.0f;
        clearedFrom_ = maxDelay;
    }
    restart();
}

void CVibrato::zeroRings(int32_t from, int32_t to)
{
    if (from >= to)
        return;
    std::fill(buffer1 + from, buffer1 + to, 0.0f);
    std::fill(buffer2 + from, buffer2 + to, 0.0f);
}

void CVibrato::clearAhead()
{
    constexpr int32_t kClearPerBlock = 4096;
    const int32_t w = writePos;
    if (clearedFrom_ <= w)
        return;
    // Until it wraps, the write position has written everything below it since the restart. A
    // read that wraps lands at w + (maxDelay - 1) - distance and one element below, for a
    // distance that glides within its value and twice the depth.
    const float deepest = std::max(currentDelay, 2.0f * std::max(depthSmoothed, depthTarget));
    const int32_t reach = int32_t(std::ceil(std::min(deepest, float(maxDelay)))) + 1;
    const int32_t lowest = std::max(w, w + (maxDelay - 1) - reach - 2);
    const int32_t from = std::max(w, std::min(lowest, clearedFrom_ - kClearPerBlock));
    zeroRings(from, clearedFrom_);
    clearedFrom_ = from;
}

void CVibrato::retriggerLfos()
{
    lfo1.reset();
    lfo2.reset();
}

float CVibrato::depthScaleForRate(float hz)
{
    const float b = 1.0f - (1.0f - hz / 16000.0f);
    const float s = (-601.0f * b / (600.0f * b + 1.0f) + 1.0f) * 0.9f + 0.1f;
    if (s <= 0.1f)
        return 0.1f;
    return std::min(s, 1.0f);
}

void CVibrato::smoothDepth() { depthSmoothed = glide(depthSmoothed, depthTarget, kDepthGlide); }

void CVibrato::smoothEnable() { enableSmoothed = glide(enableSmoothed, enableTarget, kEnableGlide); }

float CVibrato::nextSmoothedDistance(double lfoValue)
{
    const double wanted = double(depthSmoothed) * (lfoValue + 1.0) * enableSmoothed;
    const float d = static_cast<float>(currentDelay + kDenormalGuard + (wanted - currentDelay) * kDistanceGlide);
    // A diagnostic of the owners' depth settings: once per run over the limit, with the run's
    // first distance, so that a held depth does not flood the trace queue.
    const bool beyond = d > float(maxDelay);
    if (beyond && !beyondMaxDelay)
        Core::Trace::line("max delay exceed: delta %i, max:%i", static_cast<int>(d), maxDelay);
    beyondMaxDelay = beyond;
    currentDelay = d > 0.0f ? std::min(d, float(maxDelay)) : 0.0f;
    return currentDelay;
}

double CVibrato::readPosition(float distance) const
{
    const int32_t ringSize = maxDelay - 1;
    double pos = double(writePos) - distance;
    if (pos < 1.0)
        pos += ringSize;
    // Right after a wrap (write position 1) a distance above the ring size still lands below
    // element 1; one more turn reads the same neighbours as at every other write position.
    if (pos < 1.0)
        pos += ringSize;
    return std::max(pos, 1.0);
}

float CVibrato::readAt(const float* buffer, double pos)
{
    const int32_t i = static_cast<int32_t>(pos);
    const float a = buffer[i - 1];
    const float b = buffer[i];
    return a + (b - a) * static_cast<float>(pos - i);
}

void CVibrato::advanceWrite()
{
    if (writePos + 1 < maxDelay)
        ++writePos;
    else
        writePos = 1;
}

void CVibrato::writeStereo(float inL, float inR)
{
    buffer1[writePos] = inL;
    buffer2[writePos] = inR;
    ringsWritten_ = true;
    if (writePos + 1 >= maxDelay) {
        buffer1[0] = inL;
        buffer2[0] = inR;
    }
    advanceWrite();
}

float CVibrato::processSample(float x)
{
    smoothDepth();
    smoothEnable();
    const double l = lfo1.tick();
    const double pos = readPosition(nextSmoothedDistance(l));
    const float out = readAt(buffer1, pos);
    buffer1[writePos] = x;
    ringsWritten_ = true;
    if (writePos + 1 >= maxDelay)
        buffer1[0] = x;
    advanceWrite();
    return out;
}

void CVibrato::processStereoSample(float inL, float inR, float& outL, float& outR)
{
    smoothDepth();
    smoothEnable();
    smoothEnable();
    const double l = lfo1.tick();
    const double pos = readPosition(nextSmoothedDistance(l));
    outL = readAt(buffer1, pos);
    outR = readAt(buffer2, pos);
    writeStereo(inL, inR);
}

void CVibrato::processStereoSampleWide(float inL, float inR, float& outL, float& outR)
{
    smoothDepth();
    smoothEnable();
    const double l1 = lfo1.tick();
    const double l2 = lfo2.tick();
    const double swing = double(rateDepthScale) * depthSmoothed;
    const float dL = std::clamp(static_cast<float>(swing * (l1 + 1.0) * enableSmoothed), 0.0f, float(maxDelay));
    const float dR = std::clamp(static_cast<float>(swing * (l2 + 1.0) * enableSmoothed), 0.0f, float(maxDelay));
    outL = readAt(buffer1, readPosition(dL));
    outR = readAt(buffer2, readPosition(dR));
    writeStereo(inL, inR);
}

}  // namespace DSP::FX
