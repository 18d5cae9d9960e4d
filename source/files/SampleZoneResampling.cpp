#include "source/files/CMultiSample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "source/files/SampleZoneBuilding.h"

namespace {

constexpr int kHalfTaps = 32;
constexpr double kEngineRate = 44100.0;
// Below this no file holds audio; a damaged or hostile rate field would otherwise blow a few
// frames up 44,100-fold and more.
constexpr float kLowestRate = 1000.0f;
// The padded buffer allocator counts in int.
constexpr uint64_t kMaxFrames = 0x7FFFFF00;

// The 65 weights of the Hann-windowed sinc at fraction f past the centre frame.
void computeWeights(double f, double cutoff, double* weights)
{
    const double pi = std::numbers::pi;
    for (int k = -kHalfTaps; k <= kHalfTaps; ++k) {
        const double d = double(k) - f;
        const double window = 0.5 + 0.5 * std::cos(pi * d / kHalfTaps);
        weights[k + kHalfTaps] = window * std::sin(pi * cutoff * d) / (pi * d);
    }
}

float interpolate(const float* input, int64_t frames, int64_t centre, const double* weights)
{
    double sum = 0.0;
    for (int k = -kHalfTaps; k <= kHalfTaps; ++k) {
        const int64_t at = centre + k;
        if (at >= 0 && at < frames)
            sum += double(input[at]) * weights[k + kHalfTaps];
    }
    return float(sum);
}

}  // namespace

void sample_zone_t::resampleTo44100()
{
    if (!(sampleRate >= kLowestRate) || !std::isfinite(sampleRate) || !left)
        return;
    const double ratio = double(sampleRate) / kEngineRate;
    const double cutoff = std::min(1.0, 1.0 / ratio);
    // Upsampling produces more frames than it reads, so the buffer takes the larger count.
    const uint64_t capacity = std::max<uint64_t>(numFrames, uint64_t(double(numFrames) / ratio + 1.0));
    if (capacity > kMaxFrames)
        return;
    float* newLeft = allocPaddedFloatBuffer(unsigned(capacity));
    float* newRight = allocPaddedFloatBuffer(unsigned(capacity));
    if (!newLeft || !newRight) {
        freePaddedBuffer(newLeft, sizeof(float));
        freePaddedBuffer(newRight, sizeof(float));
        return;
    }
    const float* sourceRight = right ? right : left;
    const int64_t frames = numFrames;
    double weights[2 * kHalfTaps + 1];
    double position = 0.0;
    for (uint64_t i = 0; i < capacity && numFrames > 0; ++i) {
        const int64_t centre = int64_t(position);
        double fraction = position - double(centre);
        if (fraction == 0.0)
            fraction = 1e-25;
        computeWeights(fraction, cutoff, weights);
        newLeft[i] = interpolate(left, frames, centre, weights);
        newRight[i] = interpolate(sourceRight, frames, centre, weights);
        if (position + ratio > double(numFrames))
            break;
        position += ratio;
    }
    freeZoneChannels(*this);
    left = newLeft;
    right = newRight;
    numFrames = uint32_t(double(numFrames) / ratio);
    // The frame produced past the new end belongs to the zero pad the players may read.
    for (uint64_t i = numFrames; i < capacity; ++i)
        left[i] = right[i] = 0.0f;
    loopStart = uint32_t(double(loopStart) / ratio);
    loopEnd = uint32_t(double(loopEnd) / ratio);
    sampleRate = float(kEngineRate);
}
