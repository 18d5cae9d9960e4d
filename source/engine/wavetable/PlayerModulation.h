#pragma once

#include <cmath>
#include <cstdint>

#include "source/engine/wavetable/CrtRand.h"
#include "source/engine/wavetable/ModWaveFunctions.h"

// The vibrato and FM/AM modulators that the wave player and the layer player share. Both keep
// the same modulator fields (vibrato, modulator, the shape indexes, amounts and sources) in
// their state blocks; these run on either block.

constexpr int32_t kCustomShapeLength = 1024;

inline bool isCustomModShape(int32_t index) { return index >= kModShapeCustom1 && index <= kModShapeCustom3; }

// The vibrato fade-in curve k over the squared fade level w.
inline float applyVibratoFadeCurve(float w, float k)
{
    if (k < 0.0f)
        return (1.0f - k) * w / (1.0f - k * w);
    return 1.0f - (1.0f + k) * (1.0f - w) / ((1.0f - w) * k + 1.0f);
}

// Shapes 9..11 read the dispatcher's custom tables: the vibrato and AM shapes as unipolar
// tables, the FM shape as a bipolar one.
template <class State>
void assignVibratoShape(State& state, const float* const* customShapes, int32_t index)
{
    state.vibratoShape = index;
    state.vibratoFunction = getAMShapeFunction(index);
    if (isCustomModShape(index)) {
        state.vibrato.unipolarTable = customShapes[index - kModShapeCustom1];
        state.vibrato.tableLength = kCustomShapeLength;
    }
}

// function: the index's FM shape function, when the caller has it already.
template <class State>
void assignFMShape(State& state, const float* const* customShapes, int32_t index, ModWaveFunc function)
{
    state.fmShape = index;
    state.fmFunction = function;
    if (isCustomModShape(index)) {
        state.modulator.bipolarTable = customShapes[index - kModShapeCustom1];
        state.modulator.tableLength = kCustomShapeLength;
    }
}

template <class State>
void assignAMShape(State& state, const float* const* customShapes, int32_t index, ModWaveFunc function)
{
    state.amShape = index;
    state.amFunction = function;
    if (isCustomModShape(index)) {
        state.modulator.unipolarTable = customShapes[index - kModShapeCustom1];
        state.modulator.tableLength = kCustomShapeLength;
    }
}

template <class State>
void assignFMShape(State& state, const float* const* customShapes, int32_t index)
{
    assignFMShape(state, customShapes, index, getFMShapeFunction(index));
}

template <class State>
void assignAMShape(State& state, const float* const* customShapes, int32_t index)
{
    assignAMShape(state, customShapes, index, getAMShapeFunction(index));
}

template <class State>
void refreshFmAmOn(State& state)
{
    state.fmAmOn = state.amAmount > 0.0f || state.fmAmount > 0.0f;
}

// One frame of the vibrato: advances its phase and fade-in and gives the factor the frame's
// step is multiplied by. With mode 0 and a source other than its own value the player follows
// that vibrato and keeps its own value; a null source counts as its own.
template <class State>
double advanceVibratoFactor(State& state)
{
    ModWaveState& vibrato = state.vibrato;
    vibrato.phase += vibrato.step;
    if (vibrato.phase >= 1.0) {
        vibrato.phase -= std::trunc(vibrato.phase);
        // The random shapes draw their next segment at the cycle start.
        if (state.vibratoShape >= kModShapeNoiseSteppy) {
            vibrato.level += vibrato.slope;
            vibrato.slope = static_cast<float>(crtRand() % 16000) / 16000.0f - vibrato.level;
        }
    }
    float c = 1.0f;
    const float f = state.vibratoFadeLevel + state.vibratoFadeStep;
    if (f > 1.0f) {
        state.vibratoFadeLevel = 1.0f;
    } else {
        state.vibratoFadeLevel = f;
        c = applyVibratoFadeCurve(f * f, state.vibratoFadeCurve);
    }
    const float* source = state.vibratoSource;
    if (state.vibratoMode == 0 && source && source != &state.vibratoValue)
        return static_cast<double>(1.0f + state.vibratoDepth * *source);
    const float u = state.vibratoFunction ? state.vibratoFunction(&vibrato) : 0.5f;
    const float value = (u - 0.5f) * c;
    state.vibratoValue = value;
    return static_cast<double>(1.0f + state.vibratoDepth * value);
}

// One frame of the FM/AM modulator: its phase moves by phaseAdvance; writes the factor the
// frame's step is multiplied by and gives the AM shape's value.
template <class State>
float advanceFmAm(State& state, double phaseAdvance, double& fmFactor)
{
    ModWaveState& modulator = state.modulator;
    modulator.phase += phaseAdvance;
    if (modulator.phase >= 1.0) {
        modulator.phase -= std::trunc(modulator.phase);
        // The modulator's own step stays 0, so its random shapes change only here, bipolar.
        if (state.amShape > kModShapeSquare || state.fmShape > kModShapeSquare) {
            modulator.level += modulator.slope;
            modulator.slope = static_cast<float>(crtRand() % 16000 - 8000) / 8000.0f - modulator.level;
        }
    }
    float am = 0.0f;
    if (state.fmSource) {
        const float fm = state.fmSource[state.fmSourceIndex++];
        fmFactor = static_cast<double>(fm * state.fmAmount + 1.0f);
        am = state.amFunction ? state.amFunction(&modulator) : 0.0f;
    } else {
        const float fm = state.fmFunction ? state.fmFunction(&modulator) : 0.0f;
        am = state.amFunction ? state.amFunction(&modulator) : 0.0f;
        fmFactor = static_cast<double>(1.0f + 0.5f * fm * state.fmAmount);
    }
    state.smoothedAmAmount += 1e-19f + (state.amAmount - state.smoothedAmAmount) * 0.01f;
    return am;
}

template <class State>
float amGainOf(const State& state, float am)
{
    return 1.0f + (1.5f * am - 1.0f) * state.smoothedAmAmount;
}
