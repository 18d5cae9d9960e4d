#include "source/engine/dsp/SteadySum.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "support/TestSupport.h"
#include "support/engine/ScaledBlock.h"

namespace steadysumtest {

using SumForm = float (*)(float*, float, float, float*, int32_t);

ScaledBlock sumWith(SumForm form, const std::vector<float>& input, const std::vector<float>& bus, float gain,
                    float sumGain)
{
    ScaledBlock block{input, bus, 0.0f};
    block.peak = form(block.samples.data(), gain, sumGain, block.bus.data(), int32_t(input.size()));
    return block;
}

// The products one by one, as a voice block scaled, metered and then summed would leave them.
ScaledBlock sumOneByOne(const std::vector<float>& input, const std::vector<float>& bus, float gain, float sumGain)
{
    ScaledBlock block{input, bus, 0.0f};
    std::vector<float> scaled = input;
    for (size_t i = 0; i < input.size(); ++i) {
        scaled[i] = input[i] * gain;
        block.samples[i] = scaled[i] * sumGain;
        block.bus[i] += block.samples[i];
    }
    block.peak = testsupport::peak(scaled);
    return block;
}

// The amplifier's steady block into the sum: the four-lane form, inline and out of line, the
// eight-lane and the chosen form write
// the one-by-one products into block and bus and answer their peak, to the bit, whatever the
// length (whole groups of 16 and 8, the four-lane rest and the single frames), NaNs anywhere,
// infinities, negative zeros and denormals.
TEST(SteadySum, EveryFormScalesSumsAndMeasuresAsOneByOne)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<std::vector<float>> cases = {
        {},
        {-0.5f},
        {nan, -0.25f, 0.125f, nan, -0.75f},
        {0.5f, -inf, 0.25f, nan, 0.5f, 0.0f, -0.0f, 0.75f, -0.0f},
        {1e-40f, -3e-41f, 2e-45f, 0.0f, 5e-39f, 1e-38f, -2e-39f, 3e-40f, 1e-45f},
    };
    for (int32_t length : {3, 7, 8, 12, 15, 16, 17, 24, 31, 63, 64, 65, 88})
        cases.push_back(testsupport::noise(size_t(length), uint32_t(length) + 11u, 0.9f));
    // The largest sample in the eight-lane loop's last group, and one in the four-lane rest.
    std::vector<float> lastGroup(24, 0.25f);
    lastGroup[21] = -0.99f;
    cases.push_back(lastGroup);
    std::vector<float> inRest(28, 0.25f);
    inRest[26] = 0.98f;
    cases.push_back(inRest);
    std::vector<float> nanInWideGroup = testsupport::noise(64, 5u, 0.5f);
    nanInWideGroup[13] = nan;
    nanInWideGroup[40] = -nan;
    cases.push_back(nanInWideGroup);

    for (const float gain : {0.0f, -0.0f, 0.37f, -1.5f, 3e38f}) {
        for (const float sumGain : {1.0f, 0.707f, -2.0f}) {
            for (size_t c = 0; c < cases.size(); ++c) {
                SCOPED_TRACE(testing::Message() << "case " << c << " gain " << gain << " sum gain " << sumGain);
                const std::vector<float>& input = cases[c];
                const std::vector<float> bus = testsupport::noise(input.size(), uint32_t(c) + 3u, 0.3f);
                const ScaledBlock expected = sumOneByOne(input, bus, gain, sumGain);
                expectSameScaledBits(expected, sumWith(scaleMeasuringPeakIntoSumFourLanes, input, bus, gain, sumGain));
                expectSameScaledBits(expected, sumWith(scaleMeasuringPeakIntoSum, input, bus, gain, sumGain));
                expectSameScaledBits(expected, sumWith(scaleMeasuringPeakIntoSumNarrow, input, bus, gain, sumGain));
                if (wideLanesAvailable())
                    expectSameScaledBits(expected, sumWith(scaleMeasuringPeakIntoSumWide, input, bus, gain, sumGain));
            }
        }
    }
}

}  // namespace steadysumtest
