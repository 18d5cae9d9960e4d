#pragma once

#include <cstdint>

// The state of one modulator (vibrato, FM or AM) as its wave function reads it.
struct ModWaveState {
    double phase;  // cycles
    float slope;   // smooth random: the segment's rise
    float level;   // stepped random: the held value; smooth random: the segment start
    float step;    // the caller's phase increment; the random shapes draw when step >= phase
    const float* bipolarTable;
    const float* unipolarTable;
    int32_t tableLength;
};

using ModWaveFunc = float (*)(ModWaveState* state);

// Shape indexes of the FM/AM and vibrato option lists.
enum ModShape : int32_t {
    kModShapeSine = 0,
    kModShapeTri,
    kModShapeRampUp,
    kModShapeRampDown,
    kModShapeSquare,
    kModShapeNoiseSteppy,
    kModShapeNoiseSmooth,
    kModShapeSineAbs,
    kModShapeTrapeze,
    kModShapeCustom1,
    kModShapeCustom2,
    kModShapeCustom3,
    kNumModShapes
};

extern const ModWaveFunc bipolarShapeFunctions[kNumModShapes];   // FM
extern const ModWaveFunc unipolarShapeFunctions[kNumModShapes];  // vibrato and AM

// The index is clamped to 0..11.
ModWaveFunc getFMShapeFunction(int32_t index);
ModWaveFunc getAMShapeFunction(int32_t index);
