/*
 * Tests CSampleRateConverter, which carries blocks between an outer rate (the input rate) and an
 * inner one (the output rate) through one channel table. The way in is writeInput, which fills the
 * first table entries and returns the inner frame count; the way out is readOutput, which takes
 * its frames from the entries at kOutputChannelOffset. readOutput receives no count, so a call to
 * writeInput or getInputFramesFor has to come before it for each block. The tests cover frame
 * counts, gain, phase, silence after a reset, equality of the ways to configure, and memory use.
 */
#include "libFX/libFXToolSampleRateConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CORE/TraceLines.h"
#include "LibFXTestSupport.h"
#include "support/PageWriteCounter.h"
#include "support/TestSupport.h"

using libFX::CSampleRateConverter;

namespace {

constexpr double kEngineRate = 44100.0;
// Table index of the first output channel: the caller leaves inner frames for readOutput at kOut +
// channel, while writeInput delivers at the plain channel index.
constexpr int32_t kOut = CSampleRateConverter::kOutputChannelOffset;

// The host-output pattern of the instrument core.
void setUpHostOutput(CSampleRateConverter& converter, double hostRate, int32_t maxBlock)
{
    // The host is the input side even though audio flows towards it here, because input and output
    // rate name the outer and inner side, not the direction of the signal.
    converter.setInputRate(float(hostRate));
    converter.setOutputRate(float(kEngineRate));
    converter.setMaxBlockSize(maxBlock);
}

struct StereoRender {
    std::vector<float> left;
    std::vector<float> right;
};

// The engine renders a 1 kHz sine (left) and a half-level 1 kHz cosine (right) at 44.1 kHz in
// the blocks the converter asks for; the host receives random block sizes, odd ones and 1 too.
StereoRender renderHostOutput(double hostRate, double seconds, uint32_t seed)
{
    CSampleRateConverter converter(2);
    setUpHostOutput(converter, hostRate, 512);
    // A fixed seed makes the random block sizes the same on every run, so a failure can be
    // repeated.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> blockSize(1, 512);
    const size_t total = size_t(hostRate * seconds);
    StereoRender out;
    out.left.resize(total);
    out.right.resize(total);
    int64_t engineFrame = 0;
    size_t written = 0;
    while (written < total) {
        // The last block is cut to what is left, so the writes end exactly at the end of the
        // vectors.
        const int32_t frames = int32_t(std::min<size_t>(size_t(blockSize(random)), total - written));
        // This call settles how many engine frames the coming readOutput will use. Rendering any
        // other number would lose or repeat frames and shift the phase of the tone.
        const int32_t inner = converter.getInputFramesFor(frames);
        // EXPECT is used because gtest's ASSERT macros need a void function, and this one returns
        // the render.
        EXPECT_LE(inner, converter.getMaxInnerBlockSize());
        float** table = converter.getChannelTable();
        // The frame counter runs on across blocks, so the sine has no phase jump at block borders
        // that could be mistaken for a converter error.
        for (int32_t i = 0; i < inner; ++i, ++engineFrame) {
            const double phase = 2.0 * M_PI * 1000.0 * double(engineFrame) / kEngineRate;
            table[kOut][i] = float(std::sin(phase));
            table[kOut + 1][i] = float(0.5 * std::cos(phase));
        }
        float* destination[2] = {out.left.data() + written, out.right.data() + written};
        converter.readOutput(destination);
        written += size_t(frames);
    }
    return out;
}

// Complex amplitude of the 1 kHz component over consecutive windows of 100 cycles each.
std::vector<std::complex<double>> toneWindows(const std::vector<float>& signal, double rate, size_t skip)
{
    // A tenth of a second holds 100 whole cycles of 1 kHz, for example 4800 frames at 48 kHz.
    // Whole cycles let the phase reference restart at zero in each window without moving the
    // result.
    const size_t window = size_t(rate / 10.0);
    std::vector<std::complex<double>> result;
    for (size_t start = skip; start + window <= signal.size(); start += window) {
        std::complex<double> sum = 0.0;
        for (size_t i = 0; i < window; ++i)
            sum += double(signal[start + i]) * std::polar(1.0, -2.0 * M_PI * 1000.0 * double(i) / rate);
        // A real sine of amplitude A sums to A x window / 2 against the complex tone, so this
        // factor gives back A.
        result.push_back(sum * (2.0 / double(window)));
    }
    return result;
}

const double kHostRates[] = {44100.0, 48000.0, 88200.0, 96000.0, 192000.0};

}  // namespace

