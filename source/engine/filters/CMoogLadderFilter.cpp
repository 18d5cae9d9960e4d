#include "source/engine/filters/CMoogLadderFilter.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "source/engine/filters/SteadyState.h"
#include "source/engine/filters/TrapezoidalStage.h"


namespace {

template <typename Lanes>
bool sameLanes(Lanes a, Lanes b)
{
    bool same = true;
    for (int32_t i = 0; i < 4; ++i)
        same &= sameBits(a[i], b[i]);
    return same;
}

// Weights of input u and stage outputs y1..y4.
constexpr float kMixRows[CMoogLadderFilter::kNumMixRows][5] = {
    {1, 0, 0, 0, 0},     {0, 1, 0, 0, 0},    {0, 0, 1, 0, 0},    {0, 0, 0, 1, 0},    {0, 0, 0, 0, 1},
    {1, -1, 0, 0, 0},    {1, -2, 1, 0, 0},   {1, -3, 3, -1, 0},  {1, -4, 6, -4, 1},  {0, 2, -2, 0, 0},
    {0, 0, 2, -2, 0},    {0, 0, 0, 2, -2},   {0, 2, -4, 2, 0},   {0, 2, -6, 6, -2},  {0, 0, 4, -8, 4},
    {1, -2, 2, 0, 0},    {0, 1, -2, 2, 0},   {0, 0, 1, -2, 2},   {1, -3, 4, -2, 0},  {1, -4, 7, -6, 2},
    {1, -4, 8, -8, 4},   {1, -2, 0, 0, 0},   {1, -4, 4, 0, 0},   {1, -6, 12, -8, 0}, {1, -8, 24, -32, 16},
};

}  // namespace

int32_t CMoogLadderFilter::mixRowOfMode(int32_t mode)
{
    if (mode >= 0 && mode <= 8)
        return mode + 1;
    if (mode == 9)
        return 14;
    if (mode >= 10 && mode <= 13)
        return mode;
    if (mode >= 14 && mode <= 17)
        return mode + 2;
    if (mode == 18)
        return 15;
    if (mode >= 19 && mode <= 23)
        return mode + 1;
    return 0;
}

void CMoogLadderFilter::setResonance(float r) { k_ = (r - 1.0f) * 4.0f / 9.0f; }

void CMoogLadderFilter::updateCoefficientsBeside(const CMoogLadderFilter* sibling)
{
    // The filter bank asks every block; a steady cutoff, resonance and key track skip the
    // base's conversions (a power of two per shift) as well as the map.
    if (sourceInputs_ && mapInputs_ && sameBits(sourceInputs_->cutoff, cutoff) &&
        sameBits(sourceInputs_->resonance, resonance) && sameBits(sourceInputs_->cutoffShift, cutoffShift) &&
        sameBits(mapInputs_->rate, sampleRate) && mapInputs_->mode == mode &&
        sameBits(mapInputs_->cutoffHz, effectiveCutoff) && sameBits(mapInputs_->k, k_))
        return;
    CBasicFilter::updateCoefficients();
    sourceInputs_ = SourceInputs{cutoff, resonance, cutoffShift};
    // Owners ask again each block while a parameter moves below what the model resolves (an
    // idle master filter's resonance wanders around 1e-18): the same inputs, the same map.
    const MapInputs inputs{effectiveCutoff, sampleRate, k_, mode};
    if (mapInputs_ && sameBits(mapInputs_->cutoffHz, inputs.cutoffHz) && sameBits(mapInputs_->rate, inputs.rate) &&
        sameBits(mapInputs_->k, inputs.k) && mapInputs_->mode == inputs.mode)
        return;
    mapInputs_ = inputs;
    if (sibling && sameMap(*this, *sibling)) {
        space_ = sibling->space_;
        return;
    }
    const double g = prewarpedGain(effectiveCutoff, sampleRate);
    const double G = g / (1.0 + g);
    const double b = 1.0 / (1.0 + g);
    const double weights[4] = {G * G * G * b, G * G * b, G * b, b};
    const double normaliser = 1.0 / (double(k_) * G * G * G * G + 1.0);
    updateStateSpace(G, weights, normaliser, kMixRows[mixRowOfMode(mode)]);
}

void CMoogLadderFilter::setMode(int32_t newMode)
{
    CBasicFilter::setMode(newMode);
    updateCoefficients();
}

