#pragma once

// What the host-traffic thread tests share: a fixed-seed generator per thread, a chord and its
// release, the host's state written and loaded, and a host block rendered through the core with
// a count of the samples that are not finite.

#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/IProcessContext.h"
#include "framework/MidiRecord.h"
#include "source/engine/CQuorvel.h"

namespace enginetest {

// Every run takes the same choices.
struct TrafficRandom {
    uint32_t state;
    uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    float unit() { return float(next() & 0xffff) / 65535.0f; }
};

// Key-ons of count keys spread over five octaves from 36.
inline Ostra::MidiList spreadChord(int32_t count)
{
    Ostra::MidiList chord;
    for (int32_t v = 0; v < count; ++v) {
        Ostra::MidiRecord record;
        record.bytes[0] = 0x90;
        record.bytes[1] = uint8_t(36 + (v * 7) % 60);
        record.bytes[2] = 100;
        chord.push_back(record);
    }
    return chord;
}

// Key-offs of the chord's keys.
inline Ostra::MidiList keysOff(const Ostra::MidiList& chord)
{
    Ostra::MidiList off = chord;
    for (Ostra::MidiRecord& record : off) {
        record.bytes[0] = 0x80;
        record.bytes[2] = 0;
    }
    return off;
}

// The host's state of the core, as its chunk; empty when it gives none.
inline std::vector<uint8_t> stateOf(CQuorvel& core)
{
    void* data = nullptr;
    const int32_t size = core.getChunk(&data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + (bytes && size > 0 ? size : 0));
}

// A host's state load.
inline void restoreState(CQuorvel& core, const std::vector<uint8_t>& state)
{
    core.beginSetChunk();
    core.setChunk(state.data(), int32_t(state.size()));
    core.endSetChunk();
}

class TrafficBlocks {
public:
    explicit TrafficBlocks(int32_t frames) : frames_(frames), buffers_(CQuorvel::kNumChannels, std::vector<float>(size_t(frames)))
    {
        for (auto& buffer : buffers_)
            pointers_.push_back(buffer.data());
    }

    // One block; returns how many samples of the main pair are not finite.
    int64_t render(CQuorvel& core)
    {
        Ostra::CProcessContext context(nullptr, 0, pointers_.data(), CQuorvel::kNumChannels, nullptr, frames_);
        core.process(&context);
        int64_t notFinite = 0;
        for (int32_t c = 0; c < 2; ++c)
            for (float x : buffers_[size_t(c)])
                notFinite += std::isfinite(x) ? 0 : 1;
        return notFinite;
    }

    int32_t frames() const { return frames_; }
    const std::vector<float>& channel(int32_t c) const { return buffers_[size_t(c)]; }

private:
    int32_t frames_;
    std::vector<std::vector<float>> buffers_;
    std::vector<float*> pointers_;
};

}  // namespace enginetest
