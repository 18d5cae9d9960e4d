#pragma once

// Signals, measures and a factory fixture for the tests of the vintage effects.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "InsertFXTestSupport.h"
#include "framework/ParameterDisplayText.h"
#include "source/fx/CFXManager.h"

namespace vintagetest {

inline std::vector<float> noise(size_t frames, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> spread(-0.5f, 0.5f);
    std::vector<float> out(frames);
    for (float& x : out)
        x = spread(random);
    return out;
}

inline std::vector<float> impulses(size_t frames, const std::vector<size_t>& at)
{
    std::vector<float> out(frames, 0.0f);
    for (size_t i : at)
        out[i] = 1.0f;
    return out;
}

// The centre of mass of a response window, in samples after its start.
inline double centroid(const std::vector<float>& x, size_t begin, size_t length)
{
    double weighted = 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < length; ++i) {
        weighted += double(i) * double(x[begin + i]);
        sum += double(x[begin + i]);
    }
    return weighted / sum;
}

inline double windowSum(const std::vector<float>& x, size_t begin, size_t length)
{
    double sum = 0.0;
    for (size_t i = 0; i < length; ++i)
        sum += double(x[begin + i]);
    return sum;
}

inline double rms(const std::vector<float>& x, size_t begin = 0)
{
    double sum = 0.0;
    for (size_t i = begin; i < x.size(); ++i)
        sum += double(x[i]) * double(x[i]);
    return std::sqrt(sum / double(x.size() - begin));
}

inline float maxAbs(const std::vector<float>& x)
{
    float peak = 0.0f;
    for (float v : x)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

inline float maxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    float worst = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

inline bool allFinite(const std::vector<float>& x)
{
    return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}

inline void set(CInsertFX* effect, int32_t id, float value) { effect->getProperty(id)->setValue(value); }

inline std::string shown(CInsertFX* effect, int32_t id)
{
    char text[Ostra::kParameterTextCapacity] = {};
    Ostra::ParameterProperty* property = effect->getProperty(id);
    property->formatValue(property->getValue(), text, 0);
    return text;
}

// Effects made by the factory, with an empty content location of their own.
class VintageEffectsTest : public fxtest::ContentLocationTest {
protected:
    VintageEffectsTest() : manager(nullptr) {}

    CInsertFX* create(uint32_t id) { return manager.createEffect(id); }

    CFXManager manager;
};

}  // namespace vintagetest
