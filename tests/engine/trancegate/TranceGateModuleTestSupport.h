#pragma once

// Helpers for trance-gate module tests: parameter set-up in plain values, patterns, and the gain
// curves a module renders block by block.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "source/engine/trancegate/CTranceGateModule.h"

namespace tgtest {

// As the dispatcher starts a gate: every parameter applied once.
inline void applyAllParameters(CTranceGateModule& gate)
{
    for (int32_t i = 0; i < CTranceGateModule::kNumParams; ++i)
        gate.applyModulatedParameter(i);
}

// Sets parameter i to a plain value (min..max) and applies it as the host would.
inline void setPlain(CTranceGateModule& gate, int32_t i, float plain)
{
    const param_descriptor_t& d = CTranceGateModule::descriptorTable()[i];
    gate.getParameterValues()[i] = (plain - d.minValue) / (d.maxValue - d.minValue);
    gate.applyModulatedParameter(i);
}

// Hard edges, full mix and gate, "1/128" steps (689 samples at 120 BPM), every step at level.
inline void setUpHardGate(CTranceGateModule& gate, float level = 0.5f)
{
    setPlain(gate, CTranceGateModule::kContour, 1.0f);
    setPlain(gate, CTranceGateModule::kSpeed, 0.0f);
    CTranceGateEngine& engine = gate.getEngine();
    for (int32_t i = 0; i < kTGMaxSteps; ++i) {
        engine.stepsLeft[i].level = level;
        engine.stepsRight[i].level = level;
    }
}

struct Curves {
    std::vector<float> left;
    std::vector<float> right;
};

// Runs process in blocks of at most 64 frames and collects the gains of each block.
inline Curves renderCurves(CTranceGateModule& gate, int32_t frames, int32_t block = 64)
{
    Curves c;
    while (frames > 0) {
        const int32_t n = std::min(frames, block);
        gate.process(n);
        c.left.insert(c.left.end(), gate.getGainLeft(), gate.getGainLeft() + n);
        c.right.insert(c.right.end(), gate.getGainRight(), gate.getGainRight() + n);
        frames -= n;
    }
    return c;
}

inline std::vector<float> renderCurve(CTranceGateModule& gate, int32_t frames)
{
    return renderCurves(gate, frames).left;
}

}  // namespace tgtest