TEST(CSampleRateConverter, ConstructionDefaultsAndChannelTable)
{
    // A count of zero or less falls back to stereo.
    for (int32_t count : {0, -3}) {
        CSampleRateConverter converter(count);
        EXPECT_EQ(converter.getNumChannels(), 2);
    }
    CSampleRateConverter converter(3);
    EXPECT_FLOAT_EQ(converter.getInputRate(), 44100.0f);
    EXPECT_FLOAT_EQ(converter.getOutputRate(), 44100.0f);
    EXPECT_EQ(converter.getRequestedFrames(), 512);
    EXPECT_EQ(converter.getInnerFrames(), 512);
    EXPECT_EQ(converter.getMaxBlockSize(), 1024);
    EXPECT_EQ(converter.getMaxInnerBlockSize(), 1024);
    float** table = converter.getChannelTable();
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_NE(table[i], nullptr);
        EXPECT_NE(table[kOut + i], nullptr);
        EXPECT_NE(table[i], table[kOut + i]);
    }
    // Entries past the last channel are null in both halves of the table, so a table index has to
    // stay below the channel count.
    EXPECT_EQ(table[3], nullptr);
    EXPECT_EQ(table[kOut + 3], nullptr);
    EXPECT_FALSE(converter.getWayInKernel(0)->isReady());
    EXPECT_FALSE(converter.getWayOutKernel(2)->isReady());
    EXPECT_EQ(converter.getWayInKernel(3), nullptr);

    // Not yet ready: both transfers copy.
    std::vector<float> a = testsupport::noise(300, 1), b = testsupport::noise(300, 2), c = testsupport::noise(300, 3);
    float* input[3] = {a.data(), b.data(), c.data()};
    // The frame count given here is also the one that readOutput uses below, since nothing else
    // tells it about the 300 frames.
    EXPECT_EQ(converter.writeInput(input, 300), 300);
    EXPECT_EQ(std::vector<float>(table[1], table[1] + 300), b);
    std::vector<float> out(300 * 3);
    float* destination[3] = {out.data(), out.data() + 300, out.data() + 600};
    for (int32_t c2 = 0; c2 < 3; ++c2)
        std::copy(input[c2], input[c2] + 300, table[kOut + c2]);
    converter.readOutput(destination);
    // The third channel stands for the rest: its frames must arrive without any gain or delay.
    EXPECT_EQ(std::vector<float>(out.begin() + 600, out.end()), c);
}

TEST(CSampleRateConverter, RefusedChannelCountPassesFramesThrough)
{
    // Prints whatever earlier tests left in the queue, so that the capture holds only text from
    // this converter.
    Core::Trace::flush();
    testing::internal::CaptureStderr();
    CSampleRateConverter converter(100);
    // The text goes through the trace queue; the writer would print it a moment later.
    Core::Trace::flush();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("m_NumChannels < kMaxChannels"), std::string::npos);
    // The refused count leaves the converter without kernels, yet its channel table still serves
    // all 100 channels, as the check of entry 99 shows.
    EXPECT_EQ(converter.getWayInKernel(0), nullptr);
    converter.setInputRate(48000.0f);
    converter.setOutputRate(44100.0f);
    converter.setMaxBlockSize(256);

    std::vector<std::vector<float>> channels(100, testsupport::noise(256, 9));
    std::vector<float*> pointers;
    for (auto& channel : channels)
        pointers.push_back(channel.data());
    EXPECT_EQ(converter.writeInput(pointers.data(), 256), 256);
    float** table = converter.getChannelTable();
    EXPECT_EQ(std::vector<float>(table[99], table[99] + 256), channels[99]);

    std::vector<std::vector<float>> out(100, std::vector<float>(256));
    std::vector<float*> destination;
    for (auto& channel : out)
        destination.push_back(channel.data());
    for (int32_t i = 0; i < 100; ++i)
        std::copy(channels[size_t(i)].begin(), channels[size_t(i)].end(), table[kOut + i] ? table[kOut + i] : table[0]);
    // With kernels this would be fewer frames at 48 kHz against 44.1 kHz; without them one frame
    // out needs exactly one frame in.
    EXPECT_EQ(converter.getInputFramesFor(256), 256);
    converter.readOutput(destination.data());
    EXPECT_EQ(out[0], channels[0]);
    converter.reset();
    EXPECT_TRUE(testsupport::isSilent(table[0], 256, 0.0f));
}

