/*
 * Checks a biquad section against the analog prototypes its designs come from. Most tests build a
 * section through designed(), stream a test signal through runStereo() and compare the output with
 * a formula or with a second section; sines go through measuredMagnitude(), which reads off one
 * tone's amplitude. The remaining tests read coefficients and stored settings directly, or compare
 * blocks bit for bit. A section carries its filter state from call to call, so tests that need a
 * clean start take a new section, copy one before it has run, or reset it.
 */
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
    // The tangent ratio undoes the frequency warping of the bilinear transform. It is 1 at the
    // design frequency, so s = j there and the denominator shrinks to j/q: a low-pass with q = 2
    // has magnitude 2 at its corner.
    const double omega = std::tan(M_PI * frequency / sampleRate) / std::tan(M_PI * designFrequency / sampleRate);
    const std::complex<double> s(0.0, omega);
    // Dividing by 40 makes A the square root of the linear gain. A peak at its centre gives (A/q)
    // / (1/(Aq)) = A², so 9 dB means A = 1.679 and a gain of 2.818.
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
        // At s = 0 this is A², the full shelf gain, and far above the corner it falls to 1. At s =
        // j numerator and denominator have equal size, which leaves A, half the gain in dB.
        h = A * (s * s + (std::sqrt(A) / q) * s + A) / (A * s * s + (std::sqrt(A) / q) * s + 1.0);
        break;
    case CBiquadSection::kHighShelf:
        // The mirror image of the low shelf: 1 at s = 0 and A² far above the corner.
        h = A * (A * s * s + (std::sqrt(A) / q) * s + 1.0) / (s * s + (std::sqrt(A) / q) * s + A);
        break;
    // An unlisted type leaves h at zero, so the expected magnitude is 0.
    default: break;
    }
    // Phase is dropped, so an all-pass is expected to give 1 at every frequency: its numerator is
    // the conjugate of its denominator.
    return std::abs(h);
}

// The sample rate stays as init() leaves it, and callers here reckon with 44.1 kHz. A test for
// another rate has to call setSampleRate() itself.
CBiquadSection designed(int type, float frequency, float q, float gainDb, bool bandwidthMode = false)
{
    CBiquadSection section;
    section.init();
    section.setup(type, frequency, q, gainDb, bandwidthMode);
    return section;
}

// Both channels through the section; returns channel 0's output.
std::vector<float> runStereo(CBiquadSection& section, const std::vector<float>& left, const std::vector<float>& right)
{
    std::vector<float> outLeft(left.size()), outRight(right.size());
    // The input pointers are non-const in the call, hence the casts. Output goes to separate
    // buffers, so callers can reuse their input afterwards. `right` must be at least as long as
    // `left`, whose size sets the frame count.
    float* in[2] = {const_cast<float*>(left.data()), const_cast<float*>(right.data())};
    float* out[2] = {outLeft.data(), outRight.data()};
    section.processStereo(in, out, int32_t(left.size()));
    return outLeft;
}

// Runs a sine through channel 0 and measures its amplitude after the transient has settled.
double measuredMagnitude(CBiquadSection& section, double frequency, double sampleRate)
{
    // 441-frame windows hold whole cycles of every multiple of 100 Hz at 44.1 kHz (and of
    // 200 Hz at 88.2 kHz and so on); the first 0.2 s let the filter settle.
    const size_t settle = size_t(sampleRate * 0.2);
    // The rate is rounded to a whole multiple of 44.1 kHz: 88200 gives 2.5, cut to 2, so 17640
    // samples or 0.2 s. A rate such as 48000 would round to 1 and give 8820 samples, 18.375 cycles
    // of 100 Hz, and the partial cycle would upset the measurement.
    const size_t window = 20 * 441 * size_t(sampleRate / 44100.0 + 0.5);
    const std::vector<float> input = testsupport::sine(frequency, sampleRate, settle + window);
    const std::vector<float> output = runStereo(section, input, std::vector<float>(input.size(), 0.0f));
    return libfxtest::toneAmplitude(output, settle, window, frequency, sampleRate);
}

// One design to measure. The name also becomes the suffix of the generated test, so it must be
// unique and hold only letters, digits and underscores.
struct ResponseCase {
    const char* name;
    int type;
    double designFrequency;
    double q;
    double gainDb;
    double sampleRate;
};

// Sample rates here must be whole multiples of 44.1 kHz to suit the window in measuredMagnitude().
// The gain enters the expected curve for the peaking and shelf types only.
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

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// ResponseCase; without it a failure would print the row as raw bytes.
void PrintTo(const ResponseCase& row, std::ostream* os)
{
    *os << row.name;
}

