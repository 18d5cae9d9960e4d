#include "libFX/CBVerbEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "support/TestSupport.h"

using libFX::CBVerbEngine;

namespace {

std::unique_ptr<CBVerbEngine> makeEngine()
{
    return std::make_unique<CBVerbEngine>();
}

// Renders in blocks of 64 (the last one shorter); both channels in place.
void render(CBVerbEngine& engine, std::vector<float>& left, std::vector<float>& right)
{
    for (size_t at = 0; at < left.size(); at += 64) {
        const int frames = static_cast<int>(std::min<size_t>(64, left.size() - at));
        engine.process(left.data() + at, right.data() + at, frames);
    }
}

// Lets the wet gain, the low cut and the pre-delay settle on silence (c = 0.001 per sample:
// 20,000 samples leave e^-20 of the distance).
void settle(CBVerbEngine& engine)
{
    std::vector<float> l(20000, 0.0f), r(20000, 0.0f);
    render(engine, l, r);
}

// Samples where the output jumps from (near) nothing: the arrival of a sharp copy. The float
// smoothing of the low cut stalls a few 1e-5 below open, so the output carries a slow drift of
// that order between copies; the copies themselves are above 0.05.
std::vector<int> onsets(const std::vector<float>& out)
{
    std::vector<int> at;
    for (size_t i = 1; i < out.size(); ++i)
        if (std::fabs(out[i]) > 1e-2f && std::fabs(out[i - 1]) < 1e-3f)
            at.push_back(static_cast<int>(i));
    return at;
}

}  // namespace

TEST(CBVerbEngine, PreDelayFractionAndLength)
{
    EXPECT_NEAR(CBVerbEngine::delayMsToFraction(600.0f), 0.0375f, 1e-7f);
    EXPECT_EQ(CBVerbEngine::delayMsToFraction(-5.0f), 0.0f);
    EXPECT_EQ(CBVerbEngine::delayMsToFraction(1e9f), 1.0f);
    auto engine = makeEngine();
    engine->setDelayLength(CBVerbEngine::delayMsToFraction(600.0f));
    EXPECT_NEAR(engine->getPreDelayTarget(), 26461.0f, 0.01f);
    engine->setDelayLength(CBVerbEngine::delayMsToFraction(-1.0f));
    EXPECT_EQ(engine->getPreDelayTarget(), 1.0f);
}

TEST(CBVerbEngine, PrimeRounding)
{
    struct Case {
        float in;
        float out;
    };
    // Even values are made odd first; a candidate that is a multiple of 5 is skipped.
    const Case cases[] = {{1149, 1151}, {49, 53}, {48, 53}, {683, 683}, {2, 2}, {1, 3}, {3, 3},
                          {4, 5}, {21, 23}, {25, 29}, {0, 0}, {-4, -4}, {2253.9f, 2267}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(CBVerbEngine::roundUpToPrime(c.in), c.out);
    }
}

TEST(CBVerbEngine, ConstructionLengthsAndGains)
{
    auto engine = makeEngine();
    const float leftTaps[6] = {683, 1151, 2267, 3187, 3851, 5857};
    const float rightTaps[6] = {719, 1277, 1987, 4111, 5351, 6007};
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(engine->getWorkingLength(2 * t), leftTaps[t]);
        EXPECT_EQ(engine->getWorkingLength(2 * t + 1), rightTaps[t]);
    }
    const float lines[16] = {2693, 1723, 3863, 4813, 6473, 5881, 6883, 7817,
                             2423, 1549, 3469, 4337, 5827, 5297, 6197, 7039};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(engine->getWorkingLength(12 + i), lines[i]);
    const float allpasses[10] = {263, 373, 373, 557, 383, 659, 571, 307, 541, 197};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(engine->getWorkingLength(28 + i), allpasses[i]);
    // (2 x 0.7 - 0.49) x 0.97 x 0.999 x 0.705, to four places.
    EXPECT_NEAR(engine->getFeedbackGain(), 0.6217f, 1e-4f);
}

