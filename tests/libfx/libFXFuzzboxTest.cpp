#include "libFX/libFXFuzzbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "EffectBlockTestSupport.h"
#include "platform/os/OsVirtualMemory.h"
#include "support/TestSupport.h"

using libFX::libFXFuzzbox;

namespace {

constexpr double kFuzzboxRate = 44100.0;
// Mix and drive glide by 0.5 % per frame: 0.995^3000 leaves 3e-7 of the distance.
constexpr size_t kFuzzboxSettle = 3000;

struct FuzzboxRender {
    std::vector<float> out;
    std::vector<float> inputAfter;  // the input pair holds the delayed dry signal above factor 1
};

// Renders in blocks of 512 (the converter's room is 1024 frames at the input rate).
FuzzboxRender render(libFXFuzzbox& block, const std::vector<float>& input)
{
    fxblocktest::StereoSignal in{input, input};
    const fxblocktest::StereoSignal out = fxblocktest::processInBlocks(block, in);
    EXPECT_EQ(out.left, out.right);
    return {out.left, in.left};
}

// The fuzz effect's equaliser defaults (500 and 5000 Hz) at 0 dB: flat.
void configure(libFXFuzzbox& block, int factor, float drive, float mix)
{
    block.setParameter(libFXFuzzbox::kEq1Frequency, 500.0f);
    block.setParameter(libFXFuzzbox::kEq2Frequency, 5000.0f);
    block.setParameter(libFXFuzzbox::kOversampling, float(factor));
    block.setParameter(libFXFuzzbox::kDrive, drive);
    block.setParameter(libFXFuzzbox::kMix, mix);
}

std::vector<float> tail(const std::vector<float>& signal, size_t from)
{
    return {signal.begin() + long(from), signal.end()};
}

}  // namespace

TEST(libFXFuzzbox, FactorIsTruncatedAndLimited)
{
    struct Case {
        float value;
        int factor;
    };
    const Case cases[] = {{0.99f, 1}, {100.0f, 16}, {0.0f, 1},   {-4.0f, 1},
                          {2.0f, 2},  {15.5f, 15},  {15.99f, 16}, {std::numeric_limits<float>::quiet_NaN(), 1}};
    libFXFuzzbox block;
    EXPECT_EQ(block.getFactor(), 8);
    for (const Case& c : cases) {
        block.setParameter(libFXFuzzbox::kOversampling, c.value);
        EXPECT_EQ(block.getFactor(), c.factor) << c.value;
        EXPECT_TRUE(block.isRebuildPending());
    }
}

TEST(libFXFuzzbox, FreshBlockGivesTheDrySignal)
{
    libFXFuzzbox block;
    block.setParameter(libFXFuzzbox::kOversampling, 1.0f);
    const auto input = testsupport::noise(1024, 5);
    EXPECT_EQ(render(block, input).out, input);
}

TEST(libFXFuzzbox, WithoutDriveTheInputIsClippedAtFullScale)
{
    libFXFuzzbox block;
    configure(block, 1, 0.0f, 1.0f);
    const auto input = testsupport::sine(440.0, kFuzzboxRate, kFuzzboxSettle + 4096, 1.6f);
    const auto out = render(block, input).out;
    for (size_t i = kFuzzboxSettle; i < input.size(); ++i)
        EXPECT_NEAR(out[i], std::clamp(input[i], -1.0f, 1.0f), 1e-4f) << i;
}

TEST(libFXFuzzbox, FullFuzzClipsAtHalfTheLevel)
{
    libFXFuzzbox block;
    configure(block, 1, 500.0f, 1.0f);
    block.driveNormalised = 1.0f;
    const auto input = testsupport::sine(200.0, kFuzzboxRate, kFuzzboxSettle + 8192, 0.8f);
    const auto out = tail(render(block, input).out, kFuzzboxSettle);
    const auto in = tail(input, kFuzzboxSettle);
    // Clipper gain 501: every input above 1/501 in magnitude gives +-0.5.
    int clipped = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (std::fabs(in[i]) > 0.0021f) {
            EXPECT_NEAR(std::fabs(out[i]), 0.5f, 1e-5f) << i;
            ++clipped;
        }
    }
    EXPECT_GT(clipped, int(out.size() * 0.99));

    // The output level scales the clipping level.
    block.setParameter(libFXFuzzbox::kLevel, 0.5f);
    block.reset();
    EXPECT_NEAR(testsupport::peak(tail(render(block, input).out, kFuzzboxSettle)), 0.25f, 1e-5f);
}

