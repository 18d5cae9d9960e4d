/*
 * Builds the reference signals and measurements that stereo tests compare against: an input passed
 * through a fresh splitter, the gap between two signals, and the side content of a render. A test
 * can take the same input through an effect and through the splitter, then judge the two by their
 * worst sample.
 */
#pragma once

// Shared pieces of the stereo shifter and expander tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "InsertFXTestSupport.h"
#include "source/fx/CSplitter.h"

namespace stereotooltest {

// What the effects crossfade with: the input rebuilt through a fresh splitter's all-pass.
inline fxtest::StereoRender allPassed(const std::vector<float>& left, const std::vector<float>& right,
                                      float splitHz = CSplitter::kDefaultFrequency)
{
    CSplitter splitter;
    splitter.setTargetSplitFrequency(splitHz);
    splitter.reset();
    const size_t n = left.size();
    fxtest::StereoRender out{std::vector<float>(n), std::vector<float>(n)};
    std::vector<float> low(n), high(n), sideLeft(n), sideRight(n);
    const float* input[2] = {left.data(), right.data()};
    float* side[2] = {sideLeft.data(), sideRight.data()};
    float* rebuilt[2] = {out.left.data(), out.right.data()};
    // The whole signal goes through in one call of left.size() frames, so the right input must be
    // at least that long. The bands and the side signal are computed too, but only the rebuilt
    // pair is kept.
    splitter.process(input, low.data(), high.data(), side, rebuilt, int32_t(n));
    return out;
}

inline float largestDifference(const std::vector<float>& a, const std::vector<float>& b, size_t from = 0)
{
    float worst = 0.0f;
    for (size_t i = from; i < std::min(a.size(), b.size()); ++i)
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

inline std::vector<float> difference(const fxtest::StereoRender& r)
{
    std::vector<float> d(r.left.size());
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = r.left[i] - r.right[i];
    return d;
}

}  // namespace stereotooltest
