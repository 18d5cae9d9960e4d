#pragma once

#include "source/files/CMultiSample.h"
#include "source/files/IAudioSample.h"

// Steps shared by the builders that turn a loaded sample file into a multisample zone.

// New padded buffers for the reader's frames: its first channel into left, into right its
// second (or, with useChannelCount, the second only when the reader reports two or more
// channels, else the first). Frame count and rate too. False, without buffers, when memory runs
// out.
bool copyReaderChannels(sample_zone_t& zone, Core::IAudioSample& reader, bool useChannelCount);
// The reader's loop into the zone (the zone keeps the loop's last frame); false without a loop,
// leaving the zone as it is.
bool copyReaderLoop(sample_zone_t& zone, Core::IAudioSample& reader);
// peak = the largest absolute sample of both channels; peakGain = 1 / peak, or 1 for silence.
void measureZonePeak(sample_zone_t& zone);
// Frees the zone's float buffers (once when both channels share one).
void freeZoneChannels(sample_zone_t& zone);
