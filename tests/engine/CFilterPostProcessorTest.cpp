#include "source/engine/filters/CFilterPostProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "source/engine/filters/CFilterBank.h"
#include "support/TestSupport.h"

namespace {

constexpr int32_t kNoPost = 3;  // a post mode that runs nothing: the reference
constexpr int32_t kBlock = 64;

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

Stereo sinePair(size_t frames, double hz, float amplitude)
{
    return {testsupport::sine(hz, 44100.0, frames, amplitude), testsupport::sine(hz * 1.5, 44100.0, frames, amplitude)};
}

std::unique_ptr<CFilterBank> makeBank(int32_t key, int32_t postMode, float cutoff, float drive, float combScale = 1.0f)
{
    auto bank = std::make_unique<CFilterBank>();
    bank->setFilterType(key);
    bank->setPostMode(postMode);
    bank->setCombScale(combScale);
    bank->setParameter(CFilterBank::kCutoff, cutoff);
    bank->setParameter(CFilterBank::kResonance, 0.2f);
    bank->setParameter(CFilterBank::kDrive, drive);
    return bank;
}

void renderBank(CFilterBank& bank, Stereo& s)
{
    for (size_t at = 0; at < s.left.size(); at += kBlock)
        bank.process(s.left.data() + at, s.right.data() + at, int32_t(std::min<size_t>(kBlock, s.left.size() - at)));
}

// The same bank settings without post-processing.
Stereo filteredOnly(int32_t key, float cutoff, float drive, const Stereo& input)
{
    Stereo out = input;
    auto bank = makeBank(key, kNoPost, cutoff, drive);
    renderBank(*bank, out);
    return out;
}

double driveCurve(double s, double h, double e, double k)
{
    return s + h * (e * CPostProcess_Drive::sat(static_cast<float>(k * s)) - s);
}

}  // namespace

TEST(CFilterPostProcessor, DriveModeZeroAtDriveZeroLeavesTheBlockBitForBit)
{
    const Stereo input = sinePair(kBlock * 8, 220.0, 0.7f);
    const Stereo reference = filteredOnly(11, 0.6f, 0.0f, input);
    Stereo out = input;
    auto bank = makeBank(11, 0, 0.6f, 0.0f);
    renderBank(*bank, out);
    for (size_t i = 0; i < out.left.size(); ++i) {
        ASSERT_EQ(out.left[i], reference.left[i]) << i;
        ASSERT_EQ(out.right[i], reference.right[i]) << i;
    }
}

TEST(CFilterPostProcessor, DriveModeOneAtDriveZeroIsTheConverterPathAlone)
{
    const Stereo input = sinePair(kBlock * 8, 220.0, 0.7f);
    Stereo expected = filteredOnly(11, 0.6f, 0.0f, input);
    libFX::CSampleRateConverter converter(2);
    converter.setMaxBlockSize(128);
    converter.setInputRate(44100.0f);
    converter.setOutputRate(176400.0f);
    for (size_t at = 0; at < expected.left.size(); at += kBlock) {
        float* pair[2] = {expected.left.data() + at, expected.right.data() + at};
        const int32_t inner = converter.writeInput(pair, kBlock);
        float** table = converter.getChannelTable();
        for (int32_t c = 0; c < 2; ++c)
            std::copy(table[c], table[c] + inner, table[libFX::CSampleRateConverter::kOutputChannelOffset + c]);
        converter.readOutput(pair);
    }
    Stereo out = input;
    auto bank = makeBank(11, 1, 0.6f, 0.0f);
    renderBank(*bank, out);
    const Stereo filtered = filteredOnly(11, 0.6f, 0.0f, input);
    bool differsFromFiltered = false;
    for (size_t i = 0; i < out.left.size(); ++i) {
        ASSERT_EQ(out.left[i], expected.left[i]) << i;
        ASSERT_EQ(out.right[i], expected.right[i]) << i;
        differsFromFiltered = differsFromFiltered || out.left[i] != filtered.left[i];
    }
    EXPECT_TRUE(differsFromFiltered) << "the converter's filters and latency must show";
}

