#pragma once

#include <cstdint>

// The read-only tables of the oscillator, built once when the module loads and shared by every
// instance from any thread.
struct BasicWaveTables {
    static constexpr int32_t kSineSize = 32768;
    static constexpr int32_t kNoiseSize = 32000;
    static constexpr int32_t kShapeSize = 2048;

    float sineTable[kSineSize];
    float unipolarSineTable[kSineSize];
    float whiteNoiseTable[kNoiseSize];
    float basicSineTable[kShapeSize];  // starts by falling
    float staticNoiseTable[kShapeSize];
    uint32_t noiseSeed;  // the noise generator's state after the table was filled

    BasicWaveTables();
};

const BasicWaveTables& basicWaveTables();

// A breakpoint shape: count points of value (-1..+1), position (0..1, non-decreasing) and the
// curve of the segment that ends at the point (0 linear).
struct ShapePoint {
    float value;
    float position;
    float curve;
};

struct ShapePointList {
    int32_t count;
    const ShapePoint* points;
};

enum BasicShapeKind : int32_t {
    kShapeBreakpoints = 0,
    kShapeFixedTable = 2,
    kShapeNoise = 3,
};

// One row of the basic-shape table.
struct BasicShapeInfo {
    const char* id;
    int32_t kind;
    const char* displayName;
    const ShapePointList* points;
    const float* table;
    int32_t tableLength;
    int32_t transpose;   // semitones
    uint8_t regenerate;  // re-drawn from the noise table on every render
    uint8_t noise;
};

int32_t getNumBasicShapes();
const BasicShapeInfo* getBasicShapeTable();
// index 0..5, unchecked.
const BasicShapeInfo* getBasicShapeInfo(int32_t index);
// Exact, case-sensitive; row 0 when no id matches.
int32_t findBasicShapeIndex(const char* id);

// Renders a breakpoint shape into 2048 samples.
void renderBreakpointShape(const ShapePointList& list, float* destination);

// n consecutive white-noise values from a random start in 2048..32000 - 2n.
void fillNoiseWindow(float* destination, int32_t n);
