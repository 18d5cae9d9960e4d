#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "source/fx/CAllpass_32.h"
#include "source/fx/CComb_32.h"
#include "source/fx/CDelay_32.h"
#include "source/fx/CPattern_32.h"
#include "source/fx/CStereoModDelay_32.h"
#include "source/fx/ReverbRandom.h"

namespace {

// Index of the first sample above 0.5 in magnitude, or -1.
int firstLoud(const std::vector<float>& x)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > 0.5f)
            return int(i);
    return -1;
}

std::vector<float> impulseAt(size_t frames, size_t at = 0)
{
    std::vector<float> x(frames, 0.0f);
    x[at] = 1.0f;
    return x;
}

// A line is either shortened and grown back or cleared before it is heard again.
struct ForgettingCase {
    const char* name;
    bool clearInstead;
};
constexpr ForgettingCase kForgettingCases[] = {{"shortened and grown back", false}, {"cleared", true}};

// The early reflections frame by frame: every tap's two slots in tap order, then the read of
// the frame, each pointer wrapping on its own. The block form must give the same bits.
void walkPatternFrames(CPattern_32& p, const float* inL, const float* inR, float* outL, float* outR, int32_t frames)
{
    const float* sourceL = inL;
    const float* sourceR = inR;
    for (int32_t s = 0; s < 3; ++s) {
        p.diffusers[2 * s].process(sourceL, p.stages[2 * s], frames);
        p.diffusers[2 * s + 1].process(sourceR, p.stages[2 * s + 1], frames);
        sourceL = p.stages[2 * s];
        sourceR = p.stages[2 * s + 1];
    }
    const int32_t wrapFloats = 2 * p.span;
    int32_t now = p.current;
    for (int32_t i = 0; i < frames; ++i) {
        for (int32_t j = 0; j < p.tapCount; ++j) {
            const int32_t stage = j < p.firstSplit ? 0 : (j < p.secondSplit ? 2 : 4);
            const float l = p.stages[stage][i];
            const float r = p.stages[stage + 1][i];
            p.ring[p.writeLeft[j]] += l * p.derivedLeft[j].toLeft;
            p.ring[p.writeLeft[j] + 1] += l * p.derivedLeft[j].toRight;
            p.ring[p.writeRight[j]] += r * p.derivedRight[j].toLeft;
            p.ring[p.writeRight[j] + 1] += r * p.derivedRight[j].toRight;
            if ((p.writeLeft[j] += 2) >= wrapFloats)
                p.writeLeft[j] = 0;
            if ((p.writeRight[j] += 2) >= wrapFloats)
                p.writeRight[j] = 0;
        }
        float* frame = p.ring + 2 * now;
        const float xL = inL[i];
        const float xR = inR[i];
        outL[i] = xL * p.directGain + frame[0];
        outR[i] = xR * p.directGain + frame[1];
        frame[0] = frame[1] = 0.0f;
        if (++now >= p.span)
            now = 0;
    }
    p.current = now;
}

}  // namespace

TEST(ReverbRandom, SeedThirtyFourGivesTheTunedSequence)
{
    ReverbRandom random;
    for (int32_t expected : {149, 12717, 6028, 1389, 31870, 14234})
        EXPECT_EQ(random.next(), expected);
    // Two generators never share their state.
    ReverbRandom a(34);
    ReverbRandom b(34);
    a.next();
    EXPECT_EQ(b.next(), 149);
}

TEST(CDelay_32, DelaysByItsLengthAndAtLeastOneSample)
{
    struct Row {
        int32_t delay;
        int expectedAt;
    } rows[] = {{0, 1}, {1, 1}, {5, 5}, {99, 99}, {150, 100}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.delay);
        CDelay_32 line(100);
        line.setDelay(row.delay);
        std::vector<float> x = impulseAt(200, 0);
        // In place, in blocks of 7 so positions carry over between calls.
        for (size_t at = 0; at < x.size(); at += 7)
            line.process(x.data() + at, x.data() + at, int32_t(std::min<size_t>(7, x.size() - at)));
        EXPECT_EQ(firstLoud(x), row.expectedAt);
    }
}