TEST(CFilterPostProcessor, BothDrivesFollowTheSaturationCurveOnASine)
{
    const double h = 0.6;
    const Stereo input = sinePair(kBlock * 40, 150.0, 0.8f);
    const Stereo filtered = filteredOnly(11, 0.7f, float(h), input);

    // In place: sample for sample (double arithmetic rounded once to float).
    Stereo inPlace = input;
    auto bank = makeBank(11, 0, 0.7f, float(h));
    renderBank(*bank, inPlace);
    const double e0 = std::pow(10.0, -0.2 * 2.5 * h / (1.0 + 1.5 * h));
    for (size_t i = 0; i < inPlace.left.size(); ++i) {
        ASSERT_NEAR(inPlace.left[i], driveCurve(filtered.left[i], h, e0, 2.0 * (1.0 + h)), 1e-6) << i;
        ASSERT_NEAR(inPlace.right[i], driveCurve(filtered.right[i], h, e0, 2.0 * (1.0 + h)), 1e-6) << i;
    }

    // Oversampled: the level of the curve applied at the engine rate, times the level the
    // converter's way up and down alone gives (measured at drive 0), within 1 % for the
    // harmonics the engine rate folds and the oversampled rate keeps.
    Stereo through = filtered;
    CPostProcess_Drive converterOnly;
    for (size_t at = 0; at < through.left.size(); at += kBlock)
        converterOnly.saturateOversampled(through.left.data() + at, through.right.data() + at, kBlock);
    Stereo over = input;
    bank = makeBank(11, 1, 0.7f, float(h));
    renderBank(*bank, over);
    const double e1 = std::pow(10.0, -0.15 * 2.5 * h / (1.0 + 1.5 * h));
    std::vector<float> curve(filtered.left.size());
    for (size_t i = 0; i < curve.size(); ++i)
        curve[i] = float(driveCurve(filtered.left[i], h, e1, 1.0 + h));
    const size_t trim = 1024;
    const double pathLevel = testsupport::rms(through.left, trim) / testsupport::rms(filtered.left, trim);
    const double expected = testsupport::rms(curve, trim);
    EXPECT_NEAR(testsupport::rms(over.left, trim), expected * pathLevel, 0.01 * expected);
    // The curve is audible: at least 5 % away from the undriven level.
    const double undriven = testsupport::rms(filtered.left, trim);
    EXPECT_GT(std::fabs(expected - undriven), 0.05 * undriven);
}

TEST(CFilterPostProcessor, CombCoreImpulseComesBackAfterItsDelayWithFeedback)
{
    // The read interpolates between the slots written delay + 1 and delay frames ago, so an
    // integer delay d returns the impulse at frame d + 1.
    for (const float delay : {1.0f, 45.0f, 89.0f}) {
        SCOPED_TRACE(delay);
        const float feedback = 0.7f * 0.5f;
        const float gain = 0.8f;
        CStereoCombCore core;
        core.program(delay, feedback, gain, 1.0f);
        const size_t frames = 3 * size_t(delay) + 8;
        std::vector<float> left = testsupport::impulse(frames);
        std::vector<float> right = testsupport::impulse(frames);
        core.process(left.data(), right.data(), int32_t(frames));
        const size_t echo = size_t(delay) + 1;
        const float wet = 0.70794576f * gain;
        for (size_t i = 0; i < frames; ++i) {
            // Echo k >= 1: -(1 + fb)(-fb)^(k - 1) of the wet impulse.
            double expected = 0.0;
            if (i == 0)
                expected = wet;
            else if (i % echo == 0)
                expected = -(1.0 + feedback) * std::pow(-double(feedback), double(i / echo - 1)) * wet;
            ASSERT_NEAR(left[i], expected, 1e-6) << i;
            ASSERT_EQ(right[i], left[i]) << i;
        }
    }
}

