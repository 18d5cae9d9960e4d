/*
 * Ramps the output down when a block goes unrendered and back up afterwards, so neither change is
 * a step. lastSamples_ carries the level between blocks, and resumePending_, set by a held block,
 * makes the next rendered one ramp up once.
 */
#include "HeldBlockFade.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

void HeldBlockFade::writeHeldBlock(float** outputs, int32_t channels, int32_t frames)
{
    channels = std::min(channels, kMaxChannels);
    const int32_t ramp = std::min(frames, kFadeFrames);
    for (int32_t c = 0; c < channels; ++c) {
        float* out = outputs[c];
        if (!out)
            continue;
        // Picks up where the last rendered or held block stopped, so a hold shorter than the
        // ramp still ends at zero.
        const float from = lastSamples_[c];
        // From 1.0 the ramp runs 63/64, 62/64 and so on to 0 at frame 63.
        for (int32_t i = 0; i < ramp; ++i)
            out[i] = from * float(kFadeFrames - 1 - i) / float(kFadeFrames);
        std::memset(out + ramp, 0, sizeof(float) * size_t(frames - ramp));
        lastSamples_[c] = frames > 0 ? out[frames - 1] : from;
    }
    resumePending_ = true;
}

void HeldBlockFade::afterRenderedBlock(float** outputs, int32_t channels, int32_t frames, uint32_t silentPairs)
{
    channels = std::min(channels, kMaxChannels);
    if (resumePending_) {
        const int32_t ramp = std::min(frames, kFadeFrames);
        for (int32_t c = 0; c < channels; ++c)
            if (float* out = outputs[c])
                for (int32_t i = 0; i < ramp; ++i)
                    out[i] *= float(i + 1) / float(kFadeFrames);
        resumePending_ = false;
    }
    // An empty block has no last frame to read, so the kept samples stand.
    if (frames <= 0 || channels <= 0)
        return;
    // Mostly only the main pair sounds: the outputs of the others are not loaded at all.
    std::fill_n(lastSamples_, channels, 0.0f);
    const int32_t pairs = (channels + 1) / 2;
    // 34 channels make 17 pairs and the mask 0x1FFFF; shifting by 32 would be undefined, hence the
    // separate case.
    const uint32_t present = pairs >= 32 ? ~0u : (1u << pairs) - 1u;
    // Dropping the lowest set bit on each turn visits just the sounding pairs; the others keep the
    // zeros filled in above.
    for (uint32_t read = present & ~silentPairs; read != 0; read &= read - 1) {
        const int32_t first = 2 * std::countr_zero(read);
        for (int32_t c = first; c < std::min(first + 2, channels); ++c)
            if (outputs[c])
                lastSamples_[c] = outputs[c][frames - 1];
    }
}

void HeldBlockFade::afterSilence()
{
    std::fill(std::begin(lastSamples_), std::end(lastSamples_), 0.0f);
    resumePending_ = false;
}