void CMoogLadderFilter::updateStateSpace(double G, const double (&weights)[4], double normaliser,
                                         const float (&mix)[5])
{
    const double k = k_;
    // One sample of the ladder: the feedback estimate from the states, the compensated input u,
    // four trapezoidal stages; returns the mode's mix of u and the stage outputs.
    auto sample = [&](double x, double (&z)[4]) {
        double estimate = 0.0;
        for (int32_t i = 0; i < 4; ++i)
            estimate += weights[i] * z[i];
        const double u = (x - k * estimate) * normaliser;
        double stage[5] = {u};
        for (int32_t i = 0; i < 4; ++i) {
            const double w = (stage[i] - z[i]) * G;
            stage[i + 1] = z[i] + w;
            z[i] = stage[i + 1] + w;
        }
        double y = 0.0;
        for (int32_t i = 0; i < 5; ++i)
            y += double(mix[i]) * stage[i];
        return y;
    };
    for (int32_t j = 0; j < 4; ++j) {
        double z[4] = {};
        z[j] = 1.0;
        space_.output[j] = static_cast<float>(sample(0.0, z));
        for (int32_t i = 0; i < 4; ++i)
            space_.column[j][i] = static_cast<float>(i == j ? z[i] - 1.0 : z[i]);
        space_.secondOutput[j] = static_cast<float>(sample(0.0, z));
        for (int32_t i = 0; i < 4; ++i)
            space_.twiceColumn[j][i] = static_cast<float>(i == j ? z[i] - 1.0 : z[i]);
    }
    double z[4] = {};
    space_.direct = static_cast<float>(sample(1.0, z));
    for (int32_t i = 0; i < 4; ++i)
        space_.input[i] = static_cast<float>(z[i]);
    space_.secondFromFirst = static_cast<float>(sample(0.0, z));
    for (int32_t i = 0; i < 4; ++i)
        space_.twiceFirstInput[i] = static_cast<float>(z[i]);
    // Four samples from each unit state, and from each unit input sample of four.
    for (int32_t j = 0; j < 4; ++j) {
        double unit[4] = {};
        unit[j] = 1.0;
        for (int32_t k = 0; k < 4; ++k)
            space_.fourOutput[j][k] = static_cast<float>(sample(0.0, unit));
        for (int32_t i = 0; i < 4; ++i)
            space_.fourColumn[j][i] = static_cast<float>(i == j ? unit[i] - 1.0 : unit[i]);
    }
    for (int32_t m = 0; m < 4; ++m) {
        double state[4] = {};
        for (int32_t k = 0; k < 4; ++k)
            space_.fourDirect[m][k] = static_cast<float>(sample(k == m ? 1.0 : 0.0, state));
        for (int32_t i = 0; i < 4; ++i)
            space_.fourInput[m][i] = static_cast<float>(state[i]);
    }
}

void CMoogLadderFilter::reset()
{
    for (float& z : z_)
        z = 0.0f;
}

bool CMoogLadderFilter::sameMap(const CMoogLadderFilter& a, const CMoogLadderFilter& b)
{
    // The map is a function of its inputs, and nothing else writes it.
    if (!a.mapInputs_ || !b.mapInputs_)
        return !a.mapInputs_ && !b.mapInputs_;
    const MapInputs& x = *a.mapInputs_;
    const MapInputs& y = *b.mapInputs_;
    return sameBits(x.cutoffHz, y.cutoffHz) && sameBits(x.rate, y.rate) && sameBits(x.k, y.k) && x.mode == y.mode;
}

bool CMoogLadderFilter::isMonoPair(const CMoogLadderFilter& l, const CMoogLadderFilter& r, const float* left,
                                   const float* right, int32_t frames)
{
    return left != right && sameLanes(loadLanes(l.z_), loadLanes(r.z_)) && sameMap(l, r) &&
           std::memcmp(left, right, sizeof(float) * size_t(frames)) == 0;
}

void CMoogLadderFilter::processPair(CMoogLadderFilter& l, CMoogLadderFilter& r, float* left, float* right,
                                    int32_t frames, float& gain, float gainStep)
{
    // A centred mono voice feeds both channels the same samples through the same states and
    // map: one channel's work, copied, is the other's to the bit.
    if (isMonoPair(l, r, left, right, frames)) {
        runChannels<1>(l, r, left, right, frames, gain, gainStep);
        for (int32_t i = 0; i < 4; ++i)
            r.z_[i] = l.z_[i];
        return;
    }
    runChannels<2>(l, r, left, right, frames, gain, gainStep);
}

void CMoogLadderFilter::processPairFrameByFrame(CMoogLadderFilter& l, CMoogLadderFilter& r, float* left,
                                                float* right, int32_t frames, float& gain, float gainStep)
{
    // A one-frame processPair steps each channel once (a mono pair's copy is the right's own
    // step to the bit), so both channels stepped in turn are that call frame after frame.
    Lanes zl = loadLanes(l.z_);
    Lanes zr = loadLanes(r.z_);
    float g = gain;
    for (int32_t i = 0; i < frames; ++i) {
        left[i] = ladderStep(left[i], zl, l.space_) * g;
        right[i] = ladderStep(right[i], zr, r.space_) * g;
        g += gainStep;
    }
    gain = g;
    storeLanes(zl, l.z_);
    storeLanes(zr, r.z_);
}