TEST(CSampleRateConverter, MaximumInnerBlockFollowsTheRateRatio)
{
    CSampleRateConverter converter(2);
    setUpHostOutput(converter, 48000.0, 512);
    EXPECT_EQ(converter.getMaxBlockSize(), 512);
    // 512 x 44100 / 48000 = 470.4, truncated to 470, plus 32 spare frames. The oversampler below
    // has the same 32 on top of 128 x 4.
    EXPECT_EQ(converter.getMaxInnerBlockSize(), 502);
    // A largest block of zero is ignored, and the earlier 512 stays.
    converter.setMaxBlockSize(0);
    EXPECT_EQ(converter.getMaxBlockSize(), 512);

    CSampleRateConverter oversampler(2);
    // The rates are set in the opposite order to setUpHostOutput; the sizes must depend on the
    // final values, not on the order.
    oversampler.setOutputRate(176400.0f);
    oversampler.setInputRate(44100.0f);
    oversampler.setMaxBlockSize(128);
    EXPECT_EQ(oversampler.getMaxInnerBlockSize(), 128 * 4 + 32);
    EXPECT_TRUE(oversampler.getWayInKernel(1)->isReady());
    EXPECT_TRUE(oversampler.getWayOutKernel(1)->isReady());
}

TEST(CSampleRateConverter, BlockClockAt48kHz)
{
    CSampleRateConverter converter(2);
    setUpHostOutput(converter, 48000.0, 1024);
    const double step = 48000.0 / 44100.0;
    // The step is how many host frames one engine frame covers, here about 1.0884.
    EXPECT_DOUBLE_EQ(converter.getWayInKernel(0)->getStep(), step);
    EXPECT_EQ(converter.getInputFramesFor(512), 470);
    EXPECT_EQ(converter.getInnerFrames(), 470);
    EXPECT_EQ(converter.getRequestedFrames(), 512);
    // The clock starts at 2, moves on by 470 steps (511.565) and gives back the 512 host frames,
    // which leaves 1.565. Carrying this fraction into the next block keeps the counts from
    // drifting.
    EXPECT_DOUBLE_EQ(converter.getWayInKernel(0)->getPosition(), 2.0 + 470.0 * step - 512.0);
}

TEST(CSampleRateConverter, BlockClockStaysExactOverLongRuns)
{
    for (double hostRate : kHostRates) {
        SCOPED_TRACE(hostRate);
        CSampleRateConverter converter(2);
        setUpHostOutput(converter, hostRate, 2048);
        const double step = hostRate / kEngineRate;
        std::mt19937 random{static_cast<uint32_t>(hostRate)};
        std::uniform_int_distribution<int32_t> blockSize(1, 2048);
        int64_t hostFrames = 0;
        int64_t engineFrames = 0;
        double worst = 0.0;
        // About 2.5 hours of host audio at 44.1 kHz, in a quarter of a million blocks.
        for (int32_t block = 0; block < 250000; ++block) {
            const int32_t frames = blockSize(random);
            const int32_t inner = converter.getInputFramesFor(frames);
            // The count may be zero, since a host block shorter than one step does not always need
            // a new engine frame.
            ASSERT_GE(inner, 0);
            ASSERT_LE(inner, converter.getMaxInnerBlockSize());
            hostFrames += frames;
            engineFrames += inner;
            // The error is taken on running totals, so even a tiny rounding loss per block would
            // add up over the run and break the bound.
            worst = std::max(worst, std::fabs(double(engineFrames) * step - double(hostFrames)));
        }
        // The engine frames stand for the host frames to within the clock's fractional position.
        EXPECT_LE(worst, step + 1.0);
    }
}

TEST(CSampleRateConverter, HostOutputDeliversASineAtItsFrequencyWithTheConvertersGain)
{
    for (double hostRate : kHostRates) {
        SCOPED_TRACE(hostRate);
        const StereoRender render = renderHostOutput(hostRate, 1.5, 42);
        // Rates that differ lose 5% in the output ring; equal rates are a plain copy.
        const double gain = hostRate == kEngineRate ? 1.0 : 0.95;
        // Leaves out the first 50 ms, 2400 frames at 48 kHz, so that the silent lead and the
        // start-up do not enter the measurement.
        const size_t skip = size_t(hostRate * 0.05);
        const std::vector<float> steady(render.left.begin() + long(skip), render.left.end());
        EXPECT_NEAR(testsupport::zeroCrossingFrequency(steady, hostRate), 1000.0, 1.0);
        const auto left = toneWindows(render.left, hostRate, skip);
        const auto right = toneWindows(render.right, hostRate, skip);
        // The 1.45 s that remain give 14 windows. Requiring ten keeps the loop below from passing
        // on an empty list.
        ASSERT_GE(left.size(), 10u);
        for (size_t w = 0; w < left.size(); ++w) {
            // Cubic interpolation of a 1 kHz sine: gain within 0.1%.
            EXPECT_NEAR(std::abs(left[w]), gain, 1e-3 * gain) << w;
            EXPECT_NEAR(std::abs(right[w]), 0.5 * gain, 1e-3 * gain) << w;
            // Windows of whole cycles: the phase stays put unless frames were lost or repeated
            // (one frame at 192 kHz would move it by 0.033 rad).
            EXPECT_NEAR(std::arg(left[w] / left[0]), 0.0, 3e-3) << w;
            // The right channel keeps its quarter cycle ahead of the left.
            EXPECT_NEAR(std::arg(right[w] / left[w]), M_PI / 2.0, 3e-3) << w;
        }
        EXPECT_TRUE(testsupport::allFinite(render.left));
    }
}