TEST(CBVerbEngine, NoDiffusionTriplesLengthsAndOpensAllpasses)
{
    auto engine = makeEngine();
    engine->setDiffusion(0.0f);
    EXPECT_EQ(engine->getWorkingLength(0), 2053.0f);  // 3 x 683 = 2049 rounds up to 2053
    float longest = 0.0f;
    for (int i = 12; i < 28; ++i)
        longest = std::max(longest, engine->getWorkingLength(i));
    EXPECT_EQ(longest, 23459.0f);
    const float gains[6] = {0.3f, 0.3f, 0.275f, 0.25f, 0.2f, 0.2f};
    for (int t = 0; t < 6; ++t)
        EXPECT_NEAR(engine->getTapGain(1, t), gains[t], 1e-6f);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(engine->getAllpassGain(i), 0.0f);
}

TEST(CBVerbEngine, ImpulseArrivesAtThePreDelayAndTapTimes)
{
    // Without diffusion the early allpass is a plain damped delay and the taps show as sharp
    // copies; with the tail off only the early path reaches the output.
    auto engine = makeEngine();
    engine->setDiffusion(0.0f);
    engine->setTailLevel(0.0f);
    engine->setEarlyLevel(1.0f, true);
    settle(*engine);
    const int early = static_cast<int>(engine->getWorkingLength(28));
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch);
        std::vector<float> l(early + 19000, 0.0f), r(l.size(), 0.0f);
        (ch == 0 ? l : r)[0] = 1.0f;
        render(*engine, l, r);
        const std::vector<int> at = onsets(ch == 0 ? l : r);
        ASSERT_EQ(at.size(), 7u);
        // Pre-delay of one sample, then the early allpass delay.
        const int first = 1 + static_cast<int>(engine->getWorkingLength(28 + ch));
        EXPECT_EQ(at[0], first);
        for (int t = 0; t < 6; ++t)
            EXPECT_EQ(at[t + 1], first + static_cast<int>(engine->getWorkingLength(2 * t + ch)));
        // The damped delay (0.9) scales the first copy: 0.7 x 0.9 x 1.3 x 0.45.
        EXPECT_NEAR((ch == 0 ? l : r)[at[0]], 0.7f * 0.9f * 1.3f * 0.45f, 1e-3f);
        engine->reset();
    }
}

TEST(CBVerbEngine, LongPreDelayShiftsTheImpulse)
{
    auto engine = makeEngine();
    engine->setDiffusion(0.0f);
    engine->setTailLevel(0.0f);
    engine->setEarlyLevel(1.0f, true);
    engine->setDelayLength(CBVerbEngine::delayMsToFraction(100.0f));  // 4411 samples
    settle(*engine);
    std::vector<float> l(7000, 0.0f), r(7000, 0.0f);
    l[0] = 1.0f;
    render(*engine, l, r);
    const std::vector<int> at = onsets(l);
    ASSERT_FALSE(at.empty());
    // The smoothed delay approaches 4411 from below and is truncated: 4410 once settled.
    EXPECT_EQ(at[0], 4410 + static_cast<int>(engine->getWorkingLength(28)));
}

TEST(CBVerbEngine, LeftOutputIgnoresRightInput)
{
    auto a = makeEngine();
    auto b = makeEngine();
    const std::vector<float> noiseL = testsupport::noise(12000, 5);
    const std::vector<float> noiseR = testsupport::noise(12000, 6);
    std::vector<float> la = noiseL, ra(noiseL.size(), 0.0f);
    std::vector<float> lb = noiseL, rb = noiseR;
    render(*a, la, ra);
    render(*b, lb, rb);
    EXPECT_EQ(la, lb);
    EXPECT_GT(testsupport::rms(lb.data() + 6000, 6000), 1e-3f);

    auto c = makeEngine();
    std::vector<float> lc(noiseL.size(), 0.0f), rc = noiseR;
    render(*c, lc, rc);
    EXPECT_EQ(rc, rb);
}

