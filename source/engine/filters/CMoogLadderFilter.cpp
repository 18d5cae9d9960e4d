#include "source/engine/filters/CMoogLadderFilter.h"

#include <cmath>

#include "source/engine/filters/TrapezoidalStage.h"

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
        stages_[i].G = static_cast<float>(G);
        stages_[i].feedbackWeight = static_cast<float>(weights[i]);
    }
    const double G4 = G * G * G * G;
    G4_ = static_cast<float>(G4);
    normaliser_ = static_cast<float>(1.0 / (double(k_) * G4 + 1.0));
    const float* row = kMixRows[mixRowOfMode(mode)];
    for (int32_t i = 0; i < 5; ++i)
        mix_[i] = row[i];
}

float CMoogLadderFilter::process(float x)
{
    float estimate = 0.0f;
    for (const Stage& stage : stages_)
        estimate += stage.feedbackWeight * stage.z;
    const float u = (x - k_ * estimate) * normaliser_;
    const float y1 = trapezoidalStep(u, stages_[0].z, stages_[0].G);
    const float y2 = trapezoidalStep(y1, stages_[1].z, stages_[1].G);
    const float y3 = trapezoidalStep(y2, stages_[2].z, stages_[2].G);
    const float y4 = trapezoidalStep(y3, stages_[3].z, stages_[3].G);
    switch (mode) {
    case 0:
        return y1;
    case 1:
        return y2;
    case 2:
        return y3;
    case 3:
        return y4;
    case 4:
        return u - y1;
    case 5:
        return u - 2.0f * y1 + y2;
    case 6:
        return u - 3.0f * y1 + 3.0f * y2 - y3;
    case 7:
        return u + 6.0f * y2 + y4 - 4.0f * (y1 + y3);
    case kModePeak:
        return u;
    default:
        return mix_[0] * u + mix_[1] * y1 + mix_[2] * y2 + mix_[3] * y3 + mix_[4] * y4;
    }
}

void CMoogLadderFilter::reset()
{
    for (Stage& stage : stages_)
        stage.z = 0.0f;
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
