#pragma once

#include <cstdint>

// One first-order all-pass section in z^-2 of the two-path half-band design, in double
// precision: out = x1 + (v - y1) * a, where x1 and y1 are the input and output two steps back.
struct AllPassSection {
    double a = 0.0;
    double x0 = 0.0;
    double x1 = 0.0;
    double x2 = 0.0;
    double y0 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;

    double step(double v)
    {
        const double out = x1 + (v - y1) * a;
        x2 = x1;
        x1 = x0;
        x0 = v;
        y2 = y1;
        y1 = y0;
        y0 = out;
        return out;
    }

    void clearHistory() { x0 = x1 = x2 = y0 = y1 = y2 = 0.0; }
};

// A chain of all-pass sections run in order. The sections live inside the cascade: the voice
// pool builds thousands of them at once, and one block per voice record beats 2,688 small
// allocations.
struct AllPassCascade {
    static constexpr int32_t kMaxSections = 2;

    AllPassSection sections[kMaxSections];
    int32_t count = 0;

    double step(double v)
    {
        for (int32_t i = 0; i < count; ++i)
            v = sections[i].step(v);
        return v;
    }

    void clearHistory()
    {
        for (int32_t i = 0; i < count; ++i)
            sections[i].clearHistory();
    }
};

// One half-band stage: two all-pass paths whose outputs, one step apart, average to a low-pass.
struct HalfBandStage {
    AllPassCascade pathA;
    AllPassCascade pathB;
    double previousOutput = 0.0;  // path B's last output

    double halfBandStep(double v)
    {
        const double out = (pathA.step(v) + previousOutput) * 0.5;
        previousOutput = pathB.step(v);
        return out;
    }

    // Two half-band steps with the same input, the first one's output dropped: the step a
    // sub-position takes once per output frame. Equal to stepping A, B, A, B and taking
    // (second A + first B) / 2.
    double decimateStep(double v)
    {
        halfBandStep(v);
        return halfBandStep(v);
    }

    void clearHistory()
    {
        pathA.clearHistory();
        pathB.clearHistory();
        previousOutput = 0.0;
    }
};

// Fills a stage with the coefficient set of the given order and steepness, path A taking the
// first half of the set and path B the second, with every history at 0. The engine only ever
// uses order 4, steep; for any other set it gives false and leaves the stage empty.
bool createPolyphaseDownsampler(HalfBandStage& stage, int32_t order, bool steep);

// The decimator of one sub-voice channel: the generators render six sub-samples per output
// frame and stage k reduces sub-position k; the frame is the mean of the six stage outputs.
template <int32_t NumStages>
class poly_phase_downsample {
public:
    static constexpr int32_t kNumStages = NumStages;
    static constexpr int32_t kOrder = 4;

    poly_phase_downsample()
    {
        for (HalfBandStage& stage : stages_)
            createPolyphaseDownsampler(stage, kOrder, true);
    }
    virtual ~poly_phase_downsample() = default;

    // Path k's step for sub-sample x, as the wave and layer players call it.
    double stepPath(int32_t k, double x) { return stages_[k].decimateStep(x); }

    // One output frame from the frame's NumStages sub-samples.
    float reduceFrame(const float* subSamples)
    {
        double sum = 0.0;
        for (int32_t k = 0; k < NumStages; ++k)
            sum += stages_[k].decimateStep(static_cast<double>(subSamples[k]));
        return static_cast<float>(sum / NumStages);
    }

    // Every section's history and every stage's previous output back to 0; coefficients stay.
    void clearHistories()
    {
        for (HalfBandStage& stage : stages_)
            stage.clearHistory();
    }

    const HalfBandStage& getStage(int32_t k) const { return stages_[k]; }

private:
    HalfBandStage stages_[NumStages];
};

// The decimator the voice records carry.
using VoiceDownsampler = poly_phase_downsample<6>;
