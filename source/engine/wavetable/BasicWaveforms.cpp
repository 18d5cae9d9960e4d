#include "source/engine/wavetable/BasicWaveforms.h"

#include <cmath>
#include <cstring>

#include "source/engine/wavetable/CrtRand.h"

namespace {

constexpr uint32_t kNoiseSeed = 0x1B2BAFB1u;
constexpr uint32_t kNoiseMultiplier = 0xE6D9293Bu;
constexpr double kTwoPi = 6.283185307179586;

void fillSine(float* table, int32_t size, bool inverted)
{
    const float scale = 1.0f / static_cast<float>(size);
    for (int32_t i = 0; i < size; ++i) {
        const float x = static_cast<float>(i) * scale;
        const double s = std::sin(kTwoPi * static_cast<double>(x));
        table[i] = static_cast<float>(inverted ? -s : s);
    }
}

// c is the float nearest 1/65535, not 1/65536, so the values reach +1 and -1.
uint32_t fillWhiteNoise(float* table, int32_t size)
{
    const float c = static_cast<float>(1.0 / 65535.0);
    uint32_t s = kNoiseSeed;
    for (int32_t j = 0; j < size; ++j) {
        const float u = static_cast<float>(s >> 16) * c;
        table[j] = (u - 1.0f) + u;
        s = s * kNoiseMultiplier + 1u;
    }
    return s;
}

const ShapePoint kSawPoints[] = {{-1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};
const ShapePoint kSquarePoints[] = {
    {-1.0f, 0.0f, 0.0f}, {-1.0f, 0.5f, 0.0f}, {1.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 0.0f}};
const ShapePoint kTriPoints[] = {
    {0.0f, 0.0f, 0.0f}, {-1.0f, 0.25f, 0.0f}, {1.0f, 0.75f, 0.0f}, {0.0f, 1.0f, 0.0f}};

const ShapePointList kSawList = {2, kSawPoints};
const ShapePointList kSquareList = {4, kSquarePoints};
const ShapePointList kTriList = {4, kTriPoints};

// Its initialiser builds the load-time tables, before any instance exists.
const BasicShapeInfo kBasicShapes[] = {
    {"IDSAW", kShapeBreakpoints, "Saw", &kSawList, nullptr, 0, -12, 0, 0},
    {"IDSQUARE", kShapeBreakpoints, "Square", &kSquareList, nullptr, 0, -12, 0, 0},
    {"IDTRI", kShapeBreakpoints, "Tri", &kTriList, nullptr, 0, -12, 0, 0},
    {"IDSINE", kShapeFixedTable, "Sine", nullptr, basicWaveTables().basicSineTable, BasicWaveTables::kShapeSize,
     -12, 0, 0},
    {"ID_NOISE", kShapeNoise, "Noise", nullptr, nullptr, 0, -12, 1, 1},
    {"ID_STATIC_NOISE", kShapeNoise, "Static Noise", nullptr, basicWaveTables().staticNoiseTable,
     BasicWaveTables::kShapeSize, -12, 0, 1},
};

constexpr int32_t kNumBasicShapes = sizeof(kBasicShapes) / sizeof(kBasicShapes[0]);

float unitFromValue(float value) { return static_cast<float>(static_cast<double>(value) * 0.5 + 0.5); }

float applyShapeCurve(float o, float c)
{
    if (c < 0.0f)
        return (1.0f - c) * o / (1.0f - c * o);
    return 1.0f - (1.0f + c) * (1.0f - o) / ((1.0f - o) * c + 1.0f);
}

}  // namespace

BasicWaveTables::BasicWaveTables()
{
    // The noise table comes first: the static snapshot is cut from it.
    noiseSeed = fillWhiteNoise(whiteNoiseTable, kNoiseSize);
    fillSine(basicSineTable, kShapeSize, true);
    const int32_t start = 2048 + crtRand() % 25856;
    std::memcpy(staticNoiseTable, whiteNoiseTable + start, sizeof(staticNoiseTable));
    fillSine(sineTable, kSineSize, false);
    for (int32_t i = 0; i < kSineSize; ++i)
        unipolarSineTable[i] = (sineTable[i] + 1.0f) * 0.5f;
}

const BasicWaveTables& basicWaveTables()
{
    static const BasicWaveTables* tables = new BasicWaveTables();  // never freed: read until exit
    return *tables;
}

int32_t getNumBasicShapes() { return kNumBasicShapes; }

const BasicShapeInfo* getBasicShapeTable() { return kBasicShapes; }

const BasicShapeInfo* getBasicShapeInfo(int32_t index) { return &kBasicShapes[index]; }

int32_t findBasicShapeIndex(const char* id)
{
    if (!id)
        return 0;
    for (int32_t i = 0; i < kNumBasicShapes; ++i)
        if (std::strcmp(kBasicShapes[i].id, id) == 0)
            return i;
    return 0;
}

void renderBreakpointShape(const ShapePointList& list, float* destination)
{
    if (list.count < 2)
        return;
    int32_t nextIndex = 1;
    const ShapePoint* prev = &list.points[0];
    const ShapePoint* next = &list.points[1];
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    auto segment = [&]() {
        a = unitFromValue(next->value);
        b = unitFromValue(prev->value);
        c = b > a ? -next->curve : next->curve;
    };
    segment();
    float x = 0.0f;
    const float dx = 1.0f / 2048.0f;
    for (int32_t i = 0; i < BasicWaveTables::kShapeSize; ++i) {
        // The search looks at x before it advances, so the last point must sit at 1.0.
        while (x > next->position && nextIndex + 1 < list.count) {
            prev = next;
            next = &list.points[++nextIndex];
            segment();
        }
        x += dx;
        const float width = next->position - prev->position;
        const float t = width == 0.0f ? 1.0f : (x - prev->position) / width;
        const float m = (a - b) * t + b;
        const float o = m <= 0.0f ? 0.0f : (m < 1.0f ? m : 1.0f);
        const float y = applyShapeCurve(o, c);
        destination[i] = (y - 1.0f) + y;
    }
}

void fillNoiseWindow(float* destination, int32_t n)
{
    const int32_t span = BasicWaveTables::kNoiseSize - 3 * n;
    if (n <= 0 || span <= 0)
        return;
    const int32_t start = 2048 + crtRand() % span;
    std::memcpy(destination, basicWaveTables().whiteNoiseTable + start, sizeof(float) * static_cast<size_t>(n));
}
