#include "libFX/CVibrato.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "CORE/TraceLines.h"
#include "support/TestSupport.h"

using DSP::FX::CVibrato;

namespace {

constexpr double kPi = 3.141592653589793;
// Input ramp step: with a ramp, linear interpolation is exact and the read distance can be read
// back from the output.
constexpr float kRampStep = 1e-3f;

// Read distance of sample n recovered from the output of a ramp input: out = x[n - 1 - d].
double distanceFromRamp(float out, size_t n)
{
    return double(n) - 1.0 - double(out) / kRampStep;
}

// Distance held at twice the smoothed depth: a square LFO stays at +1 for its first half cycle.
void holdDistance(CVibrato& v, float distance)
{
    v.lfo1.setShape(DSP::FX::Square);
    v.lfo2.setShape(DSP::FX::Square);
    v.depthTarget = v.depthSmoothed = distance / 2.0f;
    v.currentDelay = distance;
    v.rateDepthScale = 1.0f;
}

enum class Form { kMono, kStereo, kWide };

std::string formName(Form form)
{
    return form == Form::kMono ? "mono" : form == Form::kStereo ? "stereo" : "wide";
}

// Left (or mono) and right outputs of one form over an input, the right input negated.
std::vector<float> render(CVibrato& v, Form form, const std::vector<float>& in, std::vector<float>* right = nullptr)
{
    std::vector<float> out(in.size());
    if (right)
        right->resize(in.size());
    for (size_t n = 0; n < in.size(); ++n) {
        float l = 0.0f, r = 0.0f;
        if (form == Form::kMono)
            l = v.processSample(in[n]);
        else if (form == Form::kStereo)
            v.processStereoSample(in[n], -in[n], l, r);
        else
            v.processStereoSampleWide(in[n], -in[n], l, r);
        out[n] = l;
        if (right)
            (*right)[n] = r;
    }
    return out;
}

}  // namespace

TEST(CVibrato, AtDepthZeroEveryFormDelaysByOneSample)
{
    for (Form form : {Form::kMono, Form::kStereo, Form::kWide}) {
        SCOPED_TRACE(formName(form));
        CVibrato v(64);  // small ring: many wraps
        const std::vector<float> in = testsupport::noise(500, 5);
        std::vector<float> right;
        const std::vector<float> out = render(v, form, in, &right);
        EXPECT_EQ(out[0], 0.0f);
        for (size_t n = 1; n < in.size(); ++n) {
            ASSERT_EQ(out[n], in[n - 1]) << n;
            if (form != Form::kMono) {
                ASSERT_EQ(right[n], -in[n - 1]) << n;
            }
        }
    }
}

TEST(CVibrato, DepthInSamples)
{
    struct Case {
        int32_t maxDelay;
        float sampleRate;
        float depth;
        float samples;
    };
    const Case cases[] = {
        {65536, 44100, 1.0f, 1102.5f}, {65536, 44100, 0.5f, 275.5f}, {65536, 44100, 0.1f, 11.0f},
        {1000, 44100, 1.0f, 990.0f},   {65536, 44100, 3.0f, 1102.5f}, {65536, 44100, -1.0f, 0.0f},
        {65536, 48000, 1.0f, 1200.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxDelay << " " << c.sampleRate << " " << c.depth);
        CVibrato v(c.maxDelay);
        v.setSampleRate(c.sampleRate);
        v.setParameter(CVibrato::kDepth, c.depth);
        EXPECT_EQ(v.depthTarget, c.samples);
        EXPECT_EQ(v.depth, c.depth);
    }
}