TEST(CSampleRateConverter, EqualRatesPassFramesUnchanged)
{
    CSampleRateConverter converter(2);
    setUpHostOutput(converter, 44100.0, 512);
    // Sets the frame count for the readOutput below, and shows that equal rates ask for one engine
    // frame per host frame.
    EXPECT_EQ(converter.getInputFramesFor(317), 317);
    std::vector<float> a = testsupport::noise(317, 4), b = testsupport::noise(317, 5);
    float** table = converter.getChannelTable();
    std::copy(a.begin(), a.end(), table[kOut]);
    std::copy(b.begin(), b.end(), table[kOut + 1]);
    std::vector<float> left(317), right(317);
    float* destination[2] = {left.data(), right.data()};
    converter.readOutput(destination);
    // Exact equality rules out the 0.95 ring gain and the lead, so equal rates have to bypass the
    // kernels.
    EXPECT_EQ(left, a);
    EXPECT_EQ(right, b);

    float* input[2] = {a.data(), b.data()};
    EXPECT_EQ(converter.writeInput(input, 317), 317);
    EXPECT_EQ(std::vector<float>(table[1], table[1] + 317), b);
}

// A caller may render past a converter that only copies: exactly while the rates are equal.
TEST(CSampleRateConverter, CopiesOutputExactlyWhileTheRatesAreEqual)
{
    CSampleRateConverter converter(2);
    const struct {
        double hostRate;
        // The rate goes back to 44100 after two converting rates, so an answer that sticks after
        // the first change would fail.
        bool copies;
    } rows[] = {{44100.0, true}, {48000.0, false}, {22050.0, false}, {44100.0, true}, {96000.0, false}};
    for (const auto& row : rows) {
        setUpHostOutput(converter, row.hostRate, 256);
        EXPECT_EQ(converter.copiesOutput(), row.copies) << row.hostRate;
    }
    // Without kernels every rate passes the frames unchanged.
    Core::Trace::flush();
    // The capture keeps the expected message about the refused channel count out of the test
    // output; its text is checked in another test, so it is dropped here.
    testing::internal::CaptureStderr();
    CSampleRateConverter refused(100);
    Core::Trace::flush();
    testing::internal::GetCapturedStderr();
    setUpHostOutput(refused, 48000.0, 256);
    EXPECT_TRUE(refused.copiesOutput());
}

TEST(CSampleRateConverter, OutputStartsWithTheRingLeadOfSilence)
{
    struct Row {
        double hostRate;
        int32_t lead;
    } rows[] = {{48000.0, 5}, {88200.0, 8}, {96000.0, 9}, {192000.0, 17}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hostRate);
        CSampleRateConverter converter(2);
        setUpHostOutput(converter, row.hostRate, 256);
        EXPECT_EQ(converter.getWayOutKernel(0)->getLead(), row.lead);
        std::vector<float> left(256), right(256);
        float* destination[2] = {left.data(), right.data()};
        // The first pass starts from a new converter and the second from a reset one; both have to
        // begin with the same silence.
        for (int32_t pass = 0; pass < 2; ++pass) {
            const int32_t inner = converter.getInputFramesFor(256);
            float** table = converter.getChannelTable();
            // With a constant 1 as input, zeros at the start of the output can come only from the
            // lead and not from the signal.
            std::fill(table[kOut], table[kOut] + inner, 1.0f);
            std::fill(table[kOut + 1], table[kOut + 1] + inner, 1.0f);
            converter.readOutput(destination);
            EXPECT_TRUE(testsupport::isSilent(left.data(), size_t(row.lead), 0.0f));
            EXPECT_NEAR(left.back(), 0.95f, 1e-4f);
            converter.reset();  // the lead comes back
        }
    }
}

