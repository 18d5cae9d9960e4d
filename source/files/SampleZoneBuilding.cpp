/*
 * Copies a loaded sample's frames, rate and loop into a zone with its own padded buffers, and
 * computes the zone's peak. Peak measurement reads the zone's buffers and frame count, so it has
 * to follow the copying; freeZoneChannels is the matching release for the buffers allocated here.
 */
#include "source/files/SampleZoneBuilding.h"

#include <algorithm>

#include "CORE/VectorOps.h"

bool copyReaderChannels(sample_zone_t& zone, Core::IAudioSample& reader, bool useChannelCount)
{
    const uint32_t frames = reader.getNumFrames();
    float** source = reader.getSampleBuffers();
    const float* first = source ? source[0] : nullptr;
    const float* second = source ? source[1] : nullptr;
    // Mono material fills both channels: the first source is copied twice, into separate buffers.
    if (!second || (useChannelCount && reader.getChannelCount() < 2))
        second = first;
    zone.left = allocPaddedFloatBuffer(frames);
    zone.right = allocPaddedFloatBuffer(frames);
    if (!zone.left || !zone.right) {
        freeZoneChannels(zone);
        return false;
    }
    if (first && frames > 0) {
        Core::vec_copy(first, zone.left, int(frames));
        Core::vec_copy(second, zone.right, int(frames));
    }
    zone.numFrames = first ? frames : 0;
    zone.sampleRate = reader.getSampleRate();
    return true;
}

bool copyReaderLoop(sample_zone_t& zone, Core::IAudioSample& reader)
{
    if (!reader.hasLoop())
        return false;
    // The readers give the first frame after the loop.
    const uint32_t end = reader.getLoopEnd();
    zone.loopEnabled = 1;
    zone.loopStart = reader.getLoopStart();
    // An end of 200 is stored as 199; 0 stays 0 instead of wrapping around.
    zone.loopEnd = end > 0 ? end - 1 : 0;
    return true;
}

void measureZonePeak(sample_zone_t& zone)
{
    float loudest = 0.0f;
    for (const float* channel : {zone.left, zone.right}) {
        float channelPeak = 0.0f;
        if (channel && zone.numFrames > 0)
            Core::vec_max_abs(channel, int(zone.numFrames), &channelPeak);
        loudest = std::max(loudest, channelPeak);
    }
    zone.peak = loudest;
    // A peak of 0.5 gives a gain of 2; the threshold keeps near-silence from producing an enormous
    // factor or a division by zero.
    zone.peakGain = loudest > 1e-11f ? 1.0f / loudest : 1.0f;
}

void freeZoneChannels(sample_zone_t& zone)
{
    if (zone.right != zone.left)
        freePaddedBuffer(zone.right, sizeof(float));
    freePaddedBuffer(zone.left, sizeof(float));
    zone.left = zone.right = nullptr;
}
