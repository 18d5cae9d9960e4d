#include "source/engine/oscillator/SteadyGains.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "support/TestSupport.h"

namespace steadygainstest {

struct MonoBlock {
    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> outLeft;
    std::vector<float> outRight;
};

struct Gains {
    float linear;
    float panLeft;
    float panRight;
};

// The products one by one: the voice buffers keep the scaled samples, the outputs take them
// (their sign turned where inverted) plus the guard.
MonoBlock monoOneByOne(const std::vector<float>& input, Gains g, bool inverted)
{
    const size_t n = input.size();
    MonoBlock block{input, std::vector<float>(n), std::vector<float>(n), std::vector<float>(n)};
    for (size_t i = 0; i < n; ++i) {
        const float gained = input[i] * g.linear;
        block.left[i] = gained * g.panLeft;
        block.right[i] = gained * g.panRight;
        block.outLeft[i] = (inverted ? block.left[i] * -1.0f : block.left[i]) + steadygains::kDenormalGuard;
        block.outRight[i] = (inverted ? block.right[i] * -1.0f : block.right[i]) + steadygains::kDenormalGuard;
    }
    return block;
}

// Against the one-by-one loop a NaN is only a NaN: the compiler may turn its product with -1
// into a negation, which the vector forms' products leave alone. Between the vector forms
// (sameNaNs) every bit counts.
void expectSameBits(const std::vector<float>& expected, const std::vector<float>& actual, const char* what,
                    bool sameNaNs)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        if (!sameNaNs && std::isnan(expected[i]))
            ASSERT_TRUE(std::isnan(actual[i])) << what << " " << i;
        else
            ASSERT_EQ(std::bit_cast<uint32_t>(actual[i]), std::bit_cast<uint32_t>(expected[i])) << what << " " << i;
    }
}

void expectSameBits(const MonoBlock& expected, const MonoBlock& actual, bool sameNaNs)
{
    expectSameBits(expected.left, actual.left, "left", sameNaNs);
    expectSameBits(expected.right, actual.right, "right", sameNaNs);
    expectSameBits(expected.outLeft, actual.outLeft, "left output", sameNaNs);
    expectSameBits(expected.outRight, actual.outRight, "right output", sameNaNs);
}

using MonoForm = void (*)(float*, float*, float*, float*, float, float, float, int32_t);

MonoBlock monoWith(MonoForm form, const std::vector<float>& input, Gains g)
{
    const size_t n = input.size();
    MonoBlock block{input, std::vector<float>(n, 7.0f), std::vector<float>(n, 7.0f), std::vector<float>(n, 7.0f)};
    form(block.left.data(), block.right.data(), block.outLeft.data(), block.outRight.data(), g.linear, g.panLeft,
         g.panRight, int32_t(n));
    return block;
}

template <bool kInverted, bool kCentred>
void expectEveryMonoForm(const std::vector<float>& input, Gains g)
{
    const MonoBlock fourLanes = monoWith(steadygains::monoFourLanes<kInverted, kCentred>, input, g);
    expectSameBits(monoOneByOne(input, g, kInverted), fourLanes, false);
    expectSameBits(fourLanes, monoWith(steadygains::mono<kInverted, kCentred>, input, g), true);
    expectSameBits(fourLanes, monoWith(steadygains::monoNarrow<kInverted, kCentred>, input, g), true);
    if (wideLanesAvailable())
        expectSameBits(fourLanes, monoWith(steadygains::monoWide<kInverted, kCentred>, input, g), true);
}

using ChannelForm = void (*)(float*, float*, float, float, int32_t);

struct ChannelBlock {
    std::vector<float> buffer;
    std::vector<float> out;
};

ChannelBlock channelWith(ChannelForm form, const std::vector<float>& input, Gains g, bool ownOutput)
{
    ChannelBlock block{input, std::vector<float>(input.size(), 7.0f)};
    float* const target = ownOutput ? block.buffer.data() : block.out.data();
    form(block.buffer.data(), target, g.linear, g.panLeft, int32_t(input.size()));
    return block;
}