TEST(CVibrato, RateSwitchesTheModulationAndScalesTheWideDepth)
{
    CVibrato v(3000);
    v.setParameter(CVibrato::kRate, 0.0101f);
    EXPECT_EQ(v.enableTarget, 0.0f);
    v.setParameter(CVibrato::kRate, 0.0102f);
    EXPECT_EQ(v.enableTarget, 1.0f);
    EXPECT_EQ(v.lfo1.rate, double(0.0102f));
    EXPECT_EQ(v.lfo2.rate, double(0.0102f));

    struct Case {
        float hz;
        float scale;
    };
    const Case cases[] = {{0, 1.0f}, {6, 0.834f}, {100, 0.288f}, {1000, 0.122f}, {16000, 0.1f}, {22000, 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        v.setParameter(CVibrato::kRate, c.hz);
        // The listed values carry three digits.
        EXPECT_NEAR(v.rateDepthScale, c.scale, 5e-4f);
    }
}

TEST(CVibrato, MonoDistanceFollowsTheSmoothedSine)
{
    CVibrato v(65536);
    v.setParameter(CVibrato::kDepth, 0.5f);
    v.depthSmoothed = v.depthTarget;  // skip the depth glide
    const size_t frames = 7350 * 2;  // two cycles at 6 Hz
    std::vector<float> in(frames);
    for (size_t n = 0; n < frames; ++n)
        in[n] = float(n) * kRampStep;
    const std::vector<float> out = render(v, Form::kMono, in);

    // Reference: the distance glides 1 % per sample towards depth x (sine + 1).
    const double w = 2.0 * kPi * 6.0 / 44100.0;
    double glide = 0.0;
    double largest = 0.0;
    for (size_t n = 0; n < frames; ++n) {
        glide += (275.5 * (std::sin(double(n + 1) * w) + 1.0) - glide) * 0.01;
        if (n > 1000) {
            // Float ramp values near 14 carry about 1e-6 of error: 2e-3 samples of distance.
            ASSERT_NEAR(distanceFromRamp(out[n], n), glide, 5e-3) << n;
            largest = std::max(largest, glide);
        }
    }
    EXPECT_GT(largest, 2.0 * 275.5 * 0.98);  // the lag costs a little of the swing
}

TEST(CVibrato, WideFormRunsTheRightChannelATenthOfACycleAhead)
{
    CVibrato v(65536);
    v.setParameter(CVibrato::kRate, 6.0f);
    v.setParameter(CVibrato::kDepth, 0.5f);
    v.depthSmoothed = v.depthTarget;
    v.retriggerLfos();
    const size_t frames = 8000;
    std::vector<float> in(frames);
    for (size_t n = 0; n < frames; ++n)
        in[n] = float(n) * kRampStep;
    std::vector<float> right;
    const std::vector<float> left = render(v, Form::kWide, in, &right);

    const double w = 2.0 * kPi * 6.0 / 44100.0;
    const double swing = double(v.rateDepthScale) * 275.5;
    for (size_t n = 1000; n < frames; ++n) {
        const double dL = swing * (std::sin(double(n + 1) * w) + 1.0);
        const double dR = swing * (std::sin(double(n + 1) * w + 2.0 * kPi * 0.1) + 1.0);
        ASSERT_NEAR(distanceFromRamp(left[n], n), dL, 5e-3) << n;
        ASSERT_NEAR(distanceFromRamp(-right[n], n), dR, 5e-3) << n;
    }
}

TEST(CVibrato, StereoFormReadsBothChannelsAtOneDistance)
{
    CVibrato v(4096);
    v.setParameter(CVibrato::kRate, 3.0f);
    v.setParameter(CVibrato::kDepth, 0.3f);
    const std::vector<float> in = testsupport::sine(440.0, 44100.0, 5000);
    std::vector<float> right;
    const std::vector<float> left = render(v, Form::kStereo, in, &right);
    for (size_t n = 0; n < in.size(); ++n)
        ASSERT_EQ(right[n], -left[n]) << n;
}

TEST(CVibrato, SlowSweepWobblesThePitchByTheDepth)
{
    CVibrato v(65536);
    v.setParameter(CVibrato::kRate, 6.0f);
    v.setParameter(CVibrato::kDepth, 0.1f);  // 11 samples
    const std::vector<float> in = testsupport::sine(1000.0, 44100.0, 44100);
    const std::vector<float> out = render(v, Form::kMono, in);
    // The read distance 11 (1 + sin) moves by up to 11 x 2 pi x 6 / 44100 = 0.94 % of a sample per
    // sample: the pitch swings by about +-0.94 %, less a little for the window and the glide.
    double lowest = 1e9, highest = 0.0;
    for (size_t start = 4410; start + 882 <= out.size(); start += 441) {
        std::vector<float> window(out.begin() + long(start), out.begin() + long(start + 882));
        const double f = testsupport::zeroCrossingFrequency(window, 44100.0);
        lowest = std::min(lowest, f);
        highest = std::max(highest, f);
    }
    EXPECT_NEAR(highest, 1009.0, 3.0);
    EXPECT_NEAR(lowest, 991.0, 3.0);
    EXPECT_NEAR(testsupport::rms(out, 4410), 1.0 / std::sqrt(2.0), 0.01);
}

TEST(CVibrato, DistanceAtTheRingSizeStaysInsideTheRingAtEveryWrap)
{
    // Distances above maxDelay - 1 used to read element -1 right after each wrap of the write
    // position; every form must read the same neighbours there as at any other position.
    struct Case {
        float distance;
        double delay;
    };
    // Ring of 15 elements: distance 16 is two steps, 15.5 one and a half, 15 one.
    const Case cases[] = {{16.0f, 2.0}, {15.5f, 1.5}, {15.0f, 1.0}, {14.0f, 15.0}};
    for (Form form : {Form::kMono, Form::kStereo, Form::kWide}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(formName(form) + " distance " + std::to_string(c.distance));
            CVibrato v(16);
            holdDistance(v, c.distance);
            std::vector<float> in(200);
            for (size_t n = 0; n < in.size(); ++n)
                in[n] = float(n) * kRampStep;
            std::vector<float> right;
            const std::vector<float> out = render(v, form, in, &right);
            for (size_t n = 20; n < in.size(); ++n) {
                ASSERT_NEAR(out[n], (double(n) - c.delay) * kRampStep, 1e-6) << n;
                if (form != Form::kMono) {
                    ASSERT_NEAR(-right[n], (double(n) - c.delay) * kRampStep, 1e-6) << n;
                }
            }
        }
    }
}

