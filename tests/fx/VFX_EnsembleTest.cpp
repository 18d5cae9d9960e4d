#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "VintageTestSupport.h"
#include "source/fx/vintage/VintageEffects.h"

namespace {

using fxtest::EffectRef;
using fxtest::render;
using fxtest::StereoRender;
using vintagetest::centroid;
using vintagetest::impulses;
using vintagetest::maxDifference;
using vintagetest::noise;
using vintagetest::set;
using vintagetest::windowSum;

// Row indices of the two ensembles.
struct EnsembleRows {
    uint32_t id;
    int32_t voices;
    int32_t slowRate;
    int32_t fastRate;
    int32_t amount1;  // the slow amount; the fast amounts follow it
    int32_t spread;
    int32_t dryWet;
};
constexpr EnsembleRows kArp{29, 3, 3, 4, 5, 8, 9};
constexpr EnsembleRows k330{30, 2, 2, 3, 4, 6, 7};

constexpr float kParkedMs = 0.004f;  // the shortest delay: the voice answers within 2 samples

class VintageEnsembleTest : public vintagetest::VintageEffectsTest {
protected:
    // The measured delay swing of one voice's left channel: an impulse every `spacing` samples
    // over one cycle of a 1 Hz fast LFO (the slow one held), the others parked at the shortest
    // delay so that their answers stay out of the window.
    double leftSwing(CInsertFX* effect, const EnsembleRows& rows, int32_t voice, float delayMs)
    {
        for (int32_t k = 0; k < rows.voices; ++k)
            set(effect, k, k == voice ? delayMs : kParkedMs);
        set(effect, rows.slowRate, 0.0f);
        set(effect, rows.fastRate, 1.0f);
        effect->reset();
        constexpr size_t kSpacing = 750;
        constexpr size_t kSkip = 4;  // past the parked voices
        std::vector<size_t> at;
        for (size_t i = 0; i <= 44100 + kSpacing; i += kSpacing)
            at.push_back(i);
        const StereoRender out = render(effect, impulses(at.back() + kSpacing, at));
        double lowest = 1e9;
        double highest = -1e9;
        for (size_t i : at) {
            const double delay = double(kSkip) + centroid(out.left, i + kSkip, kSpacing - kSkip);
            lowest = std::min(lowest, delay);
            highest = std::max(highest, delay);
        }
        return highest - lowest;
    }
};

TEST_F(VintageEnsembleTest, AmountsZeroReturnAnImpulseAtOnePlusHalfEachDelay)
{
    struct Case {
        EnsembleRows rows;
        std::vector<float> delaysMs;
        double share;  // the output scale: one voice of the sum
    };
    const Case cases[] = {{kArp, {2.0f, 10.0f, 30.0f}, 1.0 / 3.0}, {k330, {5.0f, 20.0f}, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.id);
        EffectRef<CInsertFX> effect(create(c.rows.id));
        for (int32_t k = 0; k < c.rows.voices; ++k) {
            set(effect.get(), k, c.delaysMs[size_t(k)]);
            set(effect.get(), c.rows.amount1 + k, 0.0f);
        }
        set(effect.get(), c.rows.dryWet, 1.0f);
        effect->reset();
        const StereoRender out = render(effect.get(), impulses(2048, {0}));
        double total = 0.0;
        for (size_t k = 0; k < c.delaysMs.size(); ++k) {
            const double expected = 1.0 + double(c.delaysMs[k]) * 44.1 * 0.5;
            const size_t begin = size_t(expected) - 4;
            for (const std::vector<float>* channel : {&out.left, &out.right}) {
                EXPECT_NEAR(double(begin) + centroid(*channel, begin, 10), expected, 1e-3) << "voice " << k;
                EXPECT_NEAR(windowSum(*channel, begin, 10), c.share, 1e-5) << "voice " << k;
            }
            total += windowSum(out.left, begin, 10);
        }
        EXPECT_NEAR(windowSum(out.left, 0, 2048), total, 1e-6) << "nothing outside the voices' windows";
    }
}

// The swing of voice 1 is 2 h x its fast weight, and the weights are divided by their sum only
// when that exceeds 1.
TEST_F(VintageEnsembleTest, WeightsAreNormalisedOnlyAboveASumOfOne)
{
    struct Case {
        float slow;
        float fast;
        double weight;
    };
    const Case cases[] = {{0.3f, 0.5f, 0.5}, {0.5f, 0.5f, 0.5}, {0.6f, 0.6f, 0.5}, {0.9f, 0.3f, 0.25}, {0.0f, 0.2f, 0.2}};
    const double h = 20.0 * 44.1 * 0.5;
    for (const EnsembleRows& rows : {kArp, k330}) {
        EffectRef<CInsertFX> effect(create(rows.id));
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << rows.id << " amounts " << c.slow << " + " << c.fast);
            set(effect.get(), rows.amount1, c.slow);
            set(effect.get(), rows.amount1 + 1, c.fast);
            const double expected = 2.0 * h * c.weight;
            // Sampling the cycle every 750 samples misses its peaks by well under 1 %.
            EXPECT_NEAR(leftSwing(effect.get(), rows, 0, 20.0f), expected, 0.01 * expected);
        }
    }
}

