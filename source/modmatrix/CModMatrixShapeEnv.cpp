/*
 * Turns an editable point curve into a table of output levels and answers lookups by interpolating
 * in that table. updateAllPoints limits the start level, updates the points and renders, so lookup
 * and lookupBlock follow the points only as far as they have been rendered. isLinear and
 * getSegmentAt read the points themselves and never touch the table.
 */
#include "source/modmatrix/CModMatrixShapeEnv.h"

#include <cmath>
#include <cstdio>

#include "libFX/TableEnvelope.h"

namespace {

constexpr float kMinSegmentTime = 1e-11f;

// Used by every shape that has no table of its own.
float sharedTable[CModMatrixShapeEnv::kTableSize] = {};

// Not-a-number lands on the low end.
float clampValue(float v, float low, float high)
{
    // The negated test is also true for not-a-number. Written as v <= low it would let one through
    // to the last return.
    if (!(v > low))
        return low;
    return v > high ? high : v;
}

}  // namespace

CModMatrixShapeEnv::CModMatrixShapeEnv()
    : libFX::CNPointEnvelope(0.0f, 1.0f, 0.0f, 1.0f, -20.0f, 20.0f, 0u, 0), table_(sharedTable)
{
    minSegmentTime = kMinSegmentTime;
}

CModMatrixShapeEnv::~CModMatrixShapeEnv() = default;

void CModMatrixShapeEnv::resetToLinear()
{
    minSegmentTime = kMinSegmentTime;
    clearPoints();
    startLevel = 0.0f;
    updateAllPoints();
    libFX::NPoint point;
    point.timeMs = 1.0;
    point.level = 1.0f;
    point.curve = 0.0f;
    insertPoint(0, point);
}

void CModMatrixShapeEnv::updatePoint(libFX::NPointNode* node)
{
    // Level and curve are limited before the segment is prepared, so the table code works from
    // values within range.
    libFX::CNPointEnvelope::updatePoint(node);
    libFX::NPoint& point = node->point;
    point.level = clampValue(point.level, minLevel, maxLevel);
    point.curve = clampValue(point.curve, minCurve, maxCurve);
    libFX::prepareTableSegment(*this, node, kTableSteps);
}

void CModMatrixShapeEnv::updateAllPoints()
{
    // A damaged start level must not turn the whole response into not-a-number.
    startLevel = clampValue(startLevel, minLevel, maxLevel);
    libFX::CNPointEnvelope::updateAllPoints();
    libFX::renderEnvelopeTable(*this, table_, kTableSteps);
}

void CModMatrixShapeEnv::formatTime(const libFX::NPoint* point, float offset, char* text)
{
    const double time = point ? point->timeMs : 0.0;
    std::snprintf(text, kFormatTextCapacity, "%.2f%% ->", (double(offset) + time) * 100.0);
}

float CModMatrixShapeEnv::lookup(double x) const
{
    if (std::isnan(x))
        return 0.0f;
    if (x < 0.0)
        return -lookup(-x);
    // Inputs 0..1 spread over positions 0..511: x = 0.5 gives p = 255.5, halfway between entries
    // 255 and 256. The cap at 511 keeps i + 1 within the 513 entries, and larger inputs hold the
    // end level.
    double p = x * (kTableSteps - 1);
    p = p <= 0.0 ? 0.0 : (p < kTableSteps - 1 ? p : kTableSteps - 1);
    const auto i = static_cast<int32_t>(p);
    const auto f = static_cast<float>(p - i);
    return table_[i] + (table_[i + 1] - table_[i]) * f;
}

void CModMatrixShapeEnv::lookupBlock(const float* inputs, float* outputs, int32_t n) const
{
    for (int32_t k = 0; k < n; ++k)
        outputs[k] = lookup(inputs[k]);
}

bool CModMatrixShapeEnv::isLinear() const
{
    // The count is tested first, so firstPoint is not followed when there are no points.
    return numPoints == 1 && startLevel == 0.0f && firstPoint->point.level == 1.0f && firstPoint->point.curve == 0.0f;
}

// Adds up segment lengths in table steps until the sum reaches x * 512. With segments of 128 and
// 384 steps, x = 0.5 gives a = 256, which lies in the second at phase (256 - 128) / 384, about
// 0.33.
void CModMatrixShapeEnv::getSegmentAt(double x, double* phase, int32_t* index) const
{
    const double a = x * kTableSteps;
    double sum = 0.0;
    for (const libFX::NPointNode* node = firstPoint; node; node = node->next) {
        // A segment without rate or time counts as length 0, which avoids dividing by zero.
        const double length = (node->rate != 0.0 && node->point.timeMs > 0.0) ? 1.0 / node->rate : 0.0;
        const double before = sum;
        sum += length;
        if (a >= 0.0 && a <= sum) {
            *index = node->point.index;
            *phase = length > 0.0 ? (a - before) / length : 0.0;
            return;
        }
    }
    *index = numPoints;
    *phase = sum < kTableSteps ? (a - sum) / (kTableSteps - sum) : 0.0;
}