TEST(CSampleRateConverter, ConstantInputSettlesAtTheOutputGain)
{
    // The rows cover an inner rate below the outer one, where the way in filters and decimates,
    // and above it, where the filtering falls to the way out.
    struct Row {
        const char* name;
        float outer;
        float inner;
        int32_t block;
    } rows[] = {
        {"host 48 kHz", 48000.0f, 44100.0f, 480},
        {"host 192 kHz", 192000.0f, 44100.0f, 1024},
        {"host 32 kHz", 32000.0f, 44100.0f, 300},
        {"oversampling by 4", 44100.0f, 176400.0f, 128},
        {"oversampling by 2", 44100.0f, 88200.0f, 2048},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSampleRateConverter converter(2);
        converter.setOutputRate(row.inner);
        converter.setInputRate(row.outer);
        converter.setMaxBlockSize(row.block);
        std::vector<float> ones(size_t(row.block), 1.0f);
        std::vector<float> left(size_t(row.block)), right(size_t(row.block));
        float* input[2] = {ones.data(), ones.data()};
        float* destination[2] = {left.data(), right.data()};
        // Forty blocks are at least 5120 frames, enough for the filters to settle; only the last
        // block is left in the buffers and checked.
        for (int32_t b = 0; b < 40; ++b) {
            const int32_t inner = converter.writeInput(input, row.block);
            float** table = converter.getChannelTable();
            // Stands in for an effect that changes nothing: the produced frames move from the
            // input half of the table to the output half, where readOutput looks for them.
            std::copy(table[0], table[0] + inner, table[kOut]);
            std::copy(table[1], table[1] + inner, table[kOut + 1]);
            converter.readOutput(destination);
        }
        // The low-pass has unity gain at DC and the interpolator passes it; the ring takes 5%.
        for (float value : left)
            ASSERT_NEAR(value, 0.95f, 1e-4f);
        EXPECT_NEAR(right.back(), 0.95f, 1e-4f);
    }
}

TEST(CSampleRateConverter, OversamplingRoundTripKeepsFrameCountsAndTheSine)
{
    CSampleRateConverter converter(2);
    converter.setOutputRate(176400.0f);
    converter.setInputRate(44100.0f);
    converter.setMaxBlockSize(128);
    std::mt19937 random(5);
    std::uniform_int_distribution<int32_t> blockSize(1, 128);
    const size_t total = 44100;
    const std::vector<float> source = testsupport::sine(1000.0, kEngineRate, total);
    std::vector<float> inner;
    std::vector<float> output(total);
    int64_t innerFrames = 0;
    for (size_t done = 0; done < total;) {
        const int32_t frames = int32_t(std::min<size_t>(size_t(blockSize(random)), total - done));
        float* input[2] = {const_cast<float*>(source.data()) + done, const_cast<float*>(source.data()) + done};
        // The count differs between calls, so the number returned has to be used for the copies
        // below instead of 4 x frames.
        const int32_t produced = converter.writeInput(input, frames);
        ASSERT_LE(produced, converter.getMaxInnerBlockSize());
        innerFrames += produced;
        // The first frame of a fresh kernel lies two input samples before the block, so the
        // count trails four per input frame by three, and never drifts from there.
        const int64_t lag = 4 * int64_t(done + size_t(frames)) - innerFrames;
        ASSERT_GE(lag, 3);
        ASSERT_LE(lag, 4);
        float** table = converter.getChannelTable();
        inner.insert(inner.end(), table[0], table[0] + produced);
        std::copy(table[0], table[0] + produced, table[kOut]);
        std::copy(table[1], table[1] + produced, table[kOut + 1]);
        // Both channels carry the same sine, so they can share one destination without spoiling
        // the result.
        float* destination[2] = {output.data() + done, output.data() + done};
        converter.readOutput(destination);
        done += size_t(frames);
    }
    // Inside, the same sine at four times the rate.
    const std::vector<float> innerSteady(inner.begin() + 17640, inner.end());
    EXPECT_NEAR(testsupport::zeroCrossingFrequency(innerSteady, 176400.0), 1000.0, 1.0);
    EXPECT_NEAR(libfxtest::toneAmplitude(inner, 17640, 17640 * 5, 1000.0, 176400.0), 1.0, 1e-3);
    // Back outside at 0.95 times the decimating low-pass (Q 1.25 at 22,050 Hz, which lifts
    // 1 kHz by a hair), with its phase held steady.
    const double omega = std::tan(M_PI * 1000.0 / 176400.0) / std::tan(M_PI * 22050.0 / 176400.0);
    const double lowPass = 1.0 / std::abs(std::complex<double>(1.0 - omega * omega, 0.8 * omega));
    const auto windows = toneWindows(output, kEngineRate, 4410);
    for (size_t w = 0; w < windows.size(); ++w) {
        EXPECT_NEAR(std::abs(windows[w]), 0.95 * lowPass, 5e-4) << w;
        EXPECT_NEAR(std::arg(windows[w] / windows[0]), 0.0, 3e-3) << w;
    }
}