class CBiquadSectionResponse : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(CBiquadSectionResponse, MagnitudeFollowsTheDesignAtSeveralFrequencies)
{
    const ResponseCase& row = GetParam();
    const double scale = row.sampleRate / 44100.0;
    for (double base : {100.0, 300.0, 700.0, 1000.0, 2000.0, 5000.0, 12000.0}) {
        // At 88.2 kHz the test tones double, so the lowest is 200 Hz and still takes 441 samples
        // per cycle.
        const double frequency = base * (scale > 1.5 ? 2.0 : 1.0);
        SCOPED_TRACE(testing::Message() << frequency << " Hz");
        // A new section for each tone keeps the ringing of the previous one out of the
        // measurement.
        CBiquadSection section;
        section.init();
        section.setSampleRate(int32_t(row.sampleRate));
        section.setup(row.type, float(row.designFrequency), float(row.q), float(row.gainDb), false);
        const double expected = expectedMagnitude(row.type, frequency, row.designFrequency, row.sampleRate, row.q,
                                                  row.gainDb);
        const double measured = measuredMagnitude(section, frequency, row.sampleRate);
        // Below -40 dB a ratio in dB blows up small absolute errors, and at the notch's centre the
        // expected value is practically zero. Such points, like the 1 kHz low-pass at 12 kHz
        // (about 0.0039), are compared as plain amplitudes.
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
        CBiquadSection section = designed(row.type, 1000.0f, float(row.q), float(row.gainDb), false);
        // Dividing by the expected gain makes the tolerance relative: 0.6 % is about 0.05 dB,
        // whatever the row's gain.
        EXPECT_NEAR(measuredMagnitude(section, 1000.0, 44100.0) / row.expected, 1.0, 0.006);
    }
}

TEST(CBiquadSection, NotchRemovesASteadySineAtItsFrequency)
{
    CBiquadSection section = designed(CBiquadSection::kNotch, 1000.0f, 2.0f, 0.0f, false);
    std::vector<float> left = testsupport::sine(1000.0, 44100.0, 22050);
    std::vector<float> right = left;
    // Input and output are the same buffers, so this also covers in-place processing; the equal
    // right channel shows that the second state settles as well.
    float* io[2] = {left.data(), right.data()};
    section.processStereo(io, io, int32_t(left.size()));
    // After 0.25 s of settling only rounding noise of the float recursion is left.
    EXPECT_LT(testsupport::peak(left.data() + 11025, 11025), 1e-3f);
    EXPECT_LT(testsupport::peak(right.data() + 11025, 11025), 1e-3f);
}

TEST(CBiquadSection, PeakingAtZeroDbPassesTheSignalUnchanged)
{
    CBiquadSection section = designed(CBiquadSection::kPeaking, 3000.0f, 0.7f, 0.0f, false);
    // With A = 1 the numerator equals the denominator, so after normalising b0 is 1 and the other
    // pairs match. The output is still compared with a tolerance, because the float recursion
    // rounds although poles and zeros cancel.
    EXPECT_FLOAT_EQ(section.b0, 1.0f);
    EXPECT_FLOAT_EQ(section.b1, section.a1);
    EXPECT_FLOAT_EQ(section.b2, section.a2);
    const std::vector<float> input = testsupport::noise(2048, 7);
    const std::vector<float> output = runStereo(section, input, input);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR(output[i], input[i], 1e-5f) << i;
}

