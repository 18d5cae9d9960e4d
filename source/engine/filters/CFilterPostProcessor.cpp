/*
 * Blends a soft saturation into a stereo block, either directly at the engine rate or between the
 * two halves of a sample-rate conversion. Both paths use sat and the stored amount, but with
 * different input gain and level correction. Only the converting path splits long blocks.
 */
#include "source/engine/filters/CFilterPostProcessor.h"

#include <algorithm>
#include <cmath>

// The fraction in the divisor stays positive, so v = 0 divides cleanly. At v = 0.5 this is 1 / (1
// + 3/3) = 0.5.
double CPostProcess_Drive::sat(float v)
{
    const double x = v;
    return 2.0 * x / (std::fabs(2.0 * x) + 3.0 / (2.0 + 4.0 * x * x));
}

void CPostProcess_Drive::saturateDriven(float* left, float* right, int32_t frames)
{
    // At amount 1, k is 4 and e is 10^-0.2, about 0.63.
    const double h = amount_;
    const double e = std::pow(10.0, -0.2 * 2.5 * h / (1.0 + 1.5 * h));
    const double k = 2.0 * (1.0 + h);
    for (float* channel : {left, right})
        for (int32_t i = 0; i < frames; ++i) {
            const double s = channel[i];
            // h crossfades: 0 would keep s, 1 leaves only the saturated sample.
            channel[i] = static_cast<float>(s + h * (e * sat(static_cast<float>(k * s)) - s));
        }
}

void CPostProcess_Drive::saturateOversampled(float* left, float* right, int32_t frames)
{
    const double h = amount_;
    const bool drives = h > kDriveThreshold;
    const double e = std::pow(10.0, -0.15 * 2.5 * h / (1.0 + 1.5 * h));
    const double k = 1.0 + h;
    constexpr int32_t kBack = libFX::CSampleRateConverter::kOutputChannelOffset;
    // The converter is built for kMaxBlock frames, so 300 frames run as 128, 128 and 44.
    for (int32_t start = 0; start < frames; start += kMaxBlock) {
        const int32_t n = std::min(kMaxBlock, frames - start);
        float* pair[2] = {left + start, right + start};
        const int32_t inner = converter_.writeInput(pair, n);
        float** table = converter_.getChannelTable();
        for (int32_t c = 0; c < 2; ++c) {
            const float* up = table[c];
            float* down = table[kBack + c];
            for (int32_t i = 0; i < inner; ++i) {
                const double s = up[i];
                // Without drive the samples are still copied across, because readOutput takes its
                // result from the back channels.
                down[i] = drives ? static_cast<float>(s + h * (e * sat(static_cast<float>(k * s)) - s)) : up[i];
            }
        }
        converter_.readOutput(pair);
    }
}
