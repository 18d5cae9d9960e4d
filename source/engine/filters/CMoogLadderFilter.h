#pragma once

#include <cmath>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "source/engine/filters/CBasicFilter.h"

// The four-pole zero-delay-feedback ladder with 25 output mixes of its input and its four
// stage outputs: low-, high- and band-passes, band-stops, phase and peak shapes.
class CMoogLadderFilter : public CBasicFilter {
public:
    static constexpr int32_t kNumMixRows = 25;
    static constexpr int32_t kModePeak = 24;

    CMoogLadderFilter() { mode = 3; }

    float process(float in) override { return step(in); }
    // One sample without a virtual call.
    float step(float x)
    {
        Lanes z = loadLanes(z_);
        const float y = ladderStep(x, z, space_);
        storeLanes(z, z_);
        return y;
    }
    // A left/right pair over a block, each output times the gain, which grows by gainStep
    // after every frame: the filter bank's loop, with the states held in registers.
    static void processPair(CMoogLadderFilter& l, CMoogLadderFilter& r, float* left, float* right, int32_t frames,
                            float& gain, float gainStep);
    // The same as one processPair call per frame (the single-sample map, left before right),
    // without the calls: the bank's frames up to a deferred start.
    static void processPairFrameByFrame(CMoogLadderFilter& l, CMoogLadderFilter& r, float* left, float* right,
                                        int32_t frames, float& gain, float gainStep);
    void setResonance(float resonance) override;
    // The output mix is part of the per-sample map, so a mode change recomputes it.
    void setMode(int32_t newMode) override;
    void reset() override;
    void updateCoefficients() override { updateCoefficientsBeside(nullptr); }
    // The same, taking the map of sibling (the other channel of a pair, already updated) when
    // its inputs are these: the map is a function of its inputs alone.
    void updateCoefficientsBeside(const CMoogLadderFilter* sibling);
    // The three below are asked per block by the filter bank, which calls them by name: inline.
    float getBalancedGain(float r) override
    {
        if (mode >= 5 && mode <= 7)
            return 1.0f - 0.4988128f * r;
        if (mode == 8 || mode == 9)
            return static_cast<float>(1.0 - 0.9 * double(r) * double(r));
        if (mode >= 20 && mode <= 24)
            return static_cast<float>(1.0 - 0.645186662674 * double(r) * double(r));
        return 1.0f;
    }
    float getAdditiveGain(float r) override
    {
        if (mode == 0)
            return 1.0f + 2.818383f * r;
        if (mode >= 1 && mode <= 3)
            return static_cast<float>(1.0 + 3.5481340885162354 * std::pow(double(r), 2.0 / 3.0));
        return 1.0f;
    }
    float getResonanceCurve(float /*cutoffHz*/, float r) override
    {
        if (mode == 0 || mode == 5)
            return lowModeResonanceCurve(r);
        return static_cast<float>(std::pow(double(r), 2.0 / 3.0));
    }

    // The mix row a mode selects; modes outside the table take row 0 (the input alone).
    static int32_t mixRowOfMode(int32_t mode);
    // The four stages' states.
    const float (&getStates() const)[4] { return z_; }

private:
    // The rising curve of modes 0 and 5: 0 at 0, 0.2 at 0.2, 1 at 1.
    static float lowModeResonanceCurve(float r)
    {
        if (r < 0.2f) {
            const float a = 1.0f - r / 0.2f;
            return 0.2f * (1.0f - 2.0f * a / (a + 1.0f));
        }
        if (r > 0.2f) {
            const float c = (r - 0.2f) / 0.8f;
            return 0.2f + 0.8f * 2.0f * c / (1.0f + c);
        }
        return 0.2f;
    }

    using Lanes = float __attribute__((vector_size(16)));
    // The ladder is linear, so one sample is a fixed map of the input and the four stage
    // states: z' = A z + B x, y = C.z + D x. Evaluated so, a sample's states no longer wait on
    // one another through the four stages and the feedback, which made the loop latency-bound.
    // A is kept as A - I: near 1 at low cutoffs its diagonal would lose the small part that
    // sets the poles, and z + (A - I) z rounds the way the stages' own updates do.
    // The pair loop takes four samples per map (z'''' = A^4 z + A^3 B x0 + A^2 B x1 + A B x2 +
    // B x3, y = M z + T x with M's rows C A^k and T the lower triangle of D, C B, C A B, C A^2 B):
    // the states wait on each other once per four samples, and the four outputs come out as one
    // vector. Its sums round apart from four single steps (a few float ulps of the output, far
    // below anything heard); two or one samples left at a block's end take the shorter maps.
    struct StateSpace {
        Lanes column[4] = {};          // A - I, column j the states' change for z_j
        Lanes input = {};              // B
        Lanes output = {};             // C
        float direct = 0.0f;           // D
        Lanes twiceColumn[4] = {};     // A^2 - I
        Lanes twiceFirstInput = {};    // A B
        Lanes secondOutput = {};       // C A
        float secondFromFirst = 0.0f;  // C B
        Lanes fourColumn[4] = {};      // A^4 - I
        Lanes fourInput[4] = {};       // A^(3-m) B, the states' part of input sample m
        Lanes fourOutput[4] = {};      // lane k: (C A^k)_j for state j
        Lanes fourDirect[4] = {};      // lane k: the weight of input sample m in output k
    };

