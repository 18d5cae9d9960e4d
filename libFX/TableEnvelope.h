#pragma once

#include <cstdint>

#include "libFX/CNPointEnvelope.h"

namespace libFX {

// Helpers of the envelopes whose time axis is a position in a lookup table rather than
// milliseconds (response shapes, sample-slot envelopes): a point of time t (0..1) covers
// t x steps table entries, and the shape is rendered once per edit into steps + 1 entries.

// The node's segment from its point: rate for steps entries per unit of time (a zero-length
// segment is passed in one step), start level, level change and curve.
inline void prepareTableSegment(const CNPointEnvelope& envelope, NPointNode* node, int32_t steps)
{
    const NPoint& point = node->point;
    const double ticks = point.timeMs * steps;
    node->rate = ticks > 0.0 ? 1.0 / ticks : 1.0 + 1.0 / double(envelope.sampleRate);
    node->startLevel = node->prev ? node->prev->point.level : envelope.startLevel;
    node->levelChange = point.level - node->startLevel;
    node->curve = point.curve;
}

// Restarts the built-in play state and writes one tick per entry; the last entry repeats the
// one before it, so interpolation at the end stays inside the table.
inline void renderEnvelopeTable(CNPointEnvelope& envelope, float* table, int32_t steps)
{
    NPointVoiceState* state = envelope.getBuiltInState();
    envelope.trigger(0.0);
    for (int32_t i = 0; i < steps; ++i)
        table[i] = envelope.tickVoice(state);
    table[steps] = table[steps - 1];
}

}  // namespace libFX
