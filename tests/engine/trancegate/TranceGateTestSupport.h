#pragma once

// Rendering helpers for the trance gate engine: per-sample traces of both gain curves with the
// pattern position each sample was computed at.

#include <cstdint>
#include <vector>

#include "source/engine/trancegate/CTranceGateEngine.h"

namespace tgtest {

inline constexpr double kBar = 88200.0;  // samples per 4/4 bar at 120 BPM and 44,100 Hz
inline constexpr int32_t kSpeed16th = 3;
inline constexpr int32_t kSpeed8th = 4;

struct GateTrace {
    std::vector<float> left;
    std::vector<float> right;
    std::vector<int32_t> step;   // step the sample was rendered at
    std::vector<double> phase;   // phase within that step

    // First sample index at or after from rendered at step; -1 if none.
    int32_t firstOf(int32_t s, int32_t from = 0) const
    {
        for (size_t i = size_t(from); i < step.size(); ++i)
            if (step[i] == s)
                return int32_t(i);
        return -1;
    }
    // One past the last sample of the run of step s that begins at first.
    int32_t endOf(int32_t s, int32_t first) const
    {
        size_t i = size_t(first);
        while (i < step.size() && step[i] == s)
            ++i;
        return int32_t(i);
    }
};

// Renders frames one at a time (the editor preview's way; equal to rendering blocks), noting the
// position each sample starts from. A restart inside a sample is not seen by its entry.
inline GateTrace traceGate(CTranceGateEngine& engine, int32_t frames, float fill = -7.0f)
{
    GateTrace trace;
    trace.left.assign(size_t(frames), fill);
    trace.right.assign(size_t(frames), fill);
    for (int32_t i = 0; i < frames; ++i) {
        trace.step.push_back(engine.currentStep);
        trace.phase.push_back(engine.phase);
        float* out[2] = {&trace.left[size_t(i)], &trace.right[size_t(i)]};
        engine.render(out, 1);
    }
    return trace;
}

// Hard edges, gate open, no decay, switched on and restarting on the first rendered sample.
inline void startGate(CTranceGateEngine& engine, int32_t speedIndex = kSpeed8th)
{
    engine.setContour(1.0f);
    engine.setGate(1.0f);
    engine.setSpeedIndex(speedIndex);
    engine.setEnabled(true);
    engine.restartAtStep(0, false);
}

inline void setStep(CTranceGateEngine& engine, int32_t index, bool on, float level, int32_t tie = 0,
                    float tieLevel = 1.0f)
{
    TranceGateStep step;
    step.on = on;
    step.level = level;
    step.tie = tie;
    step.tieLevel = tieLevel;
    storeTranceGateStep(engine.stepsLeft[index], step);
}

}  // namespace tgtest
