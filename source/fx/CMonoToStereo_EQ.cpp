/*
 * Filters one mono block through two interleaved chains of peaking filters and outputs their
 * scaled difference with opposite signs. Setters only store values; the next process call designs
 * the bands before running either chain, so several changes cost one redesign.
 */
#include "source/fx/CMonoToStereo_EQ.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kIdleCentre = 440.0f;      // Hz, before the first design
constexpr float kMinimumBandwidth = 0.001f;  // octaves
constexpr double kReferenceRate = 22050.0;

}  // namespace

CMonoToStereo_EQ::CMonoToStereo_EQ()
{
    for (Band& band : bands_) {
        band.filter.init();
        band.filter.setup(CStereoToolBiquad::kPeaking, kIdleCentre, 0.0f, 0.0f, true);
    }
}

void CMonoToStereo_EQ::setParameter(uint32_t kind, float value)
{
    switch (kind) {
    case kSideGain:
        sideGain_ = value;
        return;
    case kBandCount: {
        // The small offset lets a value just under a whole number survive truncation: 6.95 becomes
        // 7.01 and gives 7. An odd count leaves its last band out of the chains, here 3 pairs
        // using bands 0 to 5.
        const float count = std::clamp(value + 0.06f, float(kMinBandCount), float(kNumBands));
        bandCount_ = int32_t(count);
        pairCount_ = bandCount_ / 2;
        break;
    }
    case kStartFrequency:
        startFrequency_ = value;
        break;
    case kEndFrequency:
        endFrequency_ = value;
        break;
    case kStartGain:
        startGain_ = value;
        break;
    case kEndGain:
        endGain_ = value;
        break;
    case kOverlap:
        overlap_ = value;
        break;
    default:
        break;
    }
    dirty_ = true;
}

void CMonoToStereo_EQ::design()
{
    const float span = endFrequency_ - startFrequency_;
    const float steps = float(bandCount_ - 1);
    // With the defaults this is 2 x pi x 0.537 / 11 + 0.2, about 0.51 octaves. The floor keeps the
    // width positive when the end frequency lies below the start.
    const float bandwidth =
        std::max(kMinimumBandwidth, float(4.0 * overlap_ * M_PI * (span / kReferenceRate) / steps + 0.2));
    const int32_t designed = std::min(bandCount_ + 1, kDesignedBands);
    for (int32_t i = 0; i < designed; ++i) {
        const float position = float(i) / steps;
        Band& band = bands_[i];
        // Squaring the position packs the bands towards the start frequency: with the defaults
        // band 5 of 0 to 11 lands near 2598 Hz.
        band.centre = startFrequency_ + span * position * position;
        band.bandwidth = bandwidth;
        band.gain = startGain_ + (endGain_ - startGain_) / steps * float(i);
        band.filter.setup(CStereoToolBiquad::kPeaking, band.centre, band.bandwidth, band.gain, true);
    }
    dirty_ = false;
}

void CMonoToStereo_EQ::runChain(const float* input, float* output, int32_t firstBand, int32_t frames)
{
    CStereoToolBiquad& first = bands_[firstBand].filter;
    for (int32_t i = 0; i < frames; ++i)
        output[i] = first.processSample(input[i]);
    // The first filter has already copied the input into output, so the remaining ones work in
    // place.
    for (int32_t k = firstBand + 2; k < 2 * pairCount_; k += 2) {
        CStereoToolBiquad& filter = bands_[k].filter;
        for (int32_t i = 0; i < frames; ++i)
            output[i] = filter.processSample(output[i]);
    }
}

void CMonoToStereo_EQ::process(const float* input, float* const output[2], int32_t frames)
{
    if (dirty_)
        design();
    // The input must not share memory with output[0], because this chain overwrites it before the
    // right chain reads the input.
    runChain(input, output[0], 0, frames);
    runChain(input, output[1], 1, frames);
    float* left = output[0];
    float* right = output[1];
    for (int32_t i = 0; i < frames; ++i) {
        const float s = (left[i] - right[i]) * sideGain_;
        left[i] = s;
        right[i] = -s;
    }
}

void CMonoToStereo_EQ::reset()
{
    for (int32_t i = 0; i < bandCount_; ++i)
        bands_[i].filter.reset();
}

void CMonoToStereo_EQ::setSampleRate(float rate)
{
    for (Band& band : bands_) {
        band.filter.sampleRate = std::trunc(rate);
        band.filter.redesign();
    }
}