TEST(CSampleRateConverter, DecimatingWayInFiltersAboveTheInnerBand)
{
    // An effect engine at 44.1 kHz inside a 96 kHz host: what the inner rate cannot hold is
    // filtered before it is read at the lower rate.
    struct Row {
        double frequency;
        double atLeast;
        // Read at 44.1 kHz, a 40 kHz tone would fold down to 4.1 kHz. The second row therefore
        // limits what may be left of it to a tenth, while the first makes sure that 1 kHz passes
        // untouched.
        double atMost;
    } rows[] = {{1000.0, 0.999, 1.001}, {40000.0, 0.0, 0.1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frequency);
        CSampleRateConverter converter(2);
        converter.setOutputRate(44100.0f);
        converter.setInputRate(96000.0f);
        converter.setMaxBlockSize(960);
        const std::vector<float> source = testsupport::sine(row.frequency, 96000.0, 96000);
        std::vector<float> inner;
        for (size_t done = 0; done < source.size(); done += 960) {
            float* input[2] = {const_cast<float*>(source.data()) + done, const_cast<float*>(source.data()) + done};
            const int32_t produced = converter.writeInput(input, 960);
            inner.insert(inner.end(), converter.getChannelTable()[0], converter.getChannelTable()[0] + produced);
        }
        // The first 0.1 s of inner frames is skipped, so an overshoot at the start of the sine
        // does not count as its level.
        const double peakLevel = testsupport::peak(inner.data() + 4410, inner.size() - 4410);
        EXPECT_GE(peakLevel, row.atLeast);
        EXPECT_LE(peakLevel, row.atMost);
    }
}

TEST(CSampleRateConverter, RateSetterIgnoresNonsenseButStillClearsAllState)
{
    CSampleRateConverter converter(2);
    setUpHostOutput(converter, 96000.0, 256);
    std::vector<float> left(256), right(256);
    float* destination[2] = {left.data(), right.data()};
    // Fills the ring and moves the clock away from its start, so that there is state for the
    // refused setter to clear.
    for (int32_t b = 0; b < 4; ++b) {
        const int32_t inner = converter.getInputFramesFor(256);
        std::fill(converter.getChannelTable()[kOut], converter.getChannelTable()[kOut] + inner, 1.0f);
        converter.readOutput(destination);
    }
    EXPECT_NE(converter.getWayInKernel(0)->getPosition(), 2.0);
    // The value is refused, but the call still acts as a reset: the clock returns to 2 and the
    // channel buffers become silent. A caller must not expect the signal to run on through such a
    // call.
    converter.setInputRate(0.0f);
    EXPECT_FLOAT_EQ(converter.getInputRate(), 96000.0f);
    EXPECT_DOUBLE_EQ(converter.getWayInKernel(0)->getPosition(), 2.0);
    EXPECT_TRUE(testsupport::isSilent(converter.getChannelTable()[kOut], size_t(converter.getMaxInnerBlockSize()), 0.0f));
    // The old ring content is gone: only the fresh lead and the new input's ramp appear.
    const int32_t inner = converter.getInputFramesFor(256);
    // Only zeros go in, so a sample other than zero in the output would have to come from the ones
    // played earlier.
    std::fill(converter.getChannelTable()[kOut], converter.getChannelTable()[kOut] + inner, 0.0f);
    converter.readOutput(destination);
    EXPECT_TRUE(testsupport::isSilent(left, 0.0f));
    converter.setOutputRate(-5.0f);
    EXPECT_FLOAT_EQ(converter.getOutputRate(), 44100.0f);
}