template <int32_t kChannels>
void CMoogLadderFilter::runChannels(CMoogLadderFilter& l, CMoogLadderFilter& r, float* left, float* right,
                                    int32_t frames, float& gain, float gainStep)
{
    constexpr bool kBoth = kChannels == 2;
    // One channel's outputs are stored to the right as well, where they are made.
    constexpr bool kMirror = kChannels == 1;
    // Local copies of the states: the output stores could alias the members, which would keep
    // every state in memory between samples. The maps are read where they are (most of their
    // vectors are memory operands either way).
    Lanes zl = loadLanes(l.z_);
    Lanes zr = loadLanes(r.z_);
    const StateSpace& ml = l.space_;
    const StateSpace& mr = r.space_;
    float g = gain;
    // A shared buffer is filtered left first, then right, as the sample form does.
    // A step too small to move the gain (the bank adds 1e-19 to every step) leaves it where it
    // is for the whole block.
    const bool steadyGain = sameBits(g + gainStep, g);
    // steady: the gain holds for the block; unity: it holds at 1, where a product would give
    // the outputs back to the bit (the engine runs without flush-to-zero), so there is none.
    auto stepFourFrames = [&](int32_t i, auto steady, auto unity) {
        constexpr bool kUnity = decltype(unity)::value;
        Lanes gains = splat(g);
        if constexpr (!decltype(steady)::value) {
            // The gains one after the other, as the per-frame additions leave them.
            const float g0 = g;
            const float g1 = g0 + gainStep;
            const float g2 = g1 + gainStep;
            const float g3 = g2 + gainStep;
            g = g3 + gainStep;
            gains = Lanes{g0, g1, g2, g3};
        }
        Lanes x;
        std::memcpy(&x, left + i, sizeof(x));
        Lanes y = ladderFourSteps(x, zl, ml);
        if constexpr (!kUnity)
            y *= gains;
        std::memcpy(left + i, &y, sizeof(y));
        if constexpr (kMirror)
            std::memcpy(right + i, &y, sizeof(y));
        if constexpr (kBoth) {
            std::memcpy(&x, right + i, sizeof(x));
            Lanes yr = ladderFourSteps(x, zr, mr);
            if constexpr (!kUnity)
                yr *= gains;
            std::memcpy(right + i, &yr, sizeof(yr));
        }
    };
    int32_t first = 0;
    // An idle engine's steady offset: when a four-sample map brings the states back to the bit,
    // the rest of the block repeats its four frames.
    // One channel runs only where the other holds the same samples: its own look suffices.
    const bool steadyInput = kMirror ? frames >= 8 && isSteadyChannel(left, frames)
                                     : frames >= 8 && isSteadyInput(left, right, frames);
    if (steadyInput) {
        const Lanes zlBefore = zl;
        const Lanes zrBefore = zr;
        const float gBefore = g;
        stepFourFrames(0, std::false_type{}, std::false_type{});
        first = 4;
        if (sameBits(g, gBefore) && sameLanes(zl, zlBefore) && sameLanes(zr, zrBefore)) {
            repeatFirstFour(left, frames);
            if constexpr (kBoth || kMirror)
                repeatFirstFour(right, frames);
            first = frames - frames % 4;
        }
    }
    // first is a whole number of fours, so the fours end at the same frame.
    const int32_t fours = frames - frames % 4;
    int32_t i = first;
    if (steadyGain && sameBits(g, 1.0f))
        for (; i < fours; i += 4)
            stepFourFrames(i, std::true_type{}, std::true_type{});
    else if (steadyGain)
        for (; i < fours; i += 4)
            stepFourFrames(i, std::true_type{}, std::false_type{});
    else
        for (; i < fours; i += 4)
            stepFourFrames(i, std::false_type{}, std::false_type{});
    if (i + 1 < frames) {
        const float g0 = g;
        const float g1 = g0 + gainStep;
        g = g1 + gainStep;
        float y0, y1;
        ladderTwoSteps(left[i], left[i + 1], zl, ml, y0, y1);
        left[i] = y0 * g0;
        left[i + 1] = y1 * g1;
        if constexpr (kMirror) {
            right[i] = left[i];
            right[i + 1] = left[i + 1];
        }
        if constexpr (kBoth) {
            ladderTwoSteps(right[i], right[i + 1], zr, mr, y0, y1);
            right[i] = y0 * g0;
            right[i + 1] = y1 * g1;
        }
        i += 2;
    }
    if (i < frames) {
        left[i] = ladderStep(left[i], zl, ml) * g;
        if constexpr (kMirror)
            right[i] = left[i];
        if constexpr (kBoth)
            right[i] = ladderStep(right[i], zr, mr) * g;
        g += gainStep;
    }
    gain = g;
    storeLanes(zl, l.z_);
    if constexpr (kBoth)
        storeLanes(zr, r.z_);
}
