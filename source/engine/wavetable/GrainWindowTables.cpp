/*
 * Computes the window tables once into a static object; lookups then only return a pointer into
 * it.
 */
#include "source/engine/wavetable/GrainWindowTables.h"

#include <algorithm>
#include <cmath>

namespace {

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

struct GrainWindows {
    float tables[kGrainWindowShapes][kGrainWindowSize];

    GrainWindows() { buildGrainWindowTables(tables); }
};

// Built by the module's static initialisation, before any grain renders.
const GrainWindows grainWindows;

}  // namespace

void buildGrainWindowTables(float tables[kGrainWindowShapes][kGrainWindowSize])
{
    const float scale = 1.0f / static_cast<float>(kGrainWindowSize - 1);
    for (int32_t i = 0; i < kGrainWindowSize; ++i) {
        const float b = static_cast<float>(i) * scale;
        const float triangle = 1.0f - std::fabs(2.0f * b - 1.0f);
        tables[0][i] = triangle;
        // Flat at 1 wherever the triangle is at least 0.1, that is for b from 0.05 to 0.95.
        tables[1][i] = clamp01(10.0f * triangle);
        tables[2][i] = b;
        tables[4][i] = 1.0f - b;
        // A steep rise times a falling ramp: the peak is 0.9, at b = 0.1.
        tables[5][i] = clamp01(10.0f * b) * (1.0f - b);
    }
    // Needs its own pass: table 3 is table 5 mirrored, and its first point reads the last one
    // written above.
    for (int32_t i = 0; i < kGrainWindowSize; ++i)
        tables[3][i] = tables[5][kGrainWindowSize - 1 - i];
}

const float* grainWindowTable(int32_t shape)
{
    return grainWindows.tables[std::clamp(shape, 0, kGrainWindowShapes - 1)];
}
