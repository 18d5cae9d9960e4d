#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "source/engine/drumkit/CDrumKitModule.h"
#include "support/TestSupport.h"

namespace enginetest {

// A constant stereo sample of frames at 44,100 Hz that a drum kit slot takes over.
inline DrumKitSlot constantDrumSample(float level, int32_t frames)
{
    DrumKitSlot record;
    record.left = new float[size_t(frames)];
    record.right = new float[size_t(frames)];
    std::fill(record.left, record.left + frames, level);
    std::fill(record.right, record.right + frames, level);
    record.length = frames;
    record.sampleRate = 44100.0f;
    return record;
}

// Frames a cycle of the drum test sine at 44,100 Hz: whole cycles, so that the output's DC stage
// leaves its level alone where it would bend a constant one.
constexpr int32_t kDrumSineCycle = 40;

inline std::vector<float> drumSineFrames(float amplitude, int32_t frames)
{
    return testsupport::sine(44100.0 / kDrumSineCycle, 44100.0, size_t(frames), amplitude);
}

// A stereo sample of that sine, both channels alike, that a drum kit slot takes over.
inline DrumKitSlot sineDrumSample(float amplitude, int32_t frames)
{
    const std::vector<float> wave = drumSineFrames(amplitude, frames);
    DrumKitSlot record;
    record.left = new float[size_t(frames)];
    record.right = new float[size_t(frames)];
    std::copy(wave.begin(), wave.end(), record.left);
    std::copy(wave.begin(), wave.end(), record.right);
    record.length = frames;
    record.sampleRate = 44100.0f;
    return record;
}

}  // namespace enginetest
