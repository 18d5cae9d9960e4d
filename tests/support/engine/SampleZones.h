#pragma once

// Sample zones for the sample-player tests, built the way a decoded sample becomes a
// single-sample multisample (padded channel buffers).

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "source/files/CMultiSample.h"

namespace enginetest {

struct ZoneSpec {
    ZoneSpec(std::vector<float> data) : left(std::move(data)) {}

    ZoneSpec& rate(float hz)
    {
        sampleRate = hz;
        return *this;
    }
    ZoneSpec& root(int32_t key)
    {
        rootKey = key;
        return *this;
    }
    // The keys the zone is mapped to in a multisample of several zones.
    ZoneSpec& keys(int32_t low, int32_t high)
    {
        keyLow = low;
        keyHigh = high;
        return *this;
    }
    ZoneSpec& looping(uint32_t start, uint32_t end, int32_t mode = 0, float fade = 0.0f, float curve = 0.0f)
    {
        loop = true;
        loopStart = start;
        loopEnd = end;
        loopMode = mode;
        crossfade = fade;
        crossfadeCurve = curve;
        return *this;
    }

    std::vector<float> left;
    std::vector<float> right;  // empty: the left channel's data
    float sampleRate = 44100.0f;
    int32_t rootKey = 69;  // A 440 Hz: a float-exact frequency steps whole frames
    bool loop = false;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;  // the first frame after the loop
    int32_t loopMode = 0;
    float crossfade = 0.0f;
    float crossfadeCurve = 0.0f;
    int32_t keyLow = 0;
    int32_t keyHigh = 127;
};

// A multisample of one zone; its zone is zones.front().
std::unique_ptr<CMultiSample> makeSampleZone(const ZoneSpec& spec);
// A multisample of the zones in order, each mapped to its key range for every velocity.
std::unique_ptr<CMultiSample> makeMultiSample(const std::vector<ZoneSpec>& specs);

}  // namespace enginetest