namespace {

// A one-second sine through writeInput, the inner frames straight back through readOutput.
std::vector<float> roundTrip(CSampleRateConverter& converter, int32_t maxBlock)
{
    // The generator restarts from the same seed on each call, so two converters with the same
    // largest block get the same block sequence. Without that their outputs could not be compared
    // bit for bit.
    std::mt19937 random(11);
    std::uniform_int_distribution<int32_t> blockSize(1, maxBlock);
    // The tone is made for the converter's own input rate, so it stays 997 Hz in every row.
    const std::vector<float> source = testsupport::sine(997.0, double(converter.getInputRate()), 44100);
    std::vector<float> output(source.size());
    for (size_t done = 0; done < source.size();) {
        const int32_t frames = int32_t(std::min<size_t>(size_t(blockSize(random)), source.size() - done));
        float* input[2] = {const_cast<float*>(source.data()) + done, const_cast<float*>(source.data()) + done};
        const int32_t produced = converter.writeInput(input, frames);
        float** table = converter.getChannelTable();
        std::copy(table[0], table[0] + produced, table[kOut]);
        std::copy(table[1], table[1] + produced, table[kOut + 1]);
        float* destination[2] = {output.data() + done, output.data() + done};
        converter.readOutput(destination);
        done += size_t(frames);
    }
    return output;
}

}  // namespace

TEST(CSampleRateConverter, ConfigureAndAConverterMadeConfiguredEqualTheThreeSettersToTheBit)
{
    struct Row {
        const char* name;
        // The last row relies on the defaults: block 0 keeps 1024 and output rate -1 keeps 44100,
        // while the input rate of 96000 is taken over.
        int32_t block;  // what configure is given; below 1 keeps the stored largest block
        float input;
        float output;   // 1 Hz or less keeps the stored rate
    } const rows[] = {
        {"oversampling", 128, 44100.0f, 176400.0f},
        {"host at 48 kHz", 256, 48000.0f, 44100.0f},
        {"equal rates", 1024, 44100.0f, 44100.0f},
        {"nonsense kept out", 0, 96000.0f, -1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSampleRateConverter bySetters(2), configured(2);
        CSampleRateConverter madeConfigured(2, row.block, row.input, row.output);
        bySetters.setMaxBlockSize(row.block);
        bySetters.setInputRate(row.input);
        bySetters.setOutputRate(row.output);
        configured.configure(row.block, row.input, row.output);
        // The stored largest block is used instead of row.block, which is 0 in the last row and
        // would give the random distribution an empty range.
        const std::vector<float> expected = roundTrip(bySetters, bySetters.getMaxBlockSize());
        // Guards the comparison below, which two silent converters would also pass.
        EXPECT_GT(testsupport::peak(expected.data(), expected.size()), 0.5) << "the sine came back";
        for (CSampleRateConverter* converter : {&configured, &madeConfigured}) {
            SCOPED_TRACE(converter == &configured ? "configured" : "made configured");
            EXPECT_EQ(converter->getMaxBlockSize(), bySetters.getMaxBlockSize());
            EXPECT_EQ(converter->getMaxInnerBlockSize(), bySetters.getMaxInnerBlockSize());
            EXPECT_EQ(converter->getInputRate(), bySetters.getInputRate());
            EXPECT_EQ(converter->getOutputRate(), bySetters.getOutputRate());
            EXPECT_EQ(converter->getLatency(), bySetters.getLatency());
            const std::vector<float> got = roundTrip(*converter, converter->getMaxBlockSize());
            ASSERT_EQ(got.size(), expected.size());
            // Comparing bytes is stricter than comparing floats, since it also tells 0.0 from
            // -0.0.
            EXPECT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(float)), 0);
        }
    }
}