// What a line held before it was cleared, or beyond a length it was shortened to, never
// sounds again, however long it grows afterwards.
TEST(CDelay_32, ForgetsWhatItHeldBeyondAShorterDelayAndOnClear)
{
    for (const ForgettingCase& row : kForgettingCases) {
        SCOPED_TRACE(row.name);
        CDelay_32 line(50000);
        line.setDelay(40000);
        // Fills most of the line with a loud signal, then the position lies beyond 10 samples.
        std::vector<float> loud(30000, 1.0f);
        line.process(loud.data(), loud.data(), int32_t(loud.size()));
        if (row.clearInstead) {
            line.clear();
        } else {
            line.setDelay(10);
            std::vector<float> quiet(20, 0.0f);
            line.process(quiet.data(), quiet.data(), int32_t(quiet.size()));
        }
        line.setDelay(40000);
        std::vector<float> out(45000, 0.0f);
        line.process(out.data(), out.data(), int32_t(out.size()));
        EXPECT_EQ(firstLoud(out), -1);
    }
}

TEST(CComb_32, ForgetsWhatItHeldBeyondAShorterLengthAndOnClear)
{
    const std::vector<float> loudRing(1000, 1.0f);
    const std::vector<float> silentRing(1000, 0.0f);
    for (const ForgettingCase& row : kForgettingCases) {
        SCOPED_TRACE(row.name);
        // A lossless long loop keeps what it took in.
        CComb_32 comb(15000);
        comb.setLength(12000);
        comb.setDecay(0.0f, 1.0);
        comb.setRing(loudRing.data(), int32_t(loudRing.size()));
        std::vector<float> acc(13000, 0.0f);
        comb.process(acc.data(), int32_t(acc.size()));
        ASSERT_GT(firstLoud(acc), 0);
        comb.setRing(silentRing.data(), int32_t(silentRing.size()));
        if (row.clearInstead) {
            comb.clear();
        } else {
            // A short lossy loop lets what it holds within its length fade.
            comb.setLength(10);
            comb.setDecay(0.0f, 0.5);
            std::vector<float> fade(2000, 0.0f);
            comb.process(fade.data(), int32_t(fade.size()));
        }
        comb.setLength(12000);
        comb.setDecay(0.0f, 1.0);
        std::fill(acc.begin(), acc.end(), 0.0f);
        comb.process(acc.data(), int32_t(acc.size()));
        EXPECT_EQ(firstLoud(acc), -1);
    }
}

TEST(CComb_32, RecirculatesInvertedEveryLength)
{
    std::vector<float> ring = impulseAt(1000, 0);
    CComb_32 comb(15000);
    comb.setLength(10);
    comb.setDecay(0.0f, 1.0);
    comb.setRing(ring.data(), int32_t(ring.size()));
    std::vector<float> acc(45, 0.0f);
    comb.process(acc.data(), 20);
    comb.process(acc.data() + 20, 25);
    for (int i = 0; i < 45; ++i) {
        SCOPED_TRACE(i);
        const float expected = (i > 0 && i % 10 == 0) ? ((i / 10) % 2 ? -1.0f : 1.0f) : 0.0f;
        EXPECT_NEAR(acc[i], expected, 1e-12f);
    }
    EXPECT_FALSE(comb.cleared);

    // A loop gain below one: q^L per round trip, damped by the one-pole.
    CComb_32 lossy(15000);
    lossy.setLength(10);
    lossy.setDecay(0.0f, 0.9);
    lossy.setRing(ring.data(), int32_t(ring.size()));
    std::vector<float> out(21, 0.0f);
    lossy.process(out.data(), 21);
    EXPECT_NEAR(out[10], -std::pow(0.9f, 10.0f), 1e-6f);
    EXPECT_NEAR(out[20], std::pow(0.9f, 20.0f), 1e-6f);
}

TEST(CComb_32, TapsAreWholeLengthsBehindTheRingPosition)
{
    std::vector<float> ring(1000, 0.0f);
    CComb_32 comb(15000);
    comb.setRing(ring.data(), int32_t(ring.size()));
    comb.setLength(10);
    comb.setInputTap(25, 990);
    EXPECT_EQ(comb.tapOffset, 20);
    EXPECT_EQ(comb.tapPosition, 10);  // 990 + 20 wraps past the ring's end
    EXPECT_TRUE(comb.resync);
    // Lengths are held to 10..capacity.
    comb.setLength(3);
    EXPECT_EQ(comb.length, 10);
    comb.setLength(20000);
    EXPECT_EQ(comb.length, 15000);
    // Short combs take their input through the ramp: r + L (1 - r) / ramp length.
    comb.setLength(100);
    comb.setInputTap(0, 0);
    comb.setRamp(1.0f, 400);
    EXPECT_NEAR(comb.inputGain, 0.25f + 100.0f * 0.75f / 400.0f, 1e-6f);
}

