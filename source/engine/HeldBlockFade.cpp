#include "HeldBlockFade.h"

#include <algorithm>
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
        for (int32_t i = 0; i < ramp; ++i)
            out[i] = from * float(kFadeFrames - 1 - i) / float(kFadeFrames);
        std::memset(out + ramp, 0, sizeof(float) * size_t(frames - ramp));
        lastSamples_[c] = frames > 0 ? out[frames - 1] : from;
    }
    resumePending_ = true;
}

void HeldBlockFade::afterRenderedBlock(float** outputs, int32_t channels, int32_t frames)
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
    if (frames <= 0)
        return;
    for (int32_t c = 0; c < channels; ++c)
        lastSamples_[c] = outputs[c] ? outputs[c][frames - 1] : 0.0f;
}

void HeldBlockFade::afterSilence()
{
    std::fill(std::begin(lastSamples_), std::end(lastSamples_), 0.0f);
    resumePending_ = false;
}
