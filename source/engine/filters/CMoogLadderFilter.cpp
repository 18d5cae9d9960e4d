#include "source/engine/filters/CMoogLadderFilter.h"

#include <cmath>

#include "source/engine/filters/SteadyState.h"


namespace {

// Weights of input u and stage outputs y1..y4.
constexpr float kMixRows[CMoogLadderFilter::kNumMixRows][5] = {
    {1, 0, 0, 0, 0},     {0, 1, 0, 0, 0},    {0, 0, 1, 0, 0},    {0, 0, 0, 1, 0},    {0, 0, 0, 0, 1},
    {1, -1, 0, 0, 0},    {1, -2, 1, 0, 0},   {1, -3, 3, -1, 0},  {1, -4, 6, -4, 1},  {0, 2, -2, 0, 0},
    {0, 0, 2, -2, 0},    {0, 0, 0, 2, -2},   {0, 2, -4, 2, 0},   {0, 2, -6, 6, -2},  {0, 0, 4, -8, 4},
    {1, -2, 2, 0, 0},    {0, 1, -2, 2, 0},   {0, 0, 1, -2, 2},   {1, -3, 4, -2, 0},  {1, -4, 7, -6, 2},
    {1, -4, 8, -8, 4},   {1, -2, 0, 0, 0},   {1, -4, 4, 0, 0},   {1, -6, 12, -8, 0}, {1, -8, 24, -32, 16},
};

// The rising curve of modes 0 and 5: 0 at 0, 0.2 at 0.2, 1 at 1.
float lowModeResonanceCurve(float r)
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

void CMoogLadderFilter::updateCoefficients()
{
    CBasicFilter::updateCoefficients();
    const double g = prewarpedGain(effectiveCutoff, sampleRate);
    const double G = g / (1.0 + g);
    const double b = 1.0 / (1.0 + g);
    const double weights[4] = {G * G * G * b, G * G * b, G * b, b};
    for (int32_t i = 0; i < 4; ++i) {
        G_[i] = static_cast<float>(G);
        feedbackWeight_[i] = static_cast<float>(weights[i]);
    }
    const double G4 = G * G * G * G;
    G4_ = static_cast<float>(G4);
    normaliser_ = static_cast<float>(1.0 / (double(k_) * G4 + 1.0));
    const float* row = kMixRows[mixRowOfMode(mode)];
    for (int32_t i = 0; i < 5; ++i)
        mix_[i] = row[i];
}

void CMoogLadderFilter::reset()
{
    for (float& z : z_)
        z = 0.0f;
}

// Packing the two chains into vectors costs more in shuffles than it saves: kept scalar.
__attribute__((optimize("no-tree-slp-vectorize"))) void CMoogLadderFilter::processPair(
    CMoogLadderFilter& l, CMoogLadderFilter& r, float* left, float* right, int32_t frames, float& gain, float gainStep)
{
    // Local copies: the output stores could alias the members, which would keep every state
    // in memory between samples.
    float zl[4], wl[4], gl[4], ml[5], zr[4], wr[4], gr[4], mr[5];
    for (int32_t i = 0; i < 4; ++i) {
        zl[i] = l.z_[i];
        wl[i] = l.feedbackWeight_[i];
        gl[i] = l.G_[i];
        zr[i] = r.z_[i];
        wr[i] = r.feedbackWeight_[i];
        gr[i] = r.G_[i];
    }
    for (int32_t i = 0; i < 5; ++i) {
        ml[i] = l.mix_[i];
        mr[i] = r.mix_[i];
    }
    const float kl = l.k_, nl = l.normaliser_, kr = r.k_, nr = r.normaliser_;
    const int32_t modeL = l.mode, modeR = r.mode;
    float g = gain;
    auto stepFrame = [&](int32_t i) {
        left[i] = ladderStep(left[i], zl, wl, gl, kl, nl, modeL, ml) * g;
        right[i] = ladderStep(right[i], zr, wr, gr, kr, nr, modeR, mr) * g;
        g += gainStep;
    };
    int32_t first = 0;
    // An idle engine's steady offset: two steps, then the rest of the block repeats them.
    if (isSteadyInput(left, right, frames)) {
        float zlBefore[4], zrBefore[4];
        for (int32_t i = 0; i < 4; ++i) {
            zlBefore[i] = zl[i];
            zrBefore[i] = zr[i];
        }
        const float gBefore = g;
        stepFrame(0);
        stepFrame(1);
        first = 2;
        if (sameBits(g, gBefore) && sameBits(zl, zlBefore) && sameBits(zr, zrBefore)) {
            repeatFirstPair(left, frames);
            repeatFirstPair(right, frames);
            first = frames;
        }
    }
    for (int32_t i = first; i < frames; ++i)
        stepFrame(i);
    gain = g;
    for (int32_t i = 0; i < 4; ++i) {
        l.z_[i] = zl[i];
        r.z_[i] = zr[i];
    }
}

float CMoogLadderFilter::getAdditiveGain(float r)
{
    if (mode == 0)
        return 1.0f + 2.818383f * r;
    if (mode >= 1 && mode <= 3)
        return static_cast<float>(1.0 + 3.5481340885162354 * std::pow(double(r), 2.0 / 3.0));
    return 1.0f;
}

float CMoogLadderFilter::getBalancedGain(float r)
{
    if (mode >= 5 && mode <= 7)
        return 1.0f - 0.4988128f * r;
    if (mode == 8 || mode == 9)
        return static_cast<float>(1.0 - 0.9 * double(r) * double(r));
    if (mode >= 20 && mode <= 24)
        return static_cast<float>(1.0 - 0.645186662674 * double(r) * double(r));
    return 1.0f;
}

float CMoogLadderFilter::getResonanceCurve(float /*cutoffHz*/, float r)
{
    if (mode == 0 || mode == 5)
        return lowModeResonanceCurve(r);
    return static_cast<float>(std::pow(double(r), 2.0 / 3.0));
}