TEST(CBVerbEngine, ImpulseResponseOfOneSideNeverReachesTheOther)
{
    // Full tail and early reflections: an impulse into one side rings on that side only; the other
    // side's output is exactly what silence gives (the denormal guards alone).
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        auto withImpulse = makeEngine();
        auto silent = makeEngine();
        settle(*withImpulse);
        settle(*silent);
        std::vector<float> l(40000, 0.0f), r(l.size(), 0.0f);
        std::vector<float> ls(l.size(), 0.0f), rs(l.size(), 0.0f);
        (side == 0 ? l : r)[0] = 1.0f;
        render(*withImpulse, l, r);
        render(*silent, ls, rs);
        EXPECT_EQ(side == 0 ? r : l, side == 0 ? rs : ls);
        const std::vector<float>& ringing = side == 0 ? l : r;
        EXPECT_GT(testsupport::rms(ringing.data() + 10000, 10000), 1e-3f);
    }
}

TEST(CBVerbEngine, TailRingsAndDecayZeroStopsCirculation)
{
    auto engine = makeEngine();
    engine->setEarlyLevel(0.0f, true);
    settle(*engine);
    std::vector<float> l(40000, 0.0f), r(40000, 0.0f);
    l[0] = 1.0f;
    render(*engine, l, r);
    // Decay 0.7 keeps energy circulating well past the longest line.
    EXPECT_GT(testsupport::rms(l.data() + 30000, 10000), 1e-5f);

    auto dry = makeEngine();
    dry->setDecay(0.0f);
    dry->setEarlyLevel(0.0f, true);
    settle(*dry);
    std::vector<float> l2(40000, 0.0f), r2(40000, 0.0f);
    l2[0] = 1.0f;
    render(*dry, l2, r2);
    EXPECT_GT(testsupport::rms(l2.data(), 10000), 1e-5f);
    // Without feedback only the slow drift of the output high-pass outlives the longest line.
    EXPECT_LT(testsupport::rms(l2.data() + 30000, 10000), 0.05f * testsupport::rms(l.data() + 30000, 10000));
    EXPECT_LT(testsupport::largestJump(std::vector<float>(l2.begin() + 30000, l2.end())), 1e-6f);
}

TEST(CBVerbEngine, SilentCounterAndReset)
{
    auto engine = makeEngine();
    std::vector<float> l(100, 0.0f), r(100, 0.0f);
    engine->process(l.data(), r.data(), 100);
    EXPECT_EQ(engine->getSilentCounter(), 100);
    for (float x : l)
        EXPECT_LT(std::fabs(x), 1e-15f);

    settle(*engine);
    std::vector<float> n = testsupport::noise(5000, 2), n2 = n;
    render(*engine, n, n2);
    EXPECT_EQ(engine->getSilentCounter(), 0);
    engine->reset();
    std::vector<float> sl(3000, 0.0f), sr(3000, 0.0f);
    render(*engine, sl, sr);
    // The output filters keep their state, so a slow remnant decays; the memory is empty, so
    // nothing noisy follows.
    EXPECT_LT(testsupport::largestJump(std::vector<float>(sl.begin() + 10, sl.end())), 1e-6f);
    EXPECT_GT(testsupport::largestJump(n), 1e-2f);
}

TEST(CBVerbEngine, ModulationTypeOneReadsWholeSamples)
{
    auto engine = makeEngine();
    engine->setModulationType(1);
    engine->setModulation(0.0f);
    settle(*engine);
    std::vector<float> l(20000, 0.0f), r(20000, 0.0f);
    l[0] = 1.0f;
    render(*engine, l, r);
    float total = 0.0f;
    for (float x : l)
        total += std::fabs(x);
    EXPECT_GT(total, 0.01f);
    for (float x : l)
        ASSERT_TRUE(std::isfinite(x));
}