template <bool kInverted>
void expectEveryChannelForm(const std::vector<float>& input, Gains g, bool ownOutput)
{
    const MonoBlock oneByOne = monoOneByOne(input, g, kInverted);
    // Handed its own buffer as the output, the channel keeps the output, stored last.
    const ChannelBlock fourLanes = channelWith(steadygains::channelFourLanes<kInverted>, input, g, ownOutput);
    expectSameBits(ownOutput ? oneByOne.outLeft : oneByOne.left, fourLanes.buffer, "buffer", false);
    if (!ownOutput)
        expectSameBits(oneByOne.outLeft, fourLanes.out, "output", false);
    std::vector<ChannelForm> forms = {steadygains::channel<kInverted>, steadygains::channelNarrow<kInverted>};
    if (wideLanesAvailable())
        forms.push_back(steadygains::channelWide<kInverted>);
    for (const ChannelForm form : forms) {
        const ChannelBlock block = channelWith(form, input, g, ownOutput);
        expectSameBits(fourLanes.buffer, block.buffer, "buffer", true);
        expectSameBits(fourLanes.out, block.out, "output", true);
    }
}

std::vector<std::vector<float>> inputs()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<std::vector<float>> cases = {
        {},
        {-0.5f},
        {0.5f, -inf, 0.25f, nan, 0.5f, 0.0f, -0.0f, 0.75f, -0.0f},
        {1e-40f, -3e-41f, 2e-45f, 0.0f, 5e-39f, 1e-38f, -2e-39f, 3e-40f, 1e-45f, -1e-44f},
    };
    for (int32_t length : {3, 4, 7, 8, 12, 15, 16, 17, 31, 63, 64})
        cases.push_back(testsupport::noise(size_t(length), uint32_t(length) + 29u, 0.9f));
    return cases;
}


// A mono voice's steady gains, centred or panned, inverted or not: the four-lane form leaves
// voice buffers and outputs as the one-by-one loop does, and the out-of-line four-lane, the
// eight-lane and the chosen form as the four-lane one, to the bit, whatever the block's length.
TEST(SteadyGains, MonoFormsGiveTheOneByOneProducts)
{
    const std::vector<std::vector<float>> cases = inputs();
    const Gains centred{0.83f, 0.62f, 0.62f};
    const Gains panned{1.7f, 0.25f, 0.9f};
    const Gains tiny{1e-20f, 1e-19f, 1e-19f};  // products below the guard
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(testing::Message() << "case " << c);
        for (const Gains& g : {centred, tiny}) {
            expectEveryMonoForm<false, true>(cases[c], g);
            expectEveryMonoForm<true, true>(cases[c], g);
        }
        for (const Gains& g : {centred, panned, tiny}) {
            expectEveryMonoForm<false, false>(cases[c], g);
            expectEveryMonoForm<true, false>(cases[c], g);
        }
    }
}

// A channel with its own samples, into an output or into its own buffer: the four-lane form as
// the one-by-one loop, the others as the four-lane one.
TEST(SteadyGains, ChannelFormsGiveTheOneByOneProducts)
{
    const std::vector<std::vector<float>> cases = inputs();
    for (size_t c = 0; c < cases.size(); ++c) {
        for (const bool ownOutput : {false, true}) {
            SCOPED_TRACE(testing::Message() << "case " << c << (ownOutput ? ", own output" : ""));
            for (const Gains& g : {Gains{0.83f, 0.62f, 0.0f}, Gains{-2.5f, 1.0f, 0.0f}, Gains{1e-20f, 1e-19f, 0.0f}}) {
                expectEveryChannelForm<false>(cases[c], g, ownOutput);
                expectEveryChannelForm<true>(cases[c], g, ownOutput);
            }
        }
    }
}

}  // namespace steadygainstest