TEST(CVibrato, DistanceBeyondTheRingIsReportedAndLimited)
{
    CVibrato v(3000);
    v.setSampleRate(192000.0f);
    v.setParameter(CVibrato::kDepth, 1.0f);  // 2990 samples: the sweep reaches 5980
    v.depthSmoothed = v.depthTarget;
    const std::vector<float> in = testsupport::noise(70000, 9);  // two LFO cycles
    std::vector<float> out(in.size());
    size_t beyond = 0;
    size_t runs = 0;
    bool matchesLimit = true;
    bool wasBeyond = false;
    Core::Trace::flush();
    testing::internal::CaptureStdout();
    for (size_t n = 0; n < in.size(); ++n) {
        out[n] = v.processSample(in[n]);
        const bool isBeyond = v.currentDelay == 3000.0f;
        if (isBeyond) {
            ++beyond;
            runs += wasBeyond ? 0 : 1;
            // Distance 3000 in a ring of 2999: two steps, as the ring convention gives.
            matchesLimit = matchesLimit && out[n] == in[n - 2];
        }
        wasBeyond = isBeyond;
    }
    Core::Trace::flush();
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_GT(beyond, 100u);
    ASSERT_GT(runs, 1u) << "the sweep passes the limit more than once";
    EXPECT_TRUE(matchesLimit);
    // One line per run, with the run's first distance: just past the limit, as the sweep rises.
    size_t lines = 0;
    const std::string lead = "max delay exceed: delta ";
    for (size_t at = printed.find(lead); at != std::string::npos; at = printed.find(lead, at + 1)) {
        ++lines;
        const int delta = std::atoi(printed.c_str() + at + lead.size());
        EXPECT_GE(delta, 3000);
        EXPECT_LT(delta, 3100);
    }
    EXPECT_EQ(lines, runs);
    EXPECT_NE(printed.find(", max:3000\n"), std::string::npos);
}

TEST(CVibrato, SampleRateRestartsTheLfosButKeepsTheDepth)
{
    CVibrato v(65536);
    v.setParameter(CVibrato::kDepth, 1.0f);
    for (int n = 0; n < 100; ++n)
        v.processSample(0.0f);
    v.setSampleRate(96000.0f);
    EXPECT_EQ(v.depthTarget, 1102.5f);
    EXPECT_EQ(v.lfo1.sampleRate, 96000.0);
    // Restarted at phase 0 (left) and 0.1 (right).
    const double w = 2.0 * kPi * 6.0 / 96000.0;
    EXPECT_NEAR(v.lfo1.tick(), std::sin(w), 1e-12);
    // The right phase is stored as a float: 0.1 carries an error of 1.5e-9 cycles.
    EXPECT_NEAR(v.lfo2.tick(), std::sin(w + 0.2 * kPi), 1e-7);
}

TEST(CVibrato, PhaseParameterPlacesBothLfos)
{
    CVibrato v(1024);
    v.setParameter(CVibrato::kPhase, 0.95f);
    EXPECT_EQ(v.phase, 0.95f);
    EXPECT_EQ(v.lfo1.phase, double(0.95f));
    // 0.95 + 0.1 wraps to about 0.05.
    EXPECT_NEAR(v.lfo2.phase, 0.05, 1e-6);
}