// Every voice of the filter and shaper modules holds an oversampling converter, most of which
// never run: configured and reset, they must write (or read) next to none of their buffers. One that ran
// must still come back from a reset to what a fresh one gives.
TEST(CSampleRateConverter, UnusedConvertersWriteNoBuffersAndAResetClearsWhatRan)
{
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    // Many converters are needed because pages are a coarse measure: 0.3 MB is about 73 pages of
    // 4096 bytes, so 160 converters must stay below half a page each on average.
    constexpr int32_t kConverters = 160;
    auto oversampler = [] {
        auto converter = std::make_unique<CSampleRateConverter>(2);
        converter->configure(128, 44100.0f, 176400.0f);
        return converter;
    };
    std::vector<std::unique_ptr<CSampleRateConverter>> unused;
    long pagesWritten = 0;
    long pagesOnlyRead = 0;
    {
        // The counter has to exist before the first converter is made, so that writes during
        // construction and configuration are counted too.
        testsupport::PageWriteCounter counter(testsupport::PageWriteCounter::Watch::readsAndWrites);
        for (int32_t i = 0; i < kConverters; ++i)
            unused.push_back(oversampler());
        // Resetting is part of the measurement: a reset that cleared buffers nobody had used would
        // write to their pages and break the limit.
        for (auto& converter : unused)
            converter->reset();
        // The counts are stored in outer variables because the counter is gone after this scope,
        // and the checks then run without being watched.
        pagesWritten = counter.pagesWritten();
        pagesOnlyRead = counter.pagesOnlyRead();
    }
    EXPECT_LT(double(pagesWritten) * 4096 / 1e6, 0.3)
        << pagesWritten << " pages written; their buffers would take about 3.2 MB";
    // A kernel that commits read faults would make read pages resident as well.
    EXPECT_LT(double(pagesOnlyRead) * 4096 / 1e6, 0.3) << pagesOnlyRead << " pages only read";

    // Through both ways and back, then a reset: silence in gives silence out, as when fresh.
    auto roundTrip = [](CSampleRateConverter& converter, const std::vector<float>& source) {
        std::vector<float> output(source.size());
        for (size_t done = 0; done < source.size(); done += 64) {
            float* input[2] = {const_cast<float*>(source.data()) + done, const_cast<float*>(source.data()) + done};
            const int32_t produced = converter.writeInput(input, 64);
            float** table = converter.getChannelTable();
            std::copy(table[0], table[0] + produced, table[kOut]);
            std::copy(table[1], table[1] + produced, table[kOut + 1]);
            float* destination[2] = {output.data() + done, output.data() + done};
            converter.readOutput(destination);
        }
        return output;
    };
    auto used = oversampler();
    const std::vector<float> rung = roundTrip(*used, testsupport::noise(4096, 3, 0.9f));
    // Makes sure that the noise really went through, so the reset has something to clear.
    ASSERT_GT(testsupport::peak(rung), 0.1f);
    used->reset();
    const std::vector<float> silence(4096, 0.0f);
    const std::vector<float> afterReset = roundTrip(*used, silence);
    auto fresh = oversampler();
    // The fresh converter takes the same path with the same silence, so a trace of the noise left
    // in a filter, the ring or the clock would make the two differ.
    EXPECT_EQ(afterReset, roundTrip(*fresh, silence));
    EXPECT_TRUE(testsupport::isSilent(afterReset, 1e-12f));
}

// An oversampling block that changes its factor in the render: after the block was reserved for
// the largest rate, a rate change re-lays the buffers in it without reserving, and the converter
// then gives, to the bit, what a fresh one at that rate gives, even after running at another
// layout. A rate beyond the reservation still gets a block of its own.
TEST(CSampleRateConverter, RateChangesWithinTheReservedBlockReserveNothingAndEqualAFreshConverter)
{
    // The factors cover less than the rate used before, the full reservation, a ratio that is not
    // a power of two, and equal rates, where frames are just copied.
    for (float factor : {2.0f, 16.0f, 3.0f, 1.0f}) {
        SCOPED_TRACE(factor);
        CSampleRateConverter reused(2);
        reused.setMaxBlockSize(128);
        // Reserving sets memory aside for 16 times the rate without changing the rate itself, as
        // the next check shows.
        reused.reserveForOutputRate(16.0f * 44100.0f);
        EXPECT_EQ(reused.getOutputRate(), 44100.0f);
        reused.setOutputRate(4.0f * 44100.0f);
        // Running at factor 4 leaves old samples in the block under another layout. If the next
        // rate change did not clear them, they would show up in the comparison with the fresh
        // converter.
        ASSERT_GT(testsupport::peak(roundTrip(reused, 128)), 0.5f);

        // Read after the reservation and the first run, so the comparison covers only the rate
        // change that follows.
        const size_t before = os::countZeroPageReservations();
        reused.setOutputRate(factor * 44100.0f);
        EXPECT_EQ(os::countZeroPageReservations(), before);
        CSampleRateConverter fresh(2);
        // Without a reservation this converter lays out its buffers for this rate alone; a larger
        // reserved block must not affect the sizes or the sound.
        fresh.setMaxBlockSize(128);
        fresh.setOutputRate(factor * 44100.0f);
        EXPECT_EQ(reused.getMaxInnerBlockSize(), fresh.getMaxInnerBlockSize());
        const std::vector<float> expected = roundTrip(fresh, 128);
        const std::vector<float> got = roundTrip(reused, 128);
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(float)), 0);
    }
    CSampleRateConverter reserved(2);
    reserved.setMaxBlockSize(128);
    reserved.reserveForOutputRate(2.0f * 44100.0f);
    const size_t before = os::countZeroPageReservations();
    // Factor 8 exceeds the reserved factor 2, so exactly one new block is expected, not one for
    // each buffer or channel.
    reserved.setOutputRate(8.0f * 44100.0f);
    EXPECT_EQ(os::countZeroPageReservations(), before + 1);
}