TEST(CAllpass_32, CoefficientZeroIsAPureDelay)
{
    CAllpass_32 allpass;
    allpass.setCoefficient(0.0f);
    allpass.setLength(37);
    std::vector<float> x = impulseAt(100, 3);
    allpass.process(x.data(), x.data(), 100);
    EXPECT_EQ(firstLoud(x), 40);
    EXPECT_NEAR(x[40], 1.0f, 1e-6f);

    allpass.setLength(5000);
    EXPECT_EQ(allpass.length, CAllpass_32::kCapacity);
    allpass.setCoefficient(-3.0f);
    EXPECT_EQ(allpass.coefficient, -1.0f);
}

TEST(CAllpass_32, KeepsTheEnergyOfAnImpulse)
{
    CAllpass_32 allpass;
    allpass.setLength(50);
    std::vector<float> x = impulseAt(20000, 0);
    allpass.process(x.data(), x.data(), int32_t(x.size()));
    double energy = 0.0;
    for (float v : x)
        energy += double(v) * v;
    // An allpass neither adds nor loses energy; the tail beyond 20,000 samples is negligible.
    EXPECT_NEAR(energy, 1.0, 1e-4);
}

TEST(CStereoModDelay_32, TapsAreHeldToTheRing)
{
    CStereoModDelay_32 delay;
    delay.setDelays(2000.0f, 100.0f);
    EXPECT_EQ(delay.tapL, CStereoModDelay_32::kRingLength);
    EXPECT_EQ(delay.tapR, 4410);
    delay.setDelays(-5.0f, 0.0f);
    EXPECT_EQ(delay.tapL, 0);

    // Rates and depths follow their square laws in whole samples.
    delay.setRates(1.0f, 0.0f);
    EXPECT_EQ(delay.periodL, 2205);  // 20 Hz
    EXPECT_EQ(delay.periodR, 882000);  // 0.05 Hz
    delay.setDepths(1.0f, 0.5f);
    EXPECT_EQ(delay.depthL, 2205);
    EXPECT_EQ(delay.depthR, 551);
}

TEST(CStereoModDelay_32, FeedsEachSideBackInvertedIntoTheOther)
{
    CStereoModDelay_32 delay;
    delay.setDepths(0.0f, 0.0f);
    delay.setDelays(10.0f, 20.0f);  // 441 and 882 samples
    delay.setFeedback(0.0f, 1.0);   // lossless, undamped cross paths
    const size_t frames = 2000;
    std::vector<float> inL = impulseAt(frames, 0), inR(frames, 0.0f), outL(frames), outR(frames);
    delay.process(inL.data(), inR.data(), outL.data(), outR.data(), int32_t(frames));
    // The read lags the write by one sample; the left signal lands tR ahead on the right ring
    // and comes back tL further on the left.
    EXPECT_EQ(firstLoud(outL), 1);
    EXPECT_EQ(firstLoud(outR), 2 + 882);
    EXPECT_NEAR(outR[884], -1.0f, 1e-6f);
    EXPECT_NEAR(outL[2 + 882 + 1 + 441], 1.0f, 1e-6f);
}

// Every way of clearing a diffuser that has sounded leaves it silent, the second time too.
TEST(CStereoModDelay_32, ForgetsWhatItHeldOnClearOnARateChangeAndBeyondShorterDelays)
{
    struct Row {
        const char* name;
        void (*forget)(CStereoModDelay_32&);
    } const rows[] = {
        {"cleared", [](CStereoModDelay_32& delay) { delay.clear(); }},
        {"new rate", [](CStereoModDelay_32& delay) { delay.setSampleRate(48000.0f); }},
        // Shorter than any sample of the burst lies behind the write position.
        {"shortened", [](CStereoModDelay_32& delay) { delay.setDelays(0.0f, 0.0f); }},
    };
    const size_t frames = 40000;
    std::vector<float> silence(frames, 0.0f), outL(frames), outR(frames);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CStereoModDelay_32 delay;
        delay.setDepths(0.0f, 0.0f);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            // A loud burst keeps circulating through lossless cross paths of 600 ms.
            delay.setDelays(600.0f, 600.0f);
            delay.setFeedback(0.0f, 1.0);
            std::vector<float> burst(4000, 1.0f);
            delay.process(burst.data(), burst.data(), outL.data(), outR.data(), int32_t(burst.size()));
            row.forget(delay);
            delay.setDelays(600.0f, 600.0f);
            delay.process(silence.data(), silence.data(), outL.data(), outR.data(), int32_t(frames));
            EXPECT_EQ(firstLoud(outL), -1);
            EXPECT_EQ(firstLoud(outR), -1);
        }
    }
}