TEST(CFilterPostProcessor, CombPostModeIsProgrammedFromCutoffDriveScaleAndOffset)
{
    struct Row {
        const char* name;
        float cutoff, drive, scale, a, b;
    };
    const Row rows[] = {
        {"plain", 0.6f, 0.5f, 1.0f, 0.0f, 0.0f},
        {"master scale", 0.3f, 0.8f, 2.0f, 0.0f, 0.0f},
        {"envelope offset", 0.4f, 0.7f, 1.0f, 0.6f, -0.5f},
        {"clamped at 1", 1.0f, 1.0f, 2.0f, 1.0f, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Stereo input = sinePair(kBlock * 30, 330.0, 0.5f);
        Stereo expected = filteredOnly(11, row.cutoff, row.drive, input);
        // Keep the reference bank's cutoff glide identical: the comb reads the current cutoff,
        // which the glide moves from 1.0; run the reference core block by block with it.
        auto reference = makeBank(11, kNoPost, row.cutoff, row.drive);
        reference->setCombOffset(row.a, row.b);
        CStereoCombCore core;
        expected = input;
        for (size_t at = 0; at < expected.left.size(); at += kBlock) {
            reference->process(expected.left.data() + at, expected.right.data() + at, kBlock);
            const double m = (0.495 * double(reference->getCurrentCutoff()) + 0.5 * double(row.a) * double(row.b)) *
                             (double(row.drive) * double(row.scale));
            const double o = std::clamp(m, 0.0, 1.0);
            core.program(float((1.0 - o) * 88.0 + 1.0), float(0.7 * row.drive), float(std::pow(10.0, -0.1 * row.drive)),
                         float(std::clamp(10.0 * row.drive, 0.0, 1.0)));
            core.process(expected.left.data() + at, expected.right.data() + at, kBlock);
        }

        Stereo out = input;
        auto bank = makeBank(11, 2, row.cutoff, row.drive, row.scale);
        bank->setCombOffset(row.a, row.b);
        renderBank(*bank, out);
        for (size_t i = 0; i < out.left.size(); ++i) {
            // The bank rounds the programmed values to float once; the reference does too, but
            // from its own double expressions.
            ASSERT_NEAR(out.left[i], expected.left[i], 1e-5) << i;
            ASSERT_NEAR(out.right[i], expected.right[i], 1e-5) << i;
        }
    }
}

TEST(CFilterPostProcessor, CombAtDriveZeroSettlesOnTheFilteredSignal)
{
    // Drive 0.5 opens the wet mix fully; drive 0 then sends it back to 0 by 0.0025 of the
    // distance per sample: 8,000 frames later less than 2e-9 of the wet signal remains.
    auto bank = makeBank(11, 2, 0.6f, 0.5f);
    auto reference = makeBank(11, kNoPost, 0.6f, 0.5f);
    Stereo opening = sinePair(kBlock * 20, 440.0, 0.5f);
    Stereo openingCopy = opening;
    renderBank(*bank, opening);
    renderBank(*reference, openingCopy);
    bank->setParameter(CFilterBank::kDrive, 0.0f);
    reference->setParameter(CFilterBank::kDrive, 0.0f);

    Stereo out = sinePair(kBlock * 140, 440.0, 0.5f);
    Stereo filtered = out;
    renderBank(*bank, out);
    renderBank(*reference, filtered);
    for (size_t i = 8000; i < out.left.size(); ++i) {
        ASSERT_NEAR(out.left[i], filtered.left[i], 1e-6) << i;
        ASSERT_NEAR(out.right[i], filtered.right[i], 1e-6) << i;
    }
    // Just after the change the comb is still audible.
    double early = 0.0;
    for (size_t i = 0; i < 1000; ++i)
        early = std::max(early, double(std::fabs(out.left[i] - filtered.left[i])));
    EXPECT_GT(early, 0.01);
}

TEST(CFilterPostProcessor, TypesWithoutPostNeverPostProcess)
{
    const int32_t keys[] = {31, 32, 33, 34, 35, 42, 43, 44, 45, 46, 50, 59};
    const Stereo input = sinePair(kBlock * 8, 440.0, 0.6f);
    for (const int32_t key : keys) {
        const Stereo reference = filteredOnly(key, 0.6f, 0.8f, input);
        for (int32_t mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(testing::Message() << "key " << key << " mode " << mode);
            Stereo out = input;
            auto bank = makeBank(key, mode, 0.6f, 0.8f);
            renderBank(*bank, out);
            for (size_t i = 0; i < out.left.size(); ++i)
                ASSERT_EQ(out.left[i], reference.left[i]) << i;
        }
    }
}

TEST(CFilterPostProcessor, RetriggerStartsTheCombAndConverterFromClearedState)
{
    // After a retrigger at frame 0 a bank with a long history renders what a fresh bank does:
    // the comb lines (modes 1 and 2) and the converter (restarted with the models) are clear.
    for (const int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        auto used = makeBank(11, mode, 0.5f, 0.6f);
        Stereo history = sinePair(kBlock * 20, 300.0, 0.8f);
        renderBank(*used, history);
        used->retrigger(0);
        auto fresh = makeBank(11, mode, 0.5f, 0.6f);
        fresh->retrigger(0);
        Stereo a = sinePair(kBlock * 4, 500.0, 0.8f);
        Stereo b = a;
        renderBank(*used, a);
        renderBank(*fresh, b);
        for (size_t i = 0; i < a.left.size(); ++i)
            ASSERT_EQ(a.left[i], b.left[i]) << i;
    }
    // A reset bypasses the comb until the next programming.
    auto bank = makeBank(11, 2, 0.5f, 0.6f);
    Stereo s = sinePair(kBlock, 300.0, 0.8f);
    renderBank(*bank, s);
    EXPECT_GT(bank->getCombPostProcessor().core().getDelay(), 0.0f);
    bank->reset();
    EXPECT_EQ(bank->getCombPostProcessor().core().getDelay(), 0.0f);
}

TEST(CFilterPostProcessor, HostileCombProgrammingStaysInsideTheLines)
{
    CStereoCombCore core;
    std::vector<float> left = testsupport::noise(300, 5, 0.5f);
    std::vector<float> right = left;
    for (const float delay : {500.0f, -3.0f, NAN, 127.0f, 0.25f}) {
        core.program(delay, 0.9f, 1.0f, 1.0f);
        core.process(left.data(), right.data(), 300);
        for (float v : left)
            ASSERT_TRUE(std::isfinite(v));
    }
}
