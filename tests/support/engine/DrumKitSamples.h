#pragma once

#include <algorithm>
#include <cstdint>

#include "source/engine/drumkit/CDrumKitModule.h"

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

}  // namespace enginetest
