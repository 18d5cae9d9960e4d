/*
 * Renders a drawn envelope into the table that modulation readers use. Edits pass through
 * updatePoint, which limits each point and sets its speed in table steps; updateShapeTable then
 * walks the envelope and publishes the result. An edit reaches readers only after that render.
 */
#include "source/modmatrix/CCustomLFOShape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "source/modmatrix/ModRelaxed.h"

CCustomLFOShape::envelope_t::envelope_t() : libFX::CNPointEnvelope(0.0f, 1.0f, 0.0f, 1.0f, -20.0f, 20.0f, 0, 0)
{
    // Set before the first point goes in, because updatePoint limits times against it.
    minSegmentTime = kMinSegmentTime;
    updateShapeTable();
    initDefaultShape();
}

CCustomLFOShape::envelope_t::~envelope_t() = default;

void CCustomLFOShape::envelope_t::initDefaultShape()
{
    clearPoints();
    libFX::NPoint point;
    point.timeMs = 1.0;
    point.level = 1.0f;
    point.curve = 0.0f;
    insertPoint(-1, point);
    startLevel = 0.0f;
    // updatePoint derives the first node's start and level change from startLevel, so the refresh
    // must follow that assignment.
    updateAllPoints();
}

void CCustomLFOShape::envelope_t::updateShapeTable()
{
    libFX::NPointVoiceState* state = getBuiltInState();
    trigger(0.0);
    // Each tick reads before it advances: the first read is the shape's start, which the table
    // leaves out so that entry i shows the end of step i + 1.
    tickVoice(state);
    float rendered[kTableSize];
    for (float& entry : rendered) {
        const float t = 2.0f * tickVoice(state) - 1.0f;
        // A value that is not a number becomes -1, so readers get finite levels within -1..1.
        entry = t <= -1.0f || !(t == t) ? -1.0f : std::min(t, 1.0f);
    }
    storeRelaxed(rendered, shapeTable_, kTableSize);
    storeRelaxed(shapeTable_[kTableSize], rendered[0]);
}

float CCustomLFOShape::envelope_t::getShapeValue(int32_t index) const
{
    return loadRelaxed(shapeTable_[std::clamp(index, 0, kTableSize)]);
}

void CCustomLFOShape::envelope_t::updatePoint(libFX::NPointNode* node)
{
    libFX::CNPointEnvelope::updatePoint(node);
    libFX::NPoint& p = node->point;
    // The negated test also catches a time that is not a number.
    if (!(p.timeMs >= double(minSegmentTime)))
        p.timeMs = minSegmentTime;
    else if (p.timeMs > double(maxTime))
        p.timeMs = maxTime;
    p.level = p.level == p.level ? std::clamp(p.level, minLevel, maxLevel) : minLevel;
    p.curve = p.curve == p.curve ? std::clamp(p.curve, minCurve, maxCurve) : 0.0f;
    // The rate is per table step: a segment of 0.25 spans 255.75 steps and advances by 1 / 255.75
    // each.
    const double steps = p.timeMs * double(kLFOTableLength);
    node->rate = steps > 0.0 ? 1.0 / steps : 1.0 + 1.0 / double(sampleRate);
    node->startLevel = node->prev ? node->prev->point.level : startLevel;
    node->levelChange = p.level - node->startLevel;
    node->curve = p.curve;
}

void CCustomLFOShape::envelope_t::formatLevel(float level, char* text)
{
    std::snprintf(text, kFormatTextCapacity, "%.2f", double(2.0f * level - 1.0f));
}

void CCustomLFOShape::envelope_t::formatTime(const libFX::NPoint* point, float baseMs, char* text)
{
    const float time = static_cast<float>(point ? point->timeMs : 0.0) + baseMs;
    std::snprintf(text, kFormatTextCapacity, "%.2f", double(time));
}
