#include "source/fx/CSmoothedDelay_32.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "CORE/VectorOps.h"

namespace {

constexpr int32_t kSlack = 20;  // floats past the capacity
constexpr double kSmoothing = 0.0001;
constexpr double kDenormalGuard = 1e-19;
// Cells a block zeroes after a reset beyond those it reads: the whole line within about a
// hundred blocks.
constexpr int32_t kClearPerBlock = 10000;

}  // namespace

CSmoothedDelay_32::~CSmoothedDelay_32()
{
    Core::vec_free(buffer);
}

void CSmoothedDelay_32::init()
{
    Core::vec_free(buffer);
    buffer = nullptr;
    smoothedDelay = targetDelay = 0.0f;
    writePosition = capacity = secondPosition = clearedFrom = 0;
    lock = nullptr;
}

bool CSmoothedDelay_32::allocate(int32_t samples)
{
    Core::Threads::ScopedLock hold(lock);
    if (capacity >= samples)
        return true;
    float* grown = samples <= std::numeric_limits<int32_t>::max() - kSlack ? Core::vec_alloc_zeroed(samples + kSlack)
                                                                            : nullptr;
    if (!grown)
        return false;
    Core::vec_free(buffer);
    buffer = grown;
    capacity = samples;
    writePosition = secondPosition = 0;
    clearedFrom = 0;
    smoothedDelay = targetDelay;
    return true;
}

void CSmoothedDelay_32::reset()
{
    writePosition = secondPosition = 0;
    smoothedDelay = targetDelay;
    // Nothing is zeroed yet: process zeroes what it reads before it reads it.
    clearedFrom = capacity;
}

void CSmoothedDelay_32::clearAhead()
{
    const int32_t w = writePosition;
    if (clearedFrom <= w)
        return;
    // Until it wraps, a block writes the cells from w on before it reads them; below w lies
    // what was written since the reset. The reads that wrap land at w + (capacity - 1) - delay
    // and one cell below, for a delay that glides within its value and target.
    const int32_t reach = int32_t(std::ceil(std::max(smoothedDelay, targetDelay)));
    const int32_t lowest = std::max(w, w + (capacity - 1) - reach - 2);
    const int32_t from = std::max(w, std::min(lowest, clearedFrom - kClearPerBlock));
    if (from < clearedFrom)
        Core::vec_zero(buffer + from, clearedFrom - from);
    clearedFrom = from;
}

void CSmoothedDelay_32::setDelay(float samples)
{
    // Beyond the line the read would alias to a delay of a few samples, or before the buffer.
    const float longest = float(longestTarget());
    const float limited = samples >= 0.0f ? std::min(samples, longest) : 0.0f;  // NaN too
    targetDelay = std::trunc(limited);
}

void CSmoothedDelay_32::process(float* samples, int32_t frames)
{
    if (!buffer || capacity < 2)
        return;
    clearAhead();
    // Positions 1 .. capacity - 1 hold the ring, so a read before position 1 wraps by
    // capacity - 1 (by the capacity it would land one sample late while the write position is
    // below the delay). Position 0 repeats position capacity - 1 for reads across the wrap.
    const double period = double(capacity - 1);
    double smoothed = smoothedDelay;
    const double target = targetDelay;
    int32_t w = writePosition;
    for (int32_t n = 0; n < frames; ++n) {
        smoothed = double(float(smoothed + kDenormalGuard + (target - smoothed) * kSmoothing));
        buffer[w] = samples[n];
        double p = double(w) - smoothed;
        if (p < 1.0)
            p += period;
        if (p >= double(capacity))
            p -= period;
        const int32_t i = int32_t(p);
        const float f = float(p - double(i));
        samples[n] = buffer[i] + (1.0f - f) * (buffer[i - 1] - buffer[i]);
        if (++w == capacity) {
            buffer[0] = buffer[capacity - 1];
            w = 1;
        }
    }
    smoothedDelay = float(smoothed);
    writePosition = w;
}