TEST(CRecursiveSine, FollowsTheSineForOneSecond)
{
    struct Row {
        double frequency;
        double phase;
    } rows[] = {{490.0, 0.0}, {44100.0 / 120.0, 0.0}, {3.7, 1.2}, {5000.0, -0.4}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frequency);
        CRecursiveSine sine;
        sine.init(44100.0, row.frequency, row.phase);
        const double w = row.frequency * 2.0 * M_PI / 44100.0;
        double worst = 0.0;
        for (int n = 0; n < 44100; ++n)
            worst = std::max(worst, std::fabs(sine.tick() - std::sin(row.phase + n * w)));
        EXPECT_LT(worst, 1e-5);
    }
    // A rate not above 1 is not taken.
    CRecursiveSine sine;
    sine.init(0.0, 100.0, 0.0);
    EXPECT_EQ(sine.rate, 44100.0);
    sine.setRate(0.5);
    sine.setFrequency(-3.0);
    EXPECT_EQ(sine.rate, 44100.0);
    EXPECT_EQ(sine.frequency, 100.0);
}

TEST(CPattern_32, WidthMovesThePans)
{
    CPattern_32 pattern;
    pattern.selectPattern(0);
    ASSERT_EQ(pattern.tapCount, 6);
    pattern.setWidth(0.0f);
    for (int32_t i = 0; i < pattern.tapCount; ++i) {
        EXPECT_FLOAT_EQ(pattern.derivedLeft[i].pan, 0.5f);
        EXPECT_FLOAT_EQ(pattern.derivedRight[i].pan, 0.5f);
        EXPECT_FLOAT_EQ(pattern.derivedLeft[i].toLeft, pattern.derivedLeft[i].toRight);
    }
    pattern.setWidth(1.0f);  // pan width 2
    for (int32_t i = 0; i < pattern.tapCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(pattern.derivedLeft[i].pan, pattern.left[i].pan < 0.5f ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(pattern.derivedRight[i].pan, pattern.right[i].pan < 0.5f ? 0.0f : 1.0f);
    }
}

TEST(CPattern_32, PatternNumbersBeyondTheTableTakeTheLastOne)
{
    CPattern_32 pattern;
    pattern.selectPattern(3);
    EXPECT_EQ(pattern.tapCount, 7);
    EXPECT_EQ(pattern.firstSplit, 2);
    EXPECT_EQ(pattern.secondSplit, 4);
    EXPECT_FLOAT_EQ(pattern.left[0].timeMs, 85.0f);
    EXPECT_FLOAT_EQ(pattern.longestMs, 687.9f);
    pattern.selectPattern(-1);
    EXPECT_EQ(pattern.tapCount, 6);
    EXPECT_FLOAT_EQ(pattern.left[0].timeMs, 4.0f);
    // The slots past the pattern are empty.
    EXPECT_EQ(pattern.left[6].timeMs, 0.0f);
    EXPECT_EQ(pattern.derivedLeft[6].gain, 0.0f);
}

TEST(CPattern_32, GainsFollowTheLevelLaw)
{
    CPattern_32 pattern;
    pattern.selectPattern(0);
    pattern.setDecay(1.0f);
    pattern.setLevel(0.1f);
    EXPECT_NEAR(pattern.logBase, std::log(0.018f), 1e-6f);
    EXPECT_EQ(pattern.shortestMs, 4.0f);
    EXPECT_EQ(pattern.longestMs, 265.0f);
    // Tap 1 on the left: 30 ms, table gain 0.78, odd so inverted.
    const double b = std::log(0.018);
    const double expected = -std::exp(b * (30.0 - 4.0) / (4.0 + 265.0)) * (1.0 + 0.8 * (1.0 - std::sqrt(0.1))) * 0.78;
    EXPECT_NEAR(pattern.derivedLeft[1].gain, expected, 1e-5);
    // A level the logarithm cannot take still gives finite gains.
    pattern.setLevel(0.0f);
    for (int32_t i = 0; i < pattern.tapCount; ++i)
        EXPECT_TRUE(std::isfinite(pattern.derivedLeft[i].gain));
}

TEST(CPattern_32, ReflectionsArriveAtTheirTapTimes)
{
    CPattern_32 pattern;
    pattern.setSampleRate(44100.0f);
    pattern.selectPattern(0);
    pattern.setSize(1.0f);
    pattern.setLevel(0.5f);
    pattern.setDirect(1.0f);  // no direct signal
    ASSERT_TRUE(pattern.allocate(64));
    const size_t frames = 44100 / 2;
    std::vector<float> inL = impulseAt(frames, 0), inR(frames, 0.0f), outL(frames), outR(frames);
    for (size_t at = 0; at < frames; at += 64) {
        const int32_t n = int32_t(std::min<size_t>(64, frames - at));
        pattern.process(inL.data() + at, inR.data() + at, outL.data() + at, outR.data() + at, n);
    }
    // Nothing before the first left tap at 4 ms (the allpasses pass 0.6 of their input at
    // once); only their denormal guard of 1e-19 per sample is there.
    for (size_t i = 0; i < 176; ++i)
        ASSERT_LT(std::fabs(outL[i]) + std::fabs(outR[i]), 1e-12f) << i;
    double energy = 0.0;
    for (size_t i = 0; i < frames; ++i)
        energy += double(outL[i]) * outL[i] + double(outR[i]) * outR[i];
    EXPECT_GT(energy, 0.01);
    // The left input feeds the left taps only. The one at 4 ms pans hard left; the next, at
    // 30 ms with pan 0.1, is the first the right side hears.
    EXPECT_GT(std::fabs(outL[176]), 1e-3f);
    for (size_t i = 0; i < 1323; ++i)
        ASSERT_LT(std::fabs(outR[i]), 1e-12f) << i;
    EXPECT_GT(std::fabs(outR[1323]), 1e-3f);
}

// Small rooms put taps closer than a block and the longest one on the frame being read; pattern
// 1 has two taps at the same time; the size change leaves the read position past the new span.
TEST(CPattern_32, BlocksGiveTheBitsOfAFrameByFrameWalk)
{
    struct Case {
        int32_t pattern;
        float size;
        float rate;
        int32_t block;
    };
    constexpr Case kCases[] = {{0, 0.0f, 44100.0f, 64},  {1, 0.0f, 44100.0f, 13}, {2, 0.0f, 22050.0f, 256},
                               {1, 0.3f, 44100.0f, 1},   {0, 1.0f, 44100.0f, 200}, {2, 0.6f, 44100.0f, 64}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "pattern " << c.pattern << ", size " << c.size << ", block " << c.block);
        CPattern_32 blocks;
        CPattern_32 walk;
        for (CPattern_32* p : {&blocks, &walk}) {
            p->setSampleRate(c.rate);
            p->selectPattern(c.pattern);
            p->setSize(1.0f);
            p->setLevel(0.4f);
            p->setWidth(0.7f);
            p->setDirect(0.3f);
            ASSERT_TRUE(p->allocate(c.block));
        }
        const int32_t frames = 20000;
        std::vector<float> inL(frames), inR(frames);
        uint32_t seed = 12345;
        for (int32_t i = 0; i < frames; ++i) {
            seed = seed * 1664525u + 1013904223u;
            inL[i] = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23);
            inR[i] = i % 97 == 0 ? 1.0f : 0.0f;
        }
        std::vector<float> blocksL(frames), blocksR(frames), walkL(frames), walkR(frames);
        for (int32_t at = 0; at < frames; at += c.block) {
            if (at >= frames / 2 && at - c.block < frames / 2) {
                blocks.setSize(c.size);
                walk.setSize(c.size);
            }
            const int32_t n = std::min(c.block, frames - at);
            blocks.process(inL.data() + at, inR.data() + at, blocksL.data() + at, blocksR.data() + at, n);
            walkPatternFrames(walk, inL.data() + at, inR.data() + at, walkL.data() + at, walkR.data() + at, n);
        }
        double energy = 0.0;
        for (int32_t i = frames / 2; i < frames; ++i)
            energy += double(walkL[i]) * walkL[i] + double(walkR[i]) * walkR[i];
        EXPECT_GT(energy, 1.0);
        EXPECT_EQ(std::memcmp(blocksL.data(), walkL.data(), sizeof(float) * frames), 0);
        EXPECT_EQ(std::memcmp(blocksR.data(), walkR.data(), sizeof(float) * frames), 0);
        EXPECT_EQ(std::memcmp(blocks.ring, walk.ring, sizeof(float) * 2 * CPattern_32::kRingFrames), 0);
        EXPECT_EQ(blocks.current, walk.current);
    }
}
