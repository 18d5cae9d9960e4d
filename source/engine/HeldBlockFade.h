#pragma once

#include <cstdint>

// What the host hears while the audio thread finds the engine held by another thread (a preset
// load, an edit between blocks): the output eases from its last samples to silence instead of
// stepping there, and the first block rendered after eases in from silence. Without a held block
// it only notes each block's last samples, so a render that never meets a hold is untouched.
// Used on the audio thread only; no allocation.
class HeldBlockFade {
public:
    static constexpr int32_t kMaxChannels = 34;
    static constexpr int32_t kFadeFrames = 64;

    // A block the engine did not render: a short ramp from the last samples, then zeros.
    void writeHeldBlock(float** outputs, int32_t channels, int32_t frames);
    // A block the engine rendered: eased in after a held one, its last samples kept. The pairs
    // whose bits are set in silentPairs were written as zeros and are not read.
    void afterRenderedBlock(float** outputs, int32_t channels, int32_t frames, uint32_t silentPairs);
    // Silence written elsewhere (a busy engine): nothing to ease from or into.
    void afterSilence();

    bool resumePending() const { return resumePending_; }

private:
    float lastSamples_[kMaxChannels] = {};
    bool resumePending_ = false;
};
