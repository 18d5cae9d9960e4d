#pragma once

#include <cstddef>
#include <cstdint>

namespace Core {

// How the first one or two samples of an interleaved PCM frame decode into float channels.
struct SampleFormat {
    enum Kind { kNone, kUnsigned8, kSigned8, kSigned16, kSigned24, kSigned32, kFloat32 };
    Kind kind = kNone;
    uint32_t sampleBytes = 0;
    // Integer samples are divided by it; floats are taken as they are.
    double divisor = 1.0;
    // Otherwise the right channel repeats the left.
    bool rightFromSecond = false;
    bool littleEndian = true;

    // Bytes of a frame that the conversion reads.
    uint32_t bytesRead() const { return sampleBytes * (rightFromSecond ? 2 : 1); }
};

float decodeSample(const SampleFormat& format, const uint8_t* sample);

// The decoder of an AIFF sample size: big-endian integers unless littleEndian ("sowt"); 32-bit
// samples are floats only when floats ("fl32"). 20 and 24 bits take the second channel from two
// channels on, other sizes only from exactly two; unknown sizes give kNone.
SampleFormat aiffSampleFormat(int sampleSize, int channels, bool floats, bool littleEndian);

// Frame i starts at data + i * stride, which the caller keeps inside its data. Kind kNone leaves
// the channels as they are (silence after allocation).
void convertFrames(const SampleFormat& format, const uint8_t* data, size_t stride, uint32_t frames, float* left,
                   float* right);

}  // namespace Core