TEST(CBiquadSection, FrequencySetterLimitsWhatItStoresAndTheDesignLimitsFurther)
{
    struct Row {
        const char* name;
        int type;
        float set;
        float stored;
        float designedAt;
    } rows[] = {
        {"below 1 Hz stores 1 Hz and designs at 5 Hz", CBiquadSection::kLowPass, 0.5f, 1.0f, 5.0f},
        {"above Nyquist stores Nyquist and designs at 22 kHz", CBiquadSection::kHighPass, 30000.0f, 22050.0f, 22000.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Designed at 100 Hz first, so a match with the reference can only come from
        // setFrequency() redesigning the filter. The stored value and the designed corner differ
        // on purpose: 30000 is kept as 22050 but designed at 22000.
        CBiquadSection section = designed(row.type, 100.0f, 0.7f, 0.0f);
        section.setFrequency(row.set);
        EXPECT_FLOAT_EQ(section.frequency, row.stored);
        const CBiquadSection reference = designed(row.type, row.designedAt, 0.7f, 0.0f);
        EXPECT_FLOAT_EQ(section.b0, reference.b0);
        EXPECT_FLOAT_EQ(section.a1, reference.a1);
        EXPECT_FLOAT_EQ(section.a2, reference.a2);
    }
}

TEST(CBiquadSection, SampleRateChangeRedesignsWithoutLimitingTheStoredFrequencyAgain)
{
    CBiquadSection section = designed(CBiquadSection::kLowPass, 1000.0f, 0.7071f, 0.0f, false);
    section.setFrequency(20000.0f);
    // 20 kHz lies above the new Nyquist of 16 kHz, yet the stored value must survive, as the next
    // check shows.
    section.setSampleRate(32000);
    EXPECT_FLOAT_EQ(section.frequency, 20000.0f);
    EXPECT_FLOAT_EQ(section.sampleRate, 32000.0f);
    // At 32 kHz a 1 kHz low-pass is -3 dB at 1 kHz.
    section.setFrequency(1000.0f);
    // One second of signal, of which the second half is measured: 16000 samples at 32 per cycle
    // are exactly 500 cycles.
    const std::vector<float> input = testsupport::sine(1000.0, 32000.0, 32000);
    const std::vector<float> output = runStereo(section, input, input);
    EXPECT_NEAR(libfxtest::toDb(libfxtest::toneAmplitude(output, 16000, 16000, 1000.0, 32000.0)), -3.01, 0.05);
}

TEST(CBiquadSection, BandwidthModeSetsTheOctaveWidthOfAPeakButLeavesShelvesAlone)
{
    // For one octave at 1 kHz this gives a Q of about 1.409. The factor 1.0 in the formula is the
    // bandwidth and has to match the 1.0f passed as q to the bandwidth design below.
    const double w0 = 2.0 * M_PI * 1000.0 / 44100.0;
    // The cookbook's relation between a bandwidth in octaves and Q.
    const double equivalentQ = 1.0 / (2.0 * std::sinh(std::log(2.0) / 2.0 * 1.0 * w0 / std::sin(w0)));
    CBiquadSection byBandwidth = designed(CBiquadSection::kPeaking, 1000.0f, 1.0f, 6.0f, true);
    CBiquadSection byQ = designed(CBiquadSection::kPeaking, 1000.0f, float(equivalentQ), 6.0f, false);
    EXPECT_NEAR(byBandwidth.b0, byQ.b0, 1e-6f);
    EXPECT_NEAR(byBandwidth.b2, byQ.b2, 1e-6f);
    EXPECT_NEAR(byBandwidth.a2, byQ.a2, 1e-6f);

    // Exact equality is right here: the flag must not enter a shelf's arithmetic at all, so both
    // designs compute the same floats.
    CBiquadSection shelfOn = designed(CBiquadSection::kLowShelf, 500.0f, 1.0f, 6.0f, true);
    CBiquadSection shelfOff = designed(CBiquadSection::kLowShelf, 500.0f, 1.0f, 6.0f, false);
    EXPECT_EQ(shelfOn.b0, shelfOff.b0);
    EXPECT_EQ(shelfOn.b1, shelfOff.b1);
    EXPECT_EQ(shelfOn.a1, shelfOff.a1);
    EXPECT_EQ(shelfOn.a2, shelfOff.a2);
}

TEST(CBiquadSection, ResetStateForgetsThePreviousBlock)
{
    CBiquadSection loud = designed(CBiquadSection::kLowPass, 300.0f, 4.0f, 0.0f, false);
    // Copied before any audio runs, so it has the same coefficients and an untouched state. At 300
    // Hz and Q 4 the ringing decays with a time constant of about 187 samples, so leftovers of the
    // loud block would show within the 256 compared.
    CBiquadSection fresh = loud;
    const std::vector<float> block = testsupport::noise(512, 3, 10.0f);
    runStereo(loud, block, block);
    loud.resetState();

    const std::vector<float> next = testsupport::impulse(256);
    EXPECT_EQ(runStereo(loud, next, next), runStereo(fresh, next, next));
}

TEST(CBiquadSection, ChannelsKeepSeparateStatesAndInPlaceWorks)
{
    CBiquadSection section = designed(CBiquadSection::kBandPassPeak, 800.0f, 2.0f, 0.0f, false);
    std::vector<float> left = testsupport::noise(1024, 11);
    std::vector<float> right(1024, 0.0f);
    std::vector<float> expected(1024);
    // The copy is driven one sample at a time through tick() before `left` is overwritten in
    // place. The match must be bit exact, which ties processStereo() to the same arithmetic as
    // tick(); silence on the right shows that nothing leaks across.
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
    const std::vector<float> input = testsupport::noise(256, 5);
    EXPECT_TRUE(testsupport::isSilent(runStereo(section, input, input), 0.0f));

    section.setup(CBiquadSection::kLowPass, 1000.0f, 0.7f, 0.0f, false);
    // A working low-pass is in force at this point, so silence afterwards means that the unknown
    // type replaced its coefficients rather than leaving them in use.
    section.setType(9);
    EXPECT_TRUE(testsupport::isSilent(runStereo(section, input, input), 0.0f));
}

}  // namespace
