#pragma once

#include <cstdint>

#include "CORE/VectorOps.h"

// The steep order-4 set of the two-path half-band design, shared read-only by every stage:
// path A takes the first two coefficients, path B the last two.
inline constexpr double kHalfBandSteepOrder4[4] = {
    0.12073211751675449,
    0.6632020224193995,
    0.3903621872345006,
    0.890786832653497,
};

// The state of one first-order all-pass section in z^-2 of the two-path half-band design, in
// double precision: out = x1 + (v - y1) * a, where x1 and y1 are the input and output two
// steps back. The coefficient comes from the shared set, so a built section is all zero bytes
// and thousands of them in fresh zeroed memory cost nothing until a voice uses them.
struct AllPassSection {
    double x0;
    double x1;
    double y0;
    double y1;

    double step(double v, double a)
    {
        const double out = x1 + (v - y1) * a;
        x1 = x0;
        x0 = v;
        y1 = y0;
        y0 = out;
        return out;
    }
};

// A chain of two all-pass sections run in order; the coefficients are the path's half of the
// set.
struct AllPassCascade {
    static constexpr int32_t kNumSections = 2;

    AllPassSection sections[kNumSections];

    double step(double v, const double* coefficients)
    {
        for (int32_t i = 0; i < kNumSections; ++i)
            v = sections[i].step(v, coefficients[i]);
        return v;
    }
};

// One half-band stage: two all-pass paths whose outputs, one step apart, average to a low-pass.
struct HalfBandStage {
    static constexpr const double* kCoefficientsA = kHalfBandSteepOrder4;
    static constexpr const double* kCoefficientsB = kHalfBandSteepOrder4 + 2;

    AllPassCascade pathA;
    AllPassCascade pathB;
    double previousOutput;  // path B's last output

    double halfBandStep(double v)
    {
        const double out = (pathA.step(v, kCoefficientsA) + previousOutput) * 0.5;
        previousOutput = pathB.step(v, kCoefficientsB);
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

    // Every history and the previous output back to 0, writing only memory that is not zero
    // already (+0.0 is all zero bytes; a -0.0 is cleared too).
    void clearHistory();
};

// Builds a stage for the coefficient set of the given order and steepness: every history at
// 0. The engine only ever uses order 4, steep, the one set the stages run; for any other set
// it gives false (the stage is cleared all the same).
bool createPolyphaseDownsampler(HalfBandStage& stage, int32_t order, bool steep);

// The decimator of one sub-voice channel: the generators render six sub-samples per output
// frame and stage k reduces sub-position k; the frame is the mean of the six stage outputs.
// It has no virtual functions, so a built one is all zero bytes: the voice pool keeps its
// records in fresh zeroed pages, and a voice's decimators take memory only once it plays.
template <int32_t NumStages>
class poly_phase_downsample {
public:
    static constexpr int32_t kNumStages = NumStages;
    static constexpr int32_t kOrder = 4;

    poly_phase_downsample()
    {
        for (HalfBandStage& stage : stages_)
            createPolyphaseDownsampler(stage, kOrder, true);
        Core::zero_sparse(&stepped_, sizeof(stepped_));
    }
    // In zero bytes every stage is already built and cleared, and nothing has stepped it.
    explicit poly_phase_downsample(Core::OnZeroBytes) {}

    // Path k's step for sub-sample x, as the wave and layer players call it.
    double stepPath(int32_t k, double x)
    {
        stepped_ = 1;
        return stages_[k].decimateStep(x);
    }

    // One output frame from the frame's NumStages sub-samples.
    float reduceFrame(const float* subSamples)
    {
        stepped_ = 1;
        double sum = 0.0;
        for (int32_t k = 0; k < NumStages; ++k)
            sum += stages_[k].decimateStep(static_cast<double>(subSamples[k]));
        return static_cast<float>(sum / NumStages);
    }

    // Every section's history and every stage's previous output back to 0, writing only
    // memory that is not zero already. Histories that no step has touched since they were last
    // cleared are not even read: every voice start clears the decimators of its players, which
    // only an oversampled render ever steps, and reading one cost 13 cache lines.
    void clearHistories()
    {
        if (stepped_ == 0)
            return;
        Core::zero_sparse(stages_, sizeof(stages_));
        stepped_ = 0;
    }

    const HalfBandStage& getStage(int32_t k) const { return stages_[k]; }
    // The one word a clear of an unstepped decimator reads.
    const void* clearReadWord() const { return &stepped_; }

private:
    HalfBandStage stages_[NumStages];
    // Whether a step ran since the last clear. A whole word, so that a built decimator has no
    // padding and is all zero bytes; not initialised in zero bytes, where it is already 0.
    int64_t stepped_;
};

// The decimator the voice records carry.
using VoiceDownsampler = poly_phase_downsample<6>;