    static float ladderStep(float x, Lanes& z, const StateSpace& m)
    {
        // The input's part joins the state first, beside the products: one addition less on the
        // path from one sample's states to the next.
        const Lanes next =
            (z + m.input * x) + ((m.column[0] * z[0] + m.column[1] * z[1]) + (m.column[2] * z[2] + m.column[3] * z[3]));
        const Lanes products = m.output * z;
        z = next;
        return ((products[0] + products[1]) + (products[2] + products[3])) + m.direct * x;
    }
    static void ladderTwoSteps(float x0, float x1, Lanes& z, const StateSpace& m, float& y0, float& y1)
    {
        const Lanes next = (z + (m.twiceFirstInput * x0 + m.input * x1)) +
                           ((m.twiceColumn[0] * z[0] + m.twiceColumn[1] * z[1]) +
                            (m.twiceColumn[2] * z[2] + m.twiceColumn[3] * z[3]));
        const Lanes first = m.output * z;
        const Lanes second = m.secondOutput * z;
        z = next;
        y0 = ((first[0] + first[1]) + (first[2] + first[3])) + m.direct * x0;
        y1 = ((second[0] + second[1]) + (second[2] + second[3])) + (m.secondFromFirst * x0 + m.direct * x1);
    }
    static Lanes splat(float v) { return Lanes{v, v, v, v}; }
    // One lane in all four. The integer shuffle takes its source and destination apart, where
    // the float one overwrites its source and needs a copy first; the bits are moved unchanged.
    template <int32_t kLane>
    static Lanes lane(Lanes v)
    {
#if defined(__SSE2__)
        return Lanes(_mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), kLane * 0x55)));
#else
        return splat(v[kLane]);
#endif
    }
    // Four samples x through the map: returns their outputs, moves z on by four.
    static Lanes ladderFourSteps(Lanes x, Lanes& z, const StateSpace& m)
    {
        const Lanes z0 = lane<0>(z), z1 = lane<1>(z), z2 = lane<2>(z), z3 = lane<3>(z);
        const Lanes x0 = lane<0>(x), x1 = lane<1>(x), x2 = lane<2>(x), x3 = lane<3>(x);
        const Lanes y = ((m.fourOutput[0] * z0 + m.fourOutput[1] * z1) + (m.fourOutput[2] * z2 + m.fourOutput[3] * z3)) +
                        ((m.fourDirect[0] * x0 + m.fourDirect[1] * x1) + (m.fourDirect[2] * x2 + m.fourDirect[3] * x3));
        z = (z + ((m.fourInput[0] * x0 + m.fourInput[1] * x1) + (m.fourInput[2] * x2 + m.fourInput[3] * x3))) +
            ((m.fourColumn[0] * z0 + m.fourColumn[1] * z1) + (m.fourColumn[2] * z2 + m.fourColumn[3] * z3));
        return y;
    }
    static bool sameMap(const CMoogLadderFilter& a, const CMoogLadderFilter& b);
    static bool isMonoPair(const CMoogLadderFilter& l, const CMoogLadderFilter& r, const float* left,
                           const float* right, int32_t frames);
    // One channel (the left) or both of processPair.
    template <int32_t kChannels>
    static void runChannels(CMoogLadderFilter& l, CMoogLadderFilter& r, float* left, float* right, int32_t frames,
                            float& gain, float gainStep);
    static Lanes loadLanes(const float (&z)[4]) { return Lanes{z[0], z[1], z[2], z[3]}; }
    static void storeLanes(Lanes lanes, float (&z)[4])
    {
        for (int32_t i = 0; i < 4; ++i)
            z[i] = lanes[i];
    }
    // The map from the zero-delay-feedback equations, solved in double precision; mix weighs
    // the input and the four stage outputs.
    void updateStateSpace(double G, const double (&weights)[4], double normaliser, const float (&mix)[5]);

    StateSpace space_;
    // What space_ was computed from.
    struct MapInputs {
        float cutoffHz;
        float rate;
        float k;
        int32_t mode;
    };
    std::optional<MapInputs> mapInputs_;
    // What the base derived the map inputs from at the last update. While these and the
    // derived values stand, an update would write the same values and keep the same map.
    struct SourceInputs {
        float cutoff;
        float resonance;
        float cutoffShift;
    };
    std::optional<SourceInputs> sourceInputs_;
    float k_ = 0.0f;
    float z_[4] = {};    // the stages' trapezoidal states
};