TEST(libFXFuzzbox, OversampledClippingLevelCarriesTheConverterGain)
{
    libFXFuzzbox block;
    configure(block, 8, 500.0f, 1.0f);
    block.driveNormalised = 1.0f;
    const auto out =
        tail(render(block, testsupport::sine(200.0, kFuzzboxRate, kFuzzboxSettle + 8820, 0.8f)).out, kFuzzboxSettle);
    // A square of amplitude 0.5, scaled by the way-out gain 0.95: fundamental 4/pi x 0.475.
    EXPECT_NEAR(fxblocktest::amplitudeAt(out, 0, out.size(), 200.0, kFuzzboxRate), 4.0 / M_PI * 0.5 * 0.95, 0.01);
    // The square's flat tops sit at 0.475; band-limited by the way out's resonant low-pass, its
    // edges overshoot (Gibbs' 9 % and more), but nothing comes near full scale.
    std::vector<float> sorted = out;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NEAR(sorted[sorted.size() / 4 * 3], 0.475f, 0.005f);
    EXPECT_LT(testsupport::peak(out), 0.75f);
}

TEST(libFXFuzzbox, MixZeroAboveFactorOneIsTheConvertedInput)
{
    libFXFuzzbox block;
    configure(block, 4, 100.0f, 0.0f);
    const auto input = testsupport::sine(1000.0, kFuzzboxRate, 8192, 0.5f);
    const FuzzboxRender r = render(block, input);
    EXPECT_EQ(r.out, r.inputAfter);
    EXPECT_NEAR(fxblocktest::amplitudeAt(r.out, 4096, 4096, 1000.0, kFuzzboxRate), 0.95 * 0.5, 0.005);

    // The delay of the way in and out: a few frames.
    libFXFuzzbox impulseBlock;
    configure(impulseBlock, 4, 0.0f, 0.0f);
    const auto response = render(impulseBlock, testsupport::impulse(512, 100)).out;
    const auto peakAt = std::max_element(response.begin(), response.end(),
                                         [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
                        response.begin();
    EXPECT_GT(peakAt, 100);
    EXPECT_LT(peakAt, 112);
}

TEST(libFXFuzzbox, OversamplingKeepsAQuietSineCleanAndAligned)
{
    for (int factor : {2, 4, 8, 16}) {
        for (double f : {1000.0, 5000.0, 15000.0}) {
            libFXFuzzbox block;
            configure(block, factor, 0.0f, 1.0f);
            const FuzzboxRender r = render(block, testsupport::sine(f, kFuzzboxRate, kFuzzboxSettle + 8192, 0.5f));
            const auto out = tail(r.out, kFuzzboxSettle);
            // Unclipped, the wet path is the dry path through the same conversion; the flat
            // single-precision equaliser adds its rounding only.
            EXPECT_LT(fxblocktest::maxDifference(out, tail(r.inputAfter, kFuzzboxSettle)), 1e-5f)
                << factor << "x at " << f;
            // The way-out gain of 0.95. Near the top of the band the way-out low-pass (Q 1.25 at
            // 22.05 kHz, up to +31 % at 15 kHz) and the cubic kernels' roll-off bend it.
            const double spread = f < 6000.0 ? 0.04 : 0.25;
            const double amplitude = fxblocktest::amplitudeAt(out, 0, out.size(), f, kFuzzboxRate);
            EXPECT_NEAR(amplitude, 0.95 * 0.5, 0.95 * 0.5 * spread) << factor << "x at " << f;
            // Images and aliases of the kernels stay far down.
            EXPECT_LT(fxblocktest::residualDb(out, 0, out.size(), f, kFuzzboxRate), -90.0) << factor << "x at " << f;
        }
    }
}

TEST(libFXFuzzbox, OversamplingLowersTheAliasesOfTheClipper)
{
    // A 5 kHz sine clipped hard: its 7th harmonic (35 kHz) folds to 9.1 kHz at 44.1 kHz. At 8x
    // it is made above the engine rate and cut by the way-out filter before it folds.
    auto aliasAt = [](int factor) {
        libFXFuzzbox block;
        configure(block, factor, 20.0f, 1.0f);
        const auto input = testsupport::sine(5000.0, kFuzzboxRate, kFuzzboxSettle + 8192, 0.9f);
        const auto out = tail(render(block, input).out, kFuzzboxSettle);
        const double fundamental = fxblocktest::amplitudeAt(out, 0, out.size(), 5000.0, kFuzzboxRate);
        return fxblocktest::toDb(fxblocktest::amplitudeAt(out, 0, out.size(), 9100.0, kFuzzboxRate) / fundamental);
    };
    const double plain = aliasAt(1);
    const double oversampled = aliasAt(8);
    EXPECT_GT(plain, -30.0);
    EXPECT_LT(oversampled, plain - 6.0);
}

TEST(libFXFuzzbox, EqualiserSectionsGlideToTheirSettings)
{
    libFXFuzzbox block;
    configure(block, 1, 0.0f, 1.0f);
    block.setParameter(libFXFuzzbox::kEq1Frequency, 1000.0f);
    block.setParameter(libFXFuzzbox::kEq1Gain, 12.0f);
    block.setParameter(libFXFuzzbox::kEq2Frequency, 8000.0f);
    block.setParameter(libFXFuzzbox::kEq2Gain, -24.0f);
    // The glide moves 2 % every 44 frames: after 1 s the settings are within 1e-4 of the targets.
    render(block, std::vector<float>(44100, 0.0f));
    EXPECT_NEAR(block.getEq(0).frequency, 1000.0f, 0.1f);
    EXPECT_NEAR(block.getEq(0).gain, 12.0f, 0.01f);
    EXPECT_NEAR(block.getEq(1).frequency, 8000.0f, 0.5f);
    EXPECT_NEAR(block.getEq(1).gain, -24.0f, 0.01f);
    auto measured = [&block](double f) {
        const auto out = render(block, testsupport::sine(f, kFuzzboxRate, 8192, 0.05f)).out;
        return fxblocktest::toDb(fxblocktest::amplitudeAt(out, 4096, 4096, f, kFuzzboxRate) / 0.05);
    };
    // The design's response: both sections' coefficients evaluated on the unit circle.
    auto designed = [&block](double f) {
        double db = 0.0;
        for (int s = 0; s < 2; ++s) {
            const auto& q = block.getEq(s);
            const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * f / kFuzzboxRate);
            const std::complex<double> h = (double(q.b0) + double(q.b1) * z1 + double(q.b2) * z1 * z1) /
                                           (1.0 + double(q.a1) * z1 + double(q.a2) * z1 * z1);
            db += fxblocktest::toDb(std::abs(h));
        }
        return db;
    };
    for (double f : {80.0, 1000.0, 3000.0, 8000.0})
        EXPECT_NEAR(measured(f), designed(f), 0.05) << f;
}

TEST(libFXFuzzbox, SampleRateRetunesTheEqualiserClockAndConverter)
{
    libFXFuzzbox block;
    block.setSampleRate(96000.0f);
    EXPECT_EQ(block.getEqInterval(), 96);
    EXPECT_EQ(block.getEq(0).sampleRate, 96000.0f);
    EXPECT_TRUE(block.isRebuildPending());
    configure(block, 2, 0.0f, 1.0f);
    render(block, std::vector<float>(64, 0.0f));
    EXPECT_FALSE(block.isRebuildPending());
    EXPECT_EQ(block.getConverter().getInputRate(), 96000.0f);
    EXPECT_EQ(block.getConverter().getOutputRate(), 192000.0f);
}

TEST(libFXFuzzbox, ModeFlagPassesTheInput)
{
    libFXFuzzbox block;
    configure(block, 1, 300.0f, 1.0f);
    block.setMode(1);
    const auto input = testsupport::noise(256, 7);
    EXPECT_EQ(render(block, input).out, input);
}

// The factor changes in the render (the effect's parameter reaches the block on the audio
// thread): no block is reserved there, and the oversampled output stays clean.
TEST(libFXFuzzbox, FactorChangesInTheRenderReserveNoMemory)
{
    libFXFuzzbox block;
    configure(block, 8, 0.2f, 1.0f);
    const auto input = testsupport::sine(440.0, kFuzzboxRate, 2048, 0.3f);
    (void)render(block, input);
    const size_t before = os::countZeroPageReservations();
    for (int factor : {16, 1, 2, 15, 8, 3}) {
        SCOPED_TRACE(factor);
        block.setParameter(libFXFuzzbox::kOversampling, float(factor));
        const FuzzboxRender out = render(block, input);
        EXPECT_EQ(block.getConverter().getOutputRate(), float(factor) * float(kFuzzboxRate));
        EXPECT_TRUE(testsupport::allFinite(out.out));
        EXPECT_GT(testsupport::rms(out.out, 1024), 0.1);
    }
    EXPECT_EQ(os::countZeroPageReservations(), before);
}
