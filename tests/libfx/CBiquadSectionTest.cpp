#include "libFX/CBiquadSection.h"

#include <gtest/gtest.h>

#include <complex>
#include <string>
#include <vector>

#include "LibFXTestSupport.h"
#include "support/TestSupport.h"

using libFX::CBiquadSection;

namespace {

// The cookbook sections are the bilinear transforms of these analog prototypes, warped so that
// the corner lands on the design frequency: H(e^jw) = Ha(j tan(w/2) / tan(w0/2)).
double expectedMagnitude(int type, double frequency, double designFrequency, double sampleRate, double q,
                         double gainDb)
{
    const double omega = std::tan(M_PI * frequency / sampleRate) / std::tan(M_PI * designFrequency / sampleRate);
    const std::complex<double> s(0.0, omega);
    const double A = std::pow(10.0, gainDb / 40.0);
    const std::complex<double> den = s * s + s / q + 1.0;
    std::complex<double> h;
    switch (type) {
    case CBiquadSection::kLowPass: h = 1.0 / den; break;
    case CBiquadSection::kHighPass: h = s * s / den; break;
    case CBiquadSection::kBandPassSkirt: h = s / den; break;
    case CBiquadSection::kBandPassPeak: h = (s / q) / den; break;
    case CBiquadSection::kNotch: h = (s * s + 1.0) / den; break;
    case CBiquadSection::kAllPass: h = (s * s - s / q + 1.0) / den; break;
    case CBiquadSection::kPeaking: h = (s * s + s * (A / q) + 1.0) / (s * s + s / (A * q) + 1.0); break;
    case CBiquadSection::kLowShelf:
        h = A * (s * s + (std::sqrt(A) / q) * s + A) / (A * s * s + (std::sqrt(A) / q) * s + 1.0);
        break;
    case CBiquadSection::kHighShelf:
        h = A * (A * s * s + (std::sqrt(A) / q) * s + 1.0) / (s * s + (std::sqrt(A) / q) * s + A);
        break;
    default: break;
    }
    return std::abs(h);
}

// Runs a sine through channel 0 and measures its amplitude after the transient has settled.
double measuredMagnitude(CBiquadSection& section, double frequency, double sampleRate)
{
    // 441-frame windows hold whole cycles of every multiple of 100 Hz at 44.1 kHz (and of
    // 200 Hz at 88.2 kHz and so on); the first 0.2 s let the filter settle.
    const size_t settle = size_t(sampleRate * 0.2);
    const size_t window = 20 * 441 * size_t(sampleRate / 44100.0 + 0.5);
    std::vector<float> input = testsupport::sine(frequency, sampleRate, settle + window);
    std::vector<float> output(input.size());
    std::vector<float> silence(input.size(), 0.0f);
    std::vector<float> ignored(input.size());
    float* in[2] = {input.data(), silence.data()};
    float* out[2] = {output.data(), ignored.data()};
    section.processStereo(in, out, int32_t(input.size()));
    return libfxtest::toneAmplitude(output, settle, window, frequency, sampleRate);
}

struct ResponseCase {
    const char* name;
    int type;
    double designFrequency;
    double q;
    double gainDb;
    double sampleRate;
};

const ResponseCase kResponseCases[] = {
    {"LowPassQ0707", CBiquadSection::kLowPass, 1000.0, 0.7071, 0.0, 44100.0},
    {"LowPassQ4", CBiquadSection::kLowPass, 2000.0, 4.0, 0.0, 44100.0},
    {"LowPassAt96k", CBiquadSection::kLowPass, 1000.0, 0.7071, 0.0, 88200.0},
    {"HighPass", CBiquadSection::kHighPass, 1000.0, 0.7071, 0.0, 44100.0},
    {"BandPassSkirt", CBiquadSection::kBandPassSkirt, 1000.0, 3.0, 0.0, 44100.0},
    {"BandPassPeak", CBiquadSection::kBandPassPeak, 1000.0, 3.0, 0.0, 44100.0},
    {"Notch", CBiquadSection::kNotch, 1000.0, 1.0, 0.0, 44100.0},
    {"AllPass", CBiquadSection::kAllPass, 1000.0, 1.0, 0.0, 44100.0},
    {"PeakingBoost", CBiquadSection::kPeaking, 1000.0, 1.5, 9.0, 44100.0},
    {"PeakingCut", CBiquadSection::kPeaking, 2000.0, 0.8, -12.0, 44100.0},
    {"LowShelf", CBiquadSection::kLowShelf, 1000.0, 0.7071, 6.0, 44100.0},
    {"HighShelf", CBiquadSection::kHighShelf, 1000.0, 0.7071, -8.0, 44100.0},
};

void PrintTo(const ResponseCase& row, std::ostream* os)
{
    *os << row.name;
}

class CBiquadSectionResponse : public ::testing::TestWithParam<ResponseCase> {};

}  // namespace

