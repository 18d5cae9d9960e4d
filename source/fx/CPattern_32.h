#pragma once

#include <atomic>
#include <cstdint>

#include "source/fx/CAllpass_32.h"

// The early reflections of the algorithmic reverb: three stages of allpass diffusion, then up
// to 20 taps per side whose scaled, panned copies are scattered into a stereo ring ahead of
// the read position, so one ring serves every tap.
class CPattern_32 {
public:
    static constexpr int32_t kMaxTaps = 20;
    static constexpr int32_t kRingFrames = 32000;
    static constexpr int32_t kNumPatterns = 3;
    static constexpr int32_t kNumStages = 6;

    struct Tap {
        float timeMs = 0.0f;
        float gain = 0.0f;
        float pan = 0.0f;  // 0 left .. 1 right
    };
    // One tap's derived values: its gain with the decay law, its pan after the width, and the
    // matrix gains to the left and right ring slots.
    struct Derived {
        float gain = 0.0f;
        float pan = 0.0f;
        float toLeft = 0.0f;
        float toRight = 0.0f;
    };

    // Not real-time: allocates the ring. The stage buffers come with allocate.
    CPattern_32();
    virtual ~CPattern_32();
    CPattern_32(const CPattern_32&) = delete;
    CPattern_32& operator=(const CPattern_32&) = delete;

    bool isAllocated() const { return ring != nullptr; }
    // The room type's taps, 0..2.
    void selectPattern(int32_t pattern);
    // 0..1 to a time scale of 0.05..1.
    void setSize(float size);
    // 0..1: higher values let later taps fall off more slowly.
    void setDecay(float decay);
    // 0..1; the logarithm of the gain law needs more than 0.01 (the engine passes 0.07..0.57).
    void setLevel(float level);
    // 0..1 to a direct gain of -0.5..0.
    void setDirect(float direct);
    // Diffusion is always full; the argument is ignored.
    void setDiffusion(float ignored);
    // 0..1 to a pan width of 0 (all centred) .. 2 (pushed to the sides).
    void setWidth(float width);
    // Not real-time with audio.
    void setSampleRate(float rate);
    // Not real-time: stage buffers for blocks of up to `frames` frames.
    bool allocate(int32_t frames);
    void clear();
    // Blocks beyond the allocated frames are cut to them. In place allowed.
    void process(const float* inL, const float* inR, float* outL, float* outR, int32_t frames);

    CAllpass_32 diffusers[kNumStages];
    float* ring = nullptr;  // interleaved left/right frames
    int32_t current = 0;    // frame
    Tap left[kMaxTaps];
    Tap right[kMaxTaps];
    int32_t tapCount = 0;
    float shortestMs = 0.0f;
    float longestMs = 0.0f;
    int32_t span = 1;  // frames
    int32_t writeLeft[kMaxTaps] = {};   // float index into the ring
    int32_t writeRight[kMaxTaps] = {};  // float index into the ring
    Derived derivedLeft[kMaxTaps];
    Derived derivedRight[kMaxTaps];
    int32_t firstSplit = 0;
    int32_t secondSplit = 0;
    float* stages[kNumStages] = {};
    int32_t stageFrames = 0;
    float sizeScale = 1.0f;
    float level = 0.07f;
    float directGain = -0.5f;
    float diffusion = 1.0f;
    float width = 1.0f;
    float decay = 1.0f;
    float sampleRate = 44100.0f;
    float logBase = 0.0f;  // b of the gain law: ln(0.2 level - 0.002)
    // Bumped by every tap placement, so a block running meanwhile does not write back the
    // pointers it started with over the new ones.
    std::atomic<int32_t> layoutVersion{0};

private:
    void placeTaps();     // positions
    void deriveGains();   // gains
    void derivePans();    // pans
    void deriveMatrix();  // matrix
    void setUpDiffusers();
    void freeStages();
};
