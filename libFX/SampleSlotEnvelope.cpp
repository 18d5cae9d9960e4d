#include "libFX/SampleSlotEnvelope.h"

#include <cstdio>

#include "CORE/Lock.h"
#include "libFX/TableEnvelope.h"

namespace libFX {

namespace {

// Not a number gives the minimum.
template <typename T>
T clampToRange(T value, T low, T high)
{
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}

}  // namespace

SampleSlotEnvelope::SampleSlotEnvelope()
    : CNPointEnvelope(0.0f, 1.0f, 0.0f, 1.0f, -20.0f, 20.0f, 0, 0)
{
    minSegmentTime = 1e-11f;
}

void SampleSlotEnvelope::updatePoint(NPointNode* node)
{
    CNPointEnvelope::updatePoint(node);
    NPoint& point = node->point;
    point.timeMs = clampToRange(point.timeMs, double(minTime), double(maxTime));
    point.level = clampToRange(point.level, minLevel, maxLevel);
    point.curve = clampToRange(point.curve, minCurve, maxCurve);
    prepareTableSegment(*this, node, kTableSteps);
}

void SampleSlotEnvelope::updateAllPoints()
{
    // Nested entry: the table is rendered under the same lock as the points it reads.
    Core::Threads::ScopedLock guard(lock);
    CNPointEnvelope::updateAllPoints();
    renderEnvelopeTable(*this, table, kTableSteps);
}

void SampleSlotEnvelope::formatTime(const NPoint* point, float baseMs, char* text)
{
    const float fraction = static_cast<float>(double(baseMs) + (point ? point->timeMs : 0.0));
    std::snprintf(text, kFormatTextCapacity, "%.2fms", double(fraction) * kTableSteps / sampleRate * 1000.0);
}

void SampleSlotEnvelope::resetToFlat()
{
    clearPoints();
    startLevel = 0.0f;
    // The table is drawn once, from the two points: a table of no points would be drawn over.
    CNPointEnvelope::updateAllPoints();
    insertPoint(-1, NPoint{0, 0.0, 1.0f, 0.0f, 0});
    insertPoint(-1, NPoint{1, 1.0, 1.0f, 0.0f, 0});
    // Inserting updates the points but does not draw the table.
    updateAllPoints();
}

void SampleSlotEnvelope::restartVoice(int32_t voice)
{
    if (NPointVoiceState* state = voice >= 0 && voice < getNumVoiceStates() ? getVoiceState(voice) : nullptr)
        triggerVoice(state, 0.0);
}

void SampleSlotEnvelope::stopVoice(int32_t voice)
{
    // A state never handed out is stopped already; writing it would only cost its page.
    if (voice >= getWrittenVoiceStates())
        return;
    restartVoice(voice);
    if (voice >= 0 && voice < getNumVoiceStates())
        getVoiceState(voice)->active = false;
}

}  // namespace libFX