TEST_P(CBiquadSectionResponse, MagnitudeFollowsTheDesignAtSeveralFrequencies)
{
    const ResponseCase& row = GetParam();
    const double scale = row.sampleRate / 44100.0;
    for (double base : {100.0, 300.0, 700.0, 1000.0, 2000.0, 5000.0, 12000.0}) {
        const double frequency = base * (scale > 1.5 ? 2.0 : 1.0);
        SCOPED_TRACE(testing::Message() << frequency << " Hz");
        CBiquadSection section;
        section.init();
        section.setSampleRate(int32_t(row.sampleRate));
        section.setup(row.type, float(row.designFrequency), float(row.q), float(row.gainDb), false);
        const double expected = expectedMagnitude(row.type, frequency, row.designFrequency, row.sampleRate, row.q,
                                                  row.gainDb);
        const double measured = measuredMagnitude(section, frequency, row.sampleRate);
        if (expected > 0.01) {
            // Single-precision coefficients and state: a few hundredths of a dB.
            EXPECT_NEAR(libfxtest::toDb(measured), libfxtest::toDb(expected), 0.05);
        } else {
            EXPECT_NEAR(measured, expected, 1e-3);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, CBiquadSectionResponse, ::testing::ValuesIn(kResponseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CBiquadSection, AtTheDesignFrequencyEachTypeHasItsCookbookGain)
{
    struct Row {
        const char* name;
        int type;
        double q;
        double gainDb;
        double expected;
    } rows[] = {
        {"low-pass gain equals Q", CBiquadSection::kLowPass, 2.0, 0.0, 2.0},
        {"skirt band-pass peaks at Q", CBiquadSection::kBandPassSkirt, 3.0, 0.0, 3.0},
        {"peak band-pass peaks at 0 dB", CBiquadSection::kBandPassPeak, 3.0, 0.0, 1.0},
        {"peaking reaches its gain", CBiquadSection::kPeaking, 1.0, 9.0, std::pow(10.0, 9.0 / 20.0)},
        {"low shelf is half way in dB", CBiquadSection::kLowShelf, 0.7071, 12.0, std::pow(10.0, 6.0 / 20.0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CBiquadSection section;
        section.init();
        section.setup(row.type, 1000.0f, float(row.q), float(row.gainDb), false);
        EXPECT_NEAR(measuredMagnitude(section, 1000.0, 44100.0) / row.expected, 1.0, 0.006);
    }
}

TEST(CBiquadSection, NotchRemovesASteadySineAtItsFrequency)
{
    CBiquadSection section;
    section.init();
    section.setup(CBiquadSection::kNotch, 1000.0f, 2.0f, 0.0f, false);
    std::vector<float> left = testsupport::sine(1000.0, 44100.0, 22050);
    std::vector<float> right = left;
    float* io[2] = {left.data(), right.data()};
    section.processStereo(io, io, int32_t(left.size()));
    // After 0.25 s of settling only rounding noise of the float recursion is left.
    EXPECT_LT(testsupport::peak(left.data() + 11025, 11025), 1e-3f);
    EXPECT_LT(testsupport::peak(right.data() + 11025, 11025), 1e-3f);
}

TEST(CBiquadSection, PeakingAtZeroDbPassesTheSignalUnchanged)
{
    CBiquadSection section;
    section.init();
    section.setup(CBiquadSection::kPeaking, 3000.0f, 0.7f, 0.0f, false);
    EXPECT_FLOAT_EQ(section.b0, 1.0f);
    EXPECT_FLOAT_EQ(section.b1, section.a1);
    EXPECT_FLOAT_EQ(section.b2, section.a2);
    std::vector<float> input = testsupport::noise(2048, 7);
    std::vector<float> output(input.size());
    float* in[2] = {input.data(), input.data()};
    float* out[2] = {output.data(), output.data()};
    section.processStereo(in, out, int32_t(input.size()));
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR(output[i], input[i], 1e-5f) << i;
}

TEST(CBiquadSection, FrequencySetterLimitsWhatItStoresAndTheDesignLimitsFurther)
{
    CBiquadSection low;
    low.init();
    low.setup(CBiquadSection::kLowPass, 100.0f, 0.7f, 0.0f, false);
    low.setFrequency(0.5f);
    EXPECT_FLOAT_EQ(low.frequency, 1.0f);
    CBiquadSection atFive;
    atFive.init();
    atFive.setup(CBiquadSection::kLowPass, 5.0f, 0.7f, 0.0f, false);
    EXPECT_FLOAT_EQ(low.b0, atFive.b0);
    EXPECT_FLOAT_EQ(low.a1, atFive.a1);
    EXPECT_FLOAT_EQ(low.a2, atFive.a2);

    CBiquadSection high;
    high.init();
    high.setup(CBiquadSection::kHighPass, 100.0f, 0.7f, 0.0f, false);
    high.setFrequency(30000.0f);
    EXPECT_FLOAT_EQ(high.frequency, 22050.0f);
    CBiquadSection atTop;
    atTop.init();
    atTop.setup(CBiquadSection::kHighPass, 22000.0f, 0.7f, 0.0f, false);
    EXPECT_FLOAT_EQ(high.b0, atTop.b0);
    EXPECT_FLOAT_EQ(high.a1, atTop.a1);
    EXPECT_FLOAT_EQ(high.a2, atTop.a2);
}

TEST(CBiquadSection, SampleRateChangeRedesignsWithoutLimitingTheStoredFrequencyAgain)
{
    CBiquadSection section;
    section.init();
    section.setup(CBiquadSection::kLowPass, 1000.0f, 0.7071f, 0.0f, false);
    section.setFrequency(20000.0f);
    section.setSampleRate(32000);
    EXPECT_FLOAT_EQ(section.frequency, 20000.0f);
    EXPECT_FLOAT_EQ(section.sampleRate, 32000.0f);
    // At 32 kHz a 1 kHz low-pass is -3 dB at 1 kHz.
    section.setFrequency(1000.0f);
    std::vector<float> input = testsupport::sine(1000.0, 32000.0, 32000);
    std::vector<float> output(input.size());
    float* in[2] = {input.data(), input.data()};
    float* out[2] = {output.data(), output.data()};
    section.processStereo(in, out, int32_t(input.size()));
    EXPECT_NEAR(libfxtest::toDb(libfxtest::toneAmplitude(output, 16000, 16000, 1000.0, 32000.0)), -3.01, 0.05);
}

TEST(CBiquadSection, BandwidthModeSetsTheOctaveWidthOfAPeakButLeavesShelvesAlone)
{
    const double w0 = 2.0 * M_PI * 1000.0 / 44100.0;
    // The cookbook's relation between a bandwidth in octaves and Q.
    const double equivalentQ = 1.0 / (2.0 * std::sinh(std::log(2.0) / 2.0 * 1.0 * w0 / std::sin(w0)));
    CBiquadSection byBandwidth;
    byBandwidth.init();
    byBandwidth.setup(CBiquadSection::kPeaking, 1000.0f, 1.0f, 6.0f, true);
    CBiquadSection byQ;
    byQ.init();
    byQ.setup(CBiquadSection::kPeaking, 1000.0f, float(equivalentQ), 6.0f, false);
    EXPECT_NEAR(byBandwidth.b0, byQ.b0, 1e-6f);
    EXPECT_NEAR(byBandwidth.b2, byQ.b2, 1e-6f);
    EXPECT_NEAR(byBandwidth.a2, byQ.a2, 1e-6f);

    CBiquadSection shelfOn;
    shelfOn.init();
    shelfOn.setup(CBiquadSection::kLowShelf, 500.0f, 1.0f, 6.0f, true);
    CBiquadSection shelfOff;
    shelfOff.init();
    shelfOff.setup(CBiquadSection::kLowShelf, 500.0f, 1.0f, 6.0f, false);
    EXPECT_EQ(shelfOn.b0, shelfOff.b0);
    EXPECT_EQ(shelfOn.b1, shelfOff.b1);
    EXPECT_EQ(shelfOn.a1, shelfOff.a1);
    EXPECT_EQ(shelfOn.a2, shelfOff.a2);
}

TEST(CBiquadSection, ResetStateForgetsThePreviousBlock)
{
    CBiquadSection loud;
    loud.init();
    loud.setup(CBiquadSection::kLowPass, 300.0f, 4.0f, 0.0f, false);
    CBiquadSection fresh = loud;
    std::vector<float> block = testsupport::noise(512, 3, 10.0f);
    std::vector<float> scratch(block.size());
    float* in[2] = {block.data(), block.data()};
    float* out[2] = {scratch.data(), scratch.data()};
    loud.processStereo(in, out, 512);
    loud.resetState();

    std::vector<float> next = testsupport::impulse(256);
    std::vector<float> a(256), b(256);
    float* nextIn[2] = {next.data(), next.data()};
    float* outA[2] = {a.data(), a.data()};
    float* outB[2] = {b.data(), b.data()};
    loud.processStereo(nextIn, outA, 256);
    fresh.processStereo(nextIn, outB, 256);
    EXPECT_EQ(a, b);
}

TEST(CBiquadSection, ChannelsKeepSeparateStatesAndInPlaceWorks)
{
    CBiquadSection section;
    section.init();
    section.setup(CBiquadSection::kBandPassPeak, 800.0f, 2.0f, 0.0f, false);
    std::vector<float> left = testsupport::noise(1024, 11);
    std::vector<float> right(1024, 0.0f);
    std::vector<float> expected(1024);
    CBiquadSection mono = section;
    for (size_t i = 0; i < left.size(); ++i)
        expected[i] = mono.tick(mono.state[0], left[i]);
    float* io[2] = {left.data(), right.data()};
    section.processStereo(io, io, 1024);
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(testsupport::isSilent(right, 0.0f));
}

TEST(CBiquadSection, IsSilentUntilDesignedAndForUnknownTypes)
{
    CBiquadSection section;
    section.init();
    std::vector<float> input = testsupport::noise(256, 5);
    std::vector<float> output(256, 1.0f);
    float* in[2] = {input.data(), input.data()};
    float* out[2] = {output.data(), output.data()};
    section.processStereo(in, out, 256);
    EXPECT_TRUE(testsupport::isSilent(output, 0.0f));

    section.setup(CBiquadSection::kLowPass, 1000.0f, 0.7f, 0.0f, false);
    section.setType(9);
    output.assign(256, 1.0f);
    section.processStereo(in, out, 256);
    EXPECT_TRUE(testsupport::isSilent(output, 0.0f));
}