TEST(CVibrato, ResetSilencesTheRing)
{
    CVibrato v(2048);
    v.setParameter(CVibrato::kDepth, 0.4f);
    const std::vector<float> in = testsupport::noise(3000, 1);
    render(v, Form::kMono, in);
    v.reset();
    EXPECT_EQ(v.writePos, 1);
    EXPECT_EQ(v.currentDelay, 0.0f);
    EXPECT_EQ(v.processSample(0.9f), 0.0f);
}

// Every form's writes count: a reset after any of them leaves both rings silent, also after a
// reset that had nothing to clear.
TEST(CVibrato, ResetAfterEachFormSilencesBothRings)
{
    for (Form form : {Form::kMono, Form::kStereo, Form::kWide}) {
        SCOPED_TRACE(formName(form));
        CVibrato v(512);
        v.reset();
        v.setParameter(CVibrato::kDepth, 0.9f);
        render(v, form, testsupport::noise(1500, 3));
        v.reset();
        std::vector<float> right;
        const std::vector<float> left = render(v, Form::kStereo, std::vector<float>(1200, 0.0f), &right);
        EXPECT_TRUE(testsupport::isSilent(left, 0.0f));
        EXPECT_TRUE(testsupport::isSilent(right, 0.0f));
    }
}

// The delay's reset spreads the zeroing over the blocks after it, ahead of every read: in every
// form, at depths from a few samples to the whole ring and with the depth raised during the
// spreading, the output is the same, bit for bit, as after a reset that zeroes the rings at once.
TEST(CVibrato, ASpreadResetSoundsAsAWholeOne)
{
    struct Case {
        int32_t ring;
        float rate;
        float depth;       // 0..1; above 1: a held distance of that many samples
        float laterDepth;  // set three blocks after the reset
    } const cases[] = {
        {65536, 5.0f, 0.1f, 0.1f}, {65536, 5.0f, 1.0f, 0.2f}, {3000, 300.0f, 0.5f, 1.0f},
        {3000, 2.0f, 2990.0f, 0.3f}, {512, 6.0f, 0.9f, 0.9f},     {65536, 1.0f, 30000.0f, 30000.0f},
        {65536, 3.0f, 65000.0f, 65000.0f},
    };
    for (const Case& c : cases) {
        for (Form form : {Form::kMono, Form::kStereo, Form::kWide}) {
            SCOPED_TRACE(testing::Message() << formName(form) << ", ring " << c.ring << ", depth " << c.depth);
            CVibrato spread(c.ring);
            CVibrato whole(c.ring);
            for (CVibrato* v : {&spread, &whole}) {
                v->setParameter(CVibrato::kRate, c.rate);
                if (c.depth > 1.0f)
                    holdDistance(*v, c.depth);
                else
                    v->setParameter(CVibrato::kDepth, c.depth);
                render(*v, form, testsupport::noise(size_t(c.ring) * 2 + 777, 5));
            }
            spread.resetSpread();
            whole.reset();
            const std::vector<float> in = testsupport::noise(size_t(c.ring) + 30000, 6);
            std::vector<float> a(in.size()), b(in.size()), ra(in.size()), rb(in.size());
            constexpr size_t kBlock = 64;
            for (size_t at = 0; at < in.size(); at += kBlock) {
                if (at == 3 * kBlock && c.laterDepth != c.depth) {
                    spread.setParameter(CVibrato::kDepth, c.laterDepth);
                    whole.setParameter(CVibrato::kDepth, c.laterDepth);
                }
                spread.clearAhead();
                const size_t end = std::min(in.size(), at + kBlock);
                const std::vector<float> piece(in.begin() + long(at), in.begin() + long(end));
                std::vector<float> rightA, rightB;
                const std::vector<float> outA = render(spread, form, piece, &rightA);
                const std::vector<float> outB = render(whole, form, piece, &rightB);
                std::copy(outA.begin(), outA.end(), a.begin() + long(at));
                std::copy(outB.begin(), outB.end(), b.begin() + long(at));
                std::copy(rightA.begin(), rightA.end(), ra.begin() + long(at));
                std::copy(rightB.begin(), rightB.end(), rb.begin() + long(at));
            }
            EXPECT_EQ(a, b);
            EXPECT_EQ(ra, rb);
        }
    }
}
