/*
 * Evaluates one modulator shape per call from the caller's phase, through function tables indexed
 * by shape. The caller advances the phase; the functions here at most reduce it to its fraction.
 * Random shapes also keep their held value or segment in the state, so those calls depend on
 * earlier ones. Two parallel tables give the bipolar and unipolar versions.
 */
#include "source/engine/wavetable/ModWaveFunctions.h"

#include <cmath>

#include "source/engine/wavetable/BasicWaveforms.h"
#include "source/engine/wavetable/CrtRand.h"
#include "source/modmatrix/ModRelaxed.h"

namespace {

// The fractional part, stored back (truncation toward zero).
double wrapToFraction(ModWaveState* s)
{
    // The sign is kept: 2.25 becomes 0.25, but -1.25 becomes -0.25.
    s->phase -= std::trunc(s->phase);
    return s->phase;
}

// The sine lookups scale by 32767 and mask instead of reducing the phase.
float sineLookup(double phase)
{
    // The mask also folds negative and large phases into the table: 1.25 gives 40958, masked to
    // 8190, and -0.25 gives -8191, masked to 24577.
    const int32_t index = static_cast<int32_t>(static_cast<float>(phase) * 32767.0f) & 0x7FFF;
    return basicWaveTables().sineTable[index];
}

float unipolarSineLookup(double phase)
{
    const int32_t index = static_cast<int32_t>(phase * 32767.0) & 0x7FFF;
    return basicWaveTables().unipolarSineTable[index];
}

// True in the first frame after a wrap, when the phase is still within one step of 0. With step 0
// a positive phase never draws.
bool drawsNow(const ModWaveState* s) { return static_cast<double>(s->step) >= s->phase; }

// Spans -1 to 0.999875 in steps of 1/8000; the upper end is never quite reached.
float bipolarDraw() { return static_cast<float>(crtRand() % 16000 - 8000) / 8000.0f; }
float unipolarDraw() { return static_cast<float>(crtRand() % 16000) / 16000.0f; }

float triangleMagnitude(double f) { return static_cast<float>(std::fabs(2.0 * f - 1.0)); }

float trapezeBipolar(ModWaveState* s)
{
    const float t = triangleMagnitude(wrapToFraction(s));
    // Three times the bipolar triangle, then clipped: t of 2/3 or more gives 1, 1/3 or less gives
    // -1, and 0.5 gives 0.
    const float c = ((t - 1.0f) + t) * 3.0f;
    return c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
}

float bCustom(ModWaveState* s)
{
    // The phase must not be negative, or the index would fall before the table. A fraction below 1
    // keeps it under tableLength.
    const double f = wrapToFraction(s);
    if (!s->bipolarTable)
        return 0.0f;
    // Custom shapes are rewritten in place by their editor; each entry is read whole.
    return loadRelaxed(s->bipolarTable[static_cast<int32_t>(s->tableLength * f)]);
}

float customUnipolar(ModWaveState* s)
{
    const double f = wrapToFraction(s);
    if (!s->unipolarTable)
        return 0.0f;
    // Maps a bipolar entry of -1..1 to 0..1.
    return (1.0f + loadRelaxed(s->unipolarTable[static_cast<int32_t>(s->tableLength * f)])) * 0.5f;
}

float sineAbs(ModWaveState* s)
{
    const float v = sineLookup(s->phase);
    // The negative half comes out positive at half height: -1 gives 0.5. Being unipolar already,
    // this shape serves both tables.
    return v >= 0.0f ? v : -v * 0.5f;
}

float bSine(ModWaveState* s) { return sineLookup(s->phase); }
float bTri(ModWaveState* s)
{
    const float t = triangleMagnitude(wrapToFraction(s));
    return (t - 1.0f) + t;
}
float bRampUp(ModWaveState* s) { return static_cast<float>(2.0 * wrapToFraction(s) - 1.0); }
float bRampDown(ModWaveState* s) { return static_cast<float>((1.0 - wrapToFraction(s)) * 2.0 - 1.0); }
// Compares the phase without wrapping it, so it relies on the caller keeping it within one cycle.
float bSquare(ModWaveState* s) { return s->phase > 0.5 ? 1.0f : -1.0f; }
float bNoiseSteppy(ModWaveState* s)
{
    if (drawsNow(s))
        s->level = bipolarDraw();
    return s->level;
}
float bNoiseSmooth(ModWaveState* s)
{
    if (drawsNow(s)) {
        // The old segment's end becomes the new start, which keeps the curve continuous: level 0.2
        // and slope 0.3 start the next at 0.5, and a draw of -0.1 makes the slope -0.6.
        s->level += s->slope;
        s->slope = bipolarDraw() - s->level;
    }
    return static_cast<float>(s->level + s->slope * s->phase);
}

float uSine(ModWaveState* s) { return unipolarSineLookup(s->phase); }
float uTri(ModWaveState* s) { return triangleMagnitude(wrapToFraction(s)); }
float uRampUp(ModWaveState* s) { return static_cast<float>(wrapToFraction(s)); }
float uRampDown(ModWaveState* s) { return static_cast<float>(1.0 - wrapToFraction(s)); }
float uSquare(ModWaveState* s) { return s->phase > 0.5 ? 1.0f : 0.0f; }
float uNoiseSteppy(ModWaveState* s)
{
    if (drawsNow(s))
        s->level = unipolarDraw();
    return s->level;
}
float uNoiseSmooth(ModWaveState* s)
{
    if (drawsNow(s)) {
        s->level += s->slope;
        s->slope = unipolarDraw() - s->level;
    }
    return static_cast<float>(s->level + s->slope * s->phase);
}
float uTrapeze(ModWaveState* s) { return (1.0f + trapezeBipolar(s)) * 0.5f; }

int32_t clampShape(int32_t index) { return index < 0 ? 0 : (index >= kNumModShapes ? kNumModShapes - 1 : index); }

}  // namespace

// The order must follow ModShape. The three custom shapes share one function, as the table pointer
// in the state tells them apart.
const ModWaveFunc bipolarShapeFunctions[kNumModShapes] = {
    bSine, bTri, bRampUp, bRampDown, bSquare, bNoiseSteppy, bNoiseSmooth, sineAbs, trapezeBipolar,
    bCustom, bCustom, bCustom,
};

const ModWaveFunc unipolarShapeFunctions[kNumModShapes] = {
    uSine, uTri, uRampUp, uRampDown, uSquare, uNoiseSteppy, uNoiseSmooth, sineAbs, uTrapeze,
    customUnipolar, customUnipolar, customUnipolar,
};

ModWaveFunc getFMShapeFunction(int32_t index) { return bipolarShapeFunctions[clampShape(index)]; }

ModWaveFunc getAMShapeFunction(int32_t index) { return unipolarShapeFunctions[clampShape(index)]; }
