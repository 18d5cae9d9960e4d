#pragma once

// Fixtures of the multisample builder tests: 16-bit WAV bytes of known signals and a reader of
// the zones a built multisample holds.

#include <cmath>
#include <vector>

#include "FilesTestSupport.h"
#include "source/files/CMultiSample.h"

namespace filestest {

// 16-bit PCM WAV bytes (samples x 32767, rounded) of one or two channels at the rate, with one
// "smpl" loop from start to its inclusive last frame when loopStart is not negative.
inline Bytes pcm16Wav(const std::vector<std::vector<float>>& channels, uint32_t rate, int loopStart = -1, int loopLast = -1)
{
    const uint16_t count = uint16_t(channels.size());
    Bytes data;
    for (size_t i = 0; i < channels[0].size(); ++i) {
        for (const std::vector<float>& channel : channels)
            le16(data, uint32_t(int32_t(std::lround(channel[i] * 32767.0f))));
    }
    std::vector<Bytes> chunks = {riffChunk("fmt ", fmtPayload(1, count, rate, uint16_t(2 * count), 16)),
                                 riffChunk("data", data)};
    if (loopStart >= 0)
        chunks.push_back(riffChunk("smpl", smplPayload(1, uint32_t(loopStart), uint32_t(loopLast))));
    return riffFile(chunks);
}

// The frames of a zone's channel.
inline std::vector<float> zoneFrames(const sample_zone_t& zone, bool right = false)
{
    const float* data = right ? zone.right : zone.left;
    return std::vector<float>(data, data + zone.numFrames);
}

// The zone's 32 frames before and after its data are zero, as the players expect.
inline void expectPaddedZone(const sample_zone_t& zone)
{
    for (const float* channel : {zone.left, zone.right}) {
        ASSERT_NE(channel, nullptr);
        for (int i = 1; i <= 32; ++i) {
            EXPECT_EQ(channel[-i], 0.0f);
            EXPECT_EQ(channel[zone.numFrames + uint32_t(i) - 1], 0.0f);
        }
    }
}

}  // namespace filestest
