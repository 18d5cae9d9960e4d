#include "source/engine/filters/CRateFilter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/os/OsProcessClock.h"
#include "source/modmatrix/CLFOGenerator.h"

namespace {

std::once_flag sharedSeedOnce;
std::atomic<uint32_t> sharedState{0};
std::atomic<uint32_t> sharedMultiplier{kLFORandomMultipliers[0]};

void seedShared(uint32_t clockMs)
{
    const uint32_t state = clockMs * kLFORandomMultipliers[clockMs % 64u];
    sharedState.store(state, std::memory_order_relaxed);
    sharedMultiplier.store(kLFORandomMultipliers[state % 64u], std::memory_order_relaxed);
}

void seedSharedOnce()
{
    std::call_once(sharedSeedOnce, [] { seedShared(os::processClockMs()); });
}

}  // namespace

CRateFilter::CRateFilter() { seedSharedOnce(); }

void CRateFilter::seedSharedRandom(uint32_t clockMs)
{
    // Uses up the clock seeding first, so a later first instance cannot overwrite this seed.
    std::call_once(sharedSeedOnce, [] {});
    seedShared(clockMs);
}

float CRateFilter::drawSharedRandom()
{
    const uint32_t state = sharedState.load(std::memory_order_relaxed);
    sharedState.store(state * sharedMultiplier.load(std::memory_order_relaxed) + 1u, std::memory_order_relaxed);
    return float(state >> 16) * kLFORandomScale;
}

void CRateFilter::setResonance(float r)
{
    jitterAmount_ = (r - 1.0f) / 9.0f;
    const double still = 1.0 - double(jitterAmount_);
    jitterSmoothing_ = static_cast<float>(still * still * still * still * still * 0.999 + 0.001);
}

void CRateFilter::updateCoefficients()
{
    CBasicFilter::updateCoefficients();
    const float t = std::clamp(normalizedCutoff * semitonesToRatio(cutoffShift), 0.0f, 1.0f);
    holdRate_ = 44100.0f * t;
    const double u = 1.0 - double(t);
    increment_ = (1.0 - 15.0 * u / (14.0 * u + 1.0)) * 0.99 + 0.01;
}

float CRateFilter::process(float x)
{
    const double draw = drawSharedRandom();
    jitter_ = static_cast<float>(jitter_ + ((2.0 * draw - 1.0) * 2.0 * jitterAmount_ * increment_ - jitter_) *
                                               double(jitterSmoothing_));
    double g = increment_ + jitter_ + phase_;
    if (g < 0.0) {
        g -= std::trunc(g);
        if (g < 0.0)
            g = 1.0 - g;
    }
    if (g >= 1.0) {
        held_ = x;
        phase_ = g - std::trunc(g);
        return x;
    }
    phase_ = g;
    return held_;
}

void CRateFilter::reset()
{
    jitter_ = 0.0f;
    held_ = 0.0f;
    phase_ = 2.0;
}