TEST_F(VintageEnsembleTest, ArpThirdVoiceFollowsAmountThree)
{
    struct Case {
        float amounts[3];
        double weights[3];
    };
    // With the slow amount 0 the held slow LFO adds nothing; in the last row voice 3 is
    // normalised by Amount 1 + Amount 3 while voices 1 and 2 have no fast weight at all.
    const Case cases[] = {
        {{0.0f, 0.5f, 0.25f}, {0.5, 0.5, 0.25}},
        {{0.0f, 0.2f, 0.6f}, {0.2, 0.2, 0.6}},
        {{0.6f, 0.0f, 0.6f}, {0.0, 0.0, 0.5}},
    };
    const double h = 20.0 * 44.1 * 0.5;
    EffectRef<CInsertFX> arp(create(kArp.id));
    for (const Case& c : cases) {
        for (int32_t k = 0; k < 3; ++k)
            set(arp.get(), kArp.amount1 + k, c.amounts[k]);
        for (int32_t voice = 0; voice < 3; ++voice) {
            SCOPED_TRACE(testing::Message() << "amount 3 " << c.amounts[2] << " voice " << voice + 1);
            const double expected = 2.0 * h * c.weights[voice];
            EXPECT_NEAR(leftSwing(arp.get(), kArp, voice, 20.0f), expected, 0.01 * expected + 0.05);
        }
    }
}

TEST_F(VintageEnsembleTest, DryWetChangeShowsAtTheNextControlTick)
{
    const std::vector<float> input = noise(128, 17);
    for (const EnsembleRows& rows : {kArp, k330}) {
        SCOPED_TRACE(rows.id);
        EffectRef<CInsertFX> changed(create(rows.id));
        EffectRef<CInsertFX> kept(create(rows.id));
        for (CInsertFX* effect : {changed.get(), kept.get()}) {
            set(effect, rows.dryWet, 1.0f);
            effect->reset();
        }
        const StereoRender reference = render(kept.get(), input);
        const std::vector<float> first(input.begin(), input.begin() + 64);
        const std::vector<float> second(input.begin() + 64, input.end());
        render(changed.get(), first);
        set(changed.get(), rows.dryWet, 0.0f);  // dry only
        const StereoRender after = render(changed.get(), second);
        // Ticks fall on samples 0, 44 and 88: the change waits for sample 88, 24 into this block.
        for (size_t i = 0; i < 64; ++i) {
            if (i < 24)
                EXPECT_EQ(after.left[i], reference.left[64 + i]) << i;
            else
                EXPECT_EQ(after.left[i], input[64 + i]) << i;
        }
    }
}

TEST_F(VintageEnsembleTest, LfosRunAcrossBlocksAndRestartAfterReset)
{
    const std::vector<float> left = noise(6000, 31);
    const std::vector<float> right = noise(6000, 32);
    for (const EnsembleRows& rows : {kArp, k330}) {
        SCOPED_TRACE(rows.id);
        EffectRef<CInsertFX> effect(create(rows.id));
        set(effect.get(), rows.slowRate, 5.0f);
        set(effect.get(), rows.fastRate, 10.0f);
        set(effect.get(), rows.spread, 0.3f);
        effect->reset();
        const StereoRender first = render(effect.get(), left, right, 64);
        effect->reset();
        const StereoRender again = render(effect.get(), left, right, 37);
        EXPECT_EQ(maxDifference(first.left, again.left), 0.0f);
        EXPECT_EQ(maxDifference(first.right, again.right), 0.0f);

        // The modulation is audible: held LFOs give another output.
        set(effect.get(), rows.slowRate, 0.0f);
        set(effect.get(), rows.fastRate, 0.0f);
        effect->reset();
        const StereoRender held = render(effect.get(), left, right, 64);
        EXPECT_GT(maxDifference(first.left, held.left), 1e-3f);
    }
}

TEST(VFX_EnsembleDSPTest, InitRestartsThePhasesWhereTheyBegin)
{
    constexpr uint32_t kThird = 1431655765u;
    auto arp = std::make_unique<VFX_EnsembleArp>();
    auto ens = std::make_unique<VFX_Ensemble330>();
    for (FX<float>* dsp : {static_cast<FX<float>*>(arp.get()), static_cast<FX<float>*>(ens.get())}) {
        dsp->init(44100.0f);
        dsp->setParameter(dsp == arp.get() ? 3 : 2, 0.5f);
        dsp->setParameter(dsp == arp.get() ? 4 : 3, 0.5f);
        std::vector<float> l(1000, 0.0f);
        std::vector<float> r(1000, 0.0f);
        float* pair[2] = {l.data(), r.data()};
        dsp->process(pair, 1000);
        dsp->init(44100.0f);
    }
    const uint32_t arpSlow[3] = {0u, kThird, 2u * kThird};
    const uint32_t arpFast[3] = {0u, 2147483648u, 3221225472u};
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(arp->getSlowPhase(k), arpSlow[k]) << k;
        EXPECT_EQ(arp->getFastPhase(k), arpFast[k]) << k;
    }
    for (int32_t k = 0; k < 2; ++k) {
        EXPECT_EQ(ens->getSlowPhase(k), k == 0 ? 0u : 2147483648u) << k;
        EXPECT_EQ(ens->getFastPhase(k), k == 0 ? 0u : 2147483648u) << k;
    }
    EXPECT_EQ(arp->getSamplesPerTick(), 44);

    // No snap index: a negative index changes nothing.
    arp->setParameter(5, 0.7f);
    arp->setParameter(-1, 0.0f);
    EXPECT_FLOAT_EQ(arp->getParameter(5), 0.7f);
    EXPECT_FLOAT_EQ(arp->getSlowWeight(0), 0.7f);
}

}  // namespace
