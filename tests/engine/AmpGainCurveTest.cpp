#include "source/engine/amp/AmpGainCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "support/TestSupport.h"
#include "support/engine/ScaledBlock.h"

namespace ampgaincurvetest {

ampcurve::GainCurve curveOf(bool levelRamps, bool panRamps, int32_t n)
{
    ampcurve::GainCurve c{};
    c.levelRamps = levelRamps;
    c.level = 0.31f;
    c.levelRange = levelRamps ? 0.47f : 0.0f;
    c.panRamps = panRamps;
    c.pan = 0.9f;
    c.panRange = panRamps ? -0.35f : 0.0f;
    c.frames = static_cast<float>(n);
    c.panStep = 1.0f / static_cast<float>(n);
    return c;
}

// Each sample times the curve's gain at its frame, then into the bus, one by one.
ScaledBlock curveOneByOne(const std::vector<float>& input, const std::vector<float>& bus,
                          const ampcurve::GainCurve& c, bool intoSum, float sumGain)
{
    ScaledBlock block{input, bus, 0.0f};
    std::vector<float> scaled = input;
    for (size_t i = 0; i < input.size(); ++i) {
        scaled[i] = input[i] * c.gainAt(static_cast<float>(i));
        block.samples[i] = intoSum ? scaled[i] * sumGain : scaled[i];
        if (intoSum)
            block.bus[i] += block.samples[i];
    }
    block.peak = testsupport::peak(scaled);
    return block;
}

template <bool kIntoSum>
ScaledBlock curveWith(float (*form)(float*, const ampcurve::GainCurve&, int32_t, float, float*),
                      const std::vector<float>& input, const std::vector<float>& bus, const ampcurve::GainCurve& c,
                      float sumGain)
{
    ScaledBlock block{input, bus, 0.0f};
    block.peak = form(block.samples.data(), c, int32_t(input.size()), sumGain, kIntoSum ? block.bus.data() : nullptr);
    return block;
}

template <bool kIntoSum>
void expectEveryForm(const std::vector<float>& input, const ampcurve::GainCurve& c)
{
    const float sumGain = 0.707f;
    const std::vector<float> bus = testsupport::noise(input.size(), uint32_t(input.size()) + 5u, 0.3f);
    const ScaledBlock expected = curveOneByOne(input, bus, c, kIntoSum, sumGain);
    expectSameScaledBits(expected, curveWith<kIntoSum>(ampcurve::scaleFourLanes<kIntoSum>, input, bus, c, sumGain));
    expectSameScaledBits(expected, curveWith<kIntoSum>(ampcurve::scale<kIntoSum>, input, bus, c, sumGain));
    if (wideLanesAvailable())
        expectSameScaledBits(expected, curveWith<kIntoSum>(ampcurve::scaleWide<kIntoSum>, input, bus, c, sumGain));
}

// The amplifier's moving gains: every form (four lanes, eight lanes, the chosen one) scales,
// meters and sums by the curve's gain at each frame as a one-by-one loop does, to the bit, for
// a ramping level, a ramping pan, both and neither, over block lengths that end in whole
// eights, in a four-lane rest and in single frames.
TEST(AmpGainCurve, EveryFormGivesTheCurvesGainAtEachFrame)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<std::vector<float>> cases = {
        {},
        {-0.5f},
        {0.5f, -inf, 0.25f, nan, 0.5f, 0.0f, -0.0f, 0.75f, -0.0f, 0.125f},
    };
    for (int32_t length : {3, 8, 12, 15, 16, 17, 31, 63, 64, 88})
        cases.push_back(testsupport::noise(size_t(length), uint32_t(length) + 17u, 0.9f));
    for (size_t k = 0; k < cases.size(); ++k) {
        const int32_t n = int32_t(cases[k].size());
        for (const bool levelRamps : {false, true}) {
            for (const bool panRamps : {false, true}) {
                SCOPED_TRACE(testing::Message() << "case " << k << (levelRamps ? " level ramps" : "")
                                                << (panRamps ? " pan ramps" : ""));
                const ampcurve::GainCurve c = curveOf(levelRamps, panRamps, std::max(n, 1));
                expectEveryForm<false>(cases[k], c);
                expectEveryForm<true>(cases[k], c);
            }
        }
    }
}

}  // namespace ampgaincurvetest
