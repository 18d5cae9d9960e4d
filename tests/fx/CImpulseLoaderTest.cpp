#include "source/fx/CImpulseLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "source/fx/CPartitionedConvolver.h"
#include "support/ImpulseTestSupport.h"
#include "support/TestSupport.h"

namespace {

using fxtest::Bytes;
using fxtest::floatWav;
constexpr float kScale = CPartitionedConvolver::kDefaultOutputGain;

void be(Bytes& out, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// A 16-bit mono AIFF file.
Bytes monoAiff(uint32_t rate, const std::vector<int16_t>& samples)
{
    Bytes comm;
    be(comm, 1, 2);
    be(comm, uint32_t(samples.size()), 4);
    be(comm, 16, 2);
    // The rate as an 80-bit extended number.
    int exponent = 0;
    while ((uint64_t(rate) >> (exponent + 1)) != 0)
        ++exponent;
    be(comm, uint32_t(16383 + exponent), 2);
    const uint64_t mantissa = uint64_t(rate) << (63 - exponent);
    be(comm, uint32_t(mantissa >> 32), 4);
    be(comm, uint32_t(mantissa), 4);
    Bytes ssnd;
    be(ssnd, 0, 4);
    be(ssnd, 0, 4);
    for (int16_t s : samples)
        be(ssnd, uint16_t(s), 2);
    Bytes body = {'A', 'I', 'F', 'F', 'C', 'O', 'M', 'M'};
    be(body, uint32_t(comm.size()), 4);
    body.insert(body.end(), comm.begin(), comm.end());
    for (char c : std::string("SSND"))
        body.push_back(uint8_t(c));
    be(body, uint32_t(ssnd.size()), 4);
    body.insert(body.end(), ssnd.begin(), ssnd.end());
    Bytes out = {'F', 'O', 'R', 'M'};
    be(out, uint32_t(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

struct Stereo {
    std::vector<float> left, right;
};

class ImpulseLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testsupport::makeTemporaryFolder("impulse-loader");
        engine = std::make_unique<CImpulseLoader>();
        engine->setSampleRate(44100.0f);
        engine->setBlockSize(512);
        for (int kind = 0; kind < CImpulseLoader::kNumKinds; ++kind)
            engine->setParameter(kind, CImpulseLoader::kRows[kind].defaultValue);
        engine->setParameter(CImpulseLoader::kImpulseGain, 1.0f);
        // Neutral shaping: every envelope level 1.
        engine->setParameter(CImpulseLoader::kEnvStartLevel, 1.0f);
        engine->setParameter(CImpulseLoader::kEnvReleaseLevel, 1.0f);
        engine->commitParameters();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string write(const std::string& name, const Bytes& bytes)
    {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    void setImpulse(const std::vector<float>& left, const std::vector<float>& right)
    {
        ASSERT_TRUE(engine->setImpulseSamples(left.data(), right.data(), uint32_t(left.size()), 44100.0));
        engine->prepareConvolution();
        ASSERT_FALSE(engine->hasFailed());
    }

    // Renders both channels through process in blocks of `block` frames.
    Stereo render(const std::vector<float>& left, const std::vector<float>& right, int block = 512)
    {
        Stereo out{std::vector<float>(left.size()), std::vector<float>(left.size())};
        for (size_t at = 0; at < left.size(); at += size_t(block)) {
            const int n = int(std::min(left.size() - at, size_t(block)));
            engine->process(left.data() + at, right.data() + at, out.left.data() + at, out.right.data() + at, n);
        }
        return out;
    }

    std::filesystem::path folder;
    std::unique_ptr<CImpulseLoader> engine;
};


std::vector<float> ramp(size_t n, float scale)
{
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = scale * float(i % 97) / 97.0f - 0.3f;
    return out;
}

// ---------------------------------------------------------------------------------------------
// Loading

TEST_F(ImpulseLoaderTest, OnlyExactLowerCaseExtensionsLoad)
{
    const Bytes wav = floatWav(44100, {0.5f, 0.25f}, {0.5f, 0.25f});
    for (const char* name : {"IR.WAV", "ir.Wav", "ir.AIF", "ir.wave", "ir"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(engine->loadImpulseFile(write(name, wav).c_str()));
        EXPECT_EQ(engine->getLength(), 0);
        EXPECT_EQ(engine->getFileTitle(), "no file");
        EXPECT_EQ(engine->getFilePath(), "no file");
    }
    EXPECT_TRUE(engine->loadImpulseFile(write("ir.wav", wav).c_str()));
    EXPECT_EQ(engine->getLength(), 2);
}

TEST_F(ImpulseLoaderTest, FilesAreConvertedToTheEngineRate)
{
    struct Case {
        uint32_t rate;
        size_t frames;
        int32_t expected;
    };
    for (const Case& c : {Case{48000, 48000, 44099}, Case{22050, 22050, 44100}, Case{44100, 300, 300}}) {
        SCOPED_TRACE(c.rate);
        const std::vector<float> left = ramp(c.frames, 1.0f);
        const std::vector<float> right = ramp(c.frames, -0.5f);
        ASSERT_TRUE(engine->loadImpulseFile(write("ir.wav", floatWav(c.rate, left, right)).c_str()));
        int32_t length = 0;
        float* const* impulse = engine->getBuffer(&length);
        ASSERT_EQ(length, c.expected);
        EXPECT_EQ(engine->getFileSampleRate(), float(c.rate));
        const double step = c.rate / 44100.0;
        for (int32_t k : {0, 1, 7, c.expected / 2, c.expected - 2}) {
            const double p = k * step;
            const size_t i = size_t(p);
            const float want = i + 1 < c.frames ? left[i] + float(p - double(i)) * (left[i + 1] - left[i]) : left[i];
            EXPECT_NEAR(impulse[0][k], want, 1e-6) << k;
        }
        // Halfway between two source frames at half the rate.
        if (c.rate == 22050) {
            EXPECT_NEAR(impulse[1][1], 0.5f * (right[0] + right[1]), 1e-6);
        }
    }
}

TEST_F(ImpulseLoaderTest, FilesWithoutAUsableRateOrSizeAreRefused)
{
    const std::string good = write("good.wav", floatWav(44100, ramp(100, 1.0f), ramp(100, 1.0f)));
    ASSERT_TRUE(engine->loadImpulseFile(good.c_str()));
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"zero.wav", floatWav(0, ramp(100, 1.0f), ramp(100, 1.0f))},
        // 100,000 frames at 1 Hz would be 4.41e9 frames at the engine rate.
        {"slow.wav", floatWav(1, std::vector<float>(100000, 0.1f), std::vector<float>(100000, 0.1f))},
        {"zero.aif", monoAiff(0, {100, 200})},
        {"broken.wav", Bytes{'R', 'I', 'F', 'F', 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(engine->loadImpulseFile(write(c.name, c.file).c_str()));
        EXPECT_EQ(engine->getLength(), 100);
        EXPECT_EQ(engine->getFilePath(), good);
        EXPECT_EQ(engine->getFileTitle(), "good");
        EXPECT_TRUE(engine->getHeadConvolver().isReady());
    }
    // The same limits hold for samples handed over directly.
    const std::vector<float> frames(100000, 0.1f);
    for (double rate : {0.0, -44100.0, 1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(rate);
        EXPECT_FALSE(engine->setImpulseSamples(frames.data(), frames.data(), 100000, rate));
        EXPECT_EQ(engine->getLength(), 100);
    }
    EXPECT_TRUE(engine->setImpulseSamples(frames.data(), frames.data(), 1000, 100.0));
    EXPECT_EQ(engine->getLength(), 441000);
}

TEST_F(ImpulseLoaderTest, WavAndAiffFixturesLoadTheirValues)
{
    const std::string wav = write("hall.wav", floatWav(44100, {0.5f, -0.25f, 0.125f}, {0.0f, 1.0f, -1.0f}));
    ASSERT_TRUE(engine->loadImpulseFile(wav.c_str()));
    float* const* impulse = engine->getBuffer(nullptr);
    EXPECT_EQ(std::vector<float>(impulse[0], impulse[0] + 3), (std::vector<float>{0.5f, -0.25f, 0.125f}));
    EXPECT_EQ(std::vector<float>(impulse[1], impulse[1] + 3), (std::vector<float>{0.0f, 1.0f, -1.0f}));
    EXPECT_EQ(engine->getFileTitle(), "hall");
    EXPECT_EQ(engine->getFilePath(), wav);

    for (const char* name : {"plate.aif", "plate.aiff"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(engine->loadImpulseFile(write(name, monoAiff(44100, {16384, -8192, 0, 32767})).c_str()));
        int32_t length = 0;
        impulse = engine->getBuffer(&length);
        ASSERT_EQ(length, 4);
        const std::vector<float> left(impulse[0], impulse[0] + 4);
        EXPECT_NEAR(left[0], 0.5f, 1e-4);
        EXPECT_NEAR(left[1], -0.25f, 1e-4);
        EXPECT_NEAR(left[3], 1.0f, 1e-4);
        // A mono file plays on both channels.
        EXPECT_EQ(std::vector<float>(impulse[1], impulse[1] + 4), left);
        EXPECT_EQ(engine->getFileTitle(), "plate");
    }
}

TEST_F(ImpulseLoaderTest, PitchScalesTheShapedLength)
{
    setImpulse(ramp(20000, 1.0f), ramp(20000, 1.0f));
    EXPECT_EQ(engine->getShapedLength(), 20000);
    struct Case {
        float octaves;
        float factor;
        int32_t length;
    };
    for (const Case& c : {Case{1.0f, 2.0f, 10000}, Case{-1.0f, 0.5f, 40000}, Case{0.5f, 1.5f, 13333}}) {
        SCOPED_TRACE(c.octaves);
        engine->setParameter(CImpulseLoader::kImpulsePitch, c.octaves);
        engine->prepareConvolution();
        EXPECT_FALSE(engine->hasFailed());
        EXPECT_EQ(engine->getPitchFactor(), c.factor);
        EXPECT_EQ(engine->getShapedLength(), c.length);
        EXPECT_EQ(engine->isTailInUse(), c.length > 16384);
        // The held impulse is not touched by shaping.
        EXPECT_EQ(engine->getLength(), 20000);
    }
}

TEST_F(ImpulseLoaderTest, ImpulseSplitsAtTheTailBlock)
{
    setImpulse(std::vector<float>(16384, 0.01f), std::vector<float>(16384, 0.01f));
    EXPECT_FALSE(engine->isTailInUse());
    EXPECT_EQ(engine->getHeadConvolver().getPartitionCount(), 16);

    // One sample past the split: the tail holds it alone.
    setImpulse(std::vector<float>(16385, 0.01f), std::vector<float>(16385, 0.01f));
    ASSERT_TRUE(engine->isTailInUse());
    EXPECT_EQ(engine->getShapedLength(), 16385);
    EXPECT_EQ(engine->getTailConvolver().getPartitionCount(), 1);
    EXPECT_EQ(engine->getHeadConvolver().getPartitionCount(), 16);

    // The tail plays its first sample 16,384 frames in, in line with the head. (The shaper
    // leaves an impulse's very last frame silent, so the spike sits one frame before the end.)
    std::vector<float> h(16386, 0.0f);
    h[16384] = 1.0f;
    setImpulse(h, h);
    ASSERT_TRUE(engine->isTailInUse());

    engine->setParameter(CImpulseLoader::kPreDelay, 0.0f);
    engine->setParameter(CImpulseLoader::kDryWet, 1.0f);
    engine->commitParameters();
    const size_t frames = 16384 + 256;
    std::vector<float> in(frames, 0.0f);
    in[0] = 1.0f;
    const Stereo out = render(in, in);
    // The pre-delay line adds one frame to its delay of 0.
    const size_t at = 16384 + 1;
    EXPECT_NEAR(out.left[at], kScale, 1e-4);
    EXPECT_NEAR(out.right[at], kScale, 1e-4);
    EXPECT_LT(testsupport::peak(out.left.data(), at), 1e-4f);
    EXPECT_LT(testsupport::peak(out.left.data() + at + 1, frames - at - 1), 1e-4f);
}

TEST_F(ImpulseLoaderTest, FailedPreparationLeavesASilentImpulseThatPassesAudio)
{
    // Pitch up an octave leaves a one-frame file nothing to convolve with.
    engine->setParameter(CImpulseLoader::kImpulsePitch, 1.0f);
    EXPECT_TRUE(engine->loadImpulseFile(write("tiny.wav", floatWav(44100, {1.0f}, {1.0f})).c_str()));
    EXPECT_FALSE(engine->hasFailed());
    EXPECT_EQ(engine->getFileTitle(), "");
    int32_t length = 0;
    float* const* impulse = engine->getBuffer(&length);
    ASSERT_EQ(length, CImpulseLoader::kSilentLength);
    EXPECT_TRUE(testsupport::isSilent(impulse[0], size_t(length), 0.0f));
    EXPECT_TRUE(testsupport::isSilent(impulse[1], size_t(length), 0.0f));
    EXPECT_EQ(engine->getHeadConvolver().getPartitionCount(), 0);

    const std::vector<float> left = testsupport::noise(700, 3);
    const std::vector<float> right = testsupport::noise(700, 4);
    const Stereo out = render(left, right, 64);
    EXPECT_EQ(out.left, left);
    EXPECT_EQ(out.right, right);
}

TEST_F(ImpulseLoaderTest, WithoutAnImpulseTheInputPasses)
{
    const std::vector<float> left = testsupport::noise(300, 5);
    const std::vector<float> right = testsupport::noise(300, 6);
    Stereo out = render(left, right, 100);
    EXPECT_EQ(out.left, left);
    EXPECT_EQ(out.right, right);
    // In place as well.
    Stereo inPlace{left, right};
    engine->process(inPlace.left.data(), inPlace.right.data(), inPlace.left.data(), inPlace.right.data(), 300);
    EXPECT_EQ(inPlace.left, left);
}

// ---------------------------------------------------------------------------------------------
// Data block

TEST_F(ImpulseLoaderTest, DataBlockRestoresEveryValueAndTheImpulse)
{
    const float values[CImpulseLoader::kNumKinds] = {1.5f, 0.5f,  0.7f, 120.0f, 1.25f, -0.5f, 0.8f, 0.1f, 0.9f, 0.2f,
                                                      -3.0f, 0.6f, 0.4f, 5.0f,   0.3f,  2.0f,  0.7f, -6.0f, 12.0f};
    for (int kind = 0; kind < CImpulseLoader::kNumKinds; ++kind)
        engine->setParameter(kind, values[kind]);
    const std::string path = write("cathedral.wav", floatWav(44100, ramp(3000, 0.9f), ramp(3000, -0.7f)));
    ASSERT_TRUE(engine->loadImpulseFile(path.c_str()));
    const uint8_t* block = nullptr;
    int32_t size = 0;
    ASSERT_TRUE(engine->buildDataBlock(&block, &size));
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(std::memcmp(block, "IMP_", 4), 0);
    const Bytes copy(block, block + size);

    CImpulseLoader restored;
    restored.setBlockSize(512);
    restored.loadDataBlock(copy.data(), copy.size());
    for (int kind = 0; kind < CImpulseLoader::kNumKinds; ++kind)
        EXPECT_EQ(restored.getParameterValue(kind), values[kind]) << CImpulseLoader::kRows[kind].key;
    EXPECT_EQ(restored.getFilePath(), path);
    EXPECT_EQ(restored.getFileTitle(), "cathedral");
    EXPECT_EQ(restored.getFileSampleRate(), 44100.0f);
    EXPECT_EQ(restored.getPitchFactor(), 0.75f);
    EXPECT_EQ(restored.getShapedLength(), 4000);
    int32_t length = 0;
    float* const* impulse = restored.getBuffer(&length);
    ASSERT_EQ(length, 3000);
    float* const* original = engine->getBuffer(nullptr);
    for (int c = 0; c < 2; ++c)
        for (int32_t i = 0; i < length; ++i)
            ASSERT_NEAR(impulse[c][i], original[c][i], 1.0 / 32768.0) << c << " " << i;
}

TEST_F(ImpulseLoaderTest, BlockWithoutTagKeepsTheImpulseAndResetsTwoValues)
{
    setImpulse(ramp(500, 1.0f), ramp(500, 1.0f));
    engine->setParameter(CImpulseLoader::kImpulseGain, 0.25f);
    engine->setParameter(CImpulseLoader::kMonoLevel, 0.5f);
    engine->setParameter(CImpulseLoader::kDryWet, 0.8f);
    Bytes notABlock = {'J', 'U', 'N', 'K', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    engine->loadDataBlock(notABlock.data(), notABlock.size());
    EXPECT_EQ(engine->getLength(), 500);
    EXPECT_EQ(engine->getParameterValue(CImpulseLoader::kImpulseGain), 1.0f);
    EXPECT_EQ(engine->getParameterValue(CImpulseLoader::kMonoLevel), 1.0f);
    EXPECT_EQ(engine->getParameterValue(CImpulseLoader::kDryWet), 0.8f);
    EXPECT_EQ(engine->getFilePath(), "");
    EXPECT_EQ(engine->getFileTitle(), "");
    EXPECT_TRUE(engine->getHeadConvolver().isReady());
    EXPECT_EQ(engine->getHeadConvolver().getPartitionCount(), 1);
}

TEST_F(ImpulseLoaderTest, BlockValuesAreKeptInsideTheirRows)
{
    struct Case {
        int kind;
        float stored;
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {CImpulseLoader::kInputGain, -3.0f, 0.0f},
        {CImpulseLoader::kOutputGain, 9.0f, 2.0f},
        {CImpulseLoader::kDryWet, nan, 0.5f},
        {CImpulseLoader::kPreDelay, 1e9f, 1000.0f},
        {CImpulseLoader::kStereoWidth, inf, 1.0f},
        // Pitch is kept in octaves, the impulse gain as a factor.
        {CImpulseLoader::kImpulsePitch, 7.0f, 1.0f},
        {CImpulseLoader::kEnvAttackCurve, -50.0f, -20.0f},
        {CImpulseLoader::kImpulseGain, 100.0f, std::pow(10.0f, 24.0f / 20.0f)},
        {CImpulseLoader::kMidBoost, nan, 0.0f},
        {CImpulseLoader::kHighBoost, 30.0f, 24.0f},
    };
    CImpulseDataBlock writer;
    writer.setParameterCount(CImpulseLoader::kNumKinds);
    writer.setFrameCount(0);
    ASSERT_TRUE(writer.build());
    for (int kind = 0; kind < CImpulseLoader::kNumKinds; ++kind)
        writer.setParameter(kind, CImpulseLoader::kRows[kind].key, 0.5f, 0.0f, 1.0f);
    for (const Case& c : cases)
        writer.setParameter(c.kind, CImpulseLoader::kRows[c.kind].key, c.stored, 0.0f, 1.0f);
    int32_t size = 0;
    const uint8_t* block = writer.pack(size);
    ASSERT_NE(block, nullptr);

    setImpulse(ramp(500, 1.0f), ramp(500, 1.0f));
    engine->loadDataBlock(block, size_t(size));
    for (const Case& c : cases) {
        SCOPED_TRACE(CImpulseLoader::kRows[c.kind].key);
        EXPECT_FLOAT_EQ(engine->getParameterValue(c.kind), c.expected);
    }
    EXPECT_EQ(engine->getParameterValue(CImpulseLoader::kEnvStartLevel), 0.5f);
    // No samples in the block: the impulse stays, shaped by the new values.
    EXPECT_EQ(engine->getLength(), 500);
    EXPECT_FALSE(engine->hasFailed());
}

TEST_F(ImpulseLoaderTest, DamagedBlocksLoadSafely)
{
    setImpulse(ramp(2000, 1.0f), ramp(2000, 1.0f));
    const uint8_t* block = nullptr;
    int32_t size = 0;
    ASSERT_TRUE(engine->buildDataBlock(&block, &size));
    const Bytes good(block, block + size);

    uint32_t seed = 1;
    for (size_t cut = 0; cut < good.size(); cut += std::max<size_t>(1, good.size() / 23)) {
        Bytes damaged(good.begin(), good.begin() + std::ptrdiff_t(cut));
        engine->loadDataBlock(damaged.data(), damaged.size());
    }
    for (int copy = 0; copy < 40; ++copy) {
        Bytes damaged = good;
        for (int flips = 0; flips < 4; ++flips) {
            seed = seed * 1664525u + 1013904223u;
            damaged[seed % damaged.size()] ^= uint8_t(seed >> 24);
        }
        engine->loadDataBlock(damaged.data(), damaged.size());
        engine->loadDataBlock(damaged.data(), damaged.size() / 2);
    }
    engine->loadDataBlock(nullptr, 100);
    // Whatever was left, the engine renders finite audio.
    engine->commitParameters();
    const std::vector<float> in = testsupport::noise(1024, 9, 0.5f);
    const Stereo out = render(in, in);
    EXPECT_TRUE(testsupport::allFinite(out.left));
    EXPECT_TRUE(testsupport::allFinite(out.right));
}


// ---------------------------------------------------------------------------------------------
// Signal chain

TEST(ImpulseLoaderChain, GainStageCopiesNearUnityAndScalesOtherwise)
{
    const std::vector<float> left = testsupport::noise(256, 11);
    const std::vector<float> right = testsupport::noise(256, 12);
    struct Case {
        float current;
        float target;
    };
    for (const Case& c : {Case{1.0f, 1.0f}, Case{1.000009f, 0.999991f}, Case{0.9999f, 0.9999f}, Case{0.5f, 0.50005f}}) {
        SCOPED_TRACE(c.current);
        CImpulseLoader::Smoothed gain{c.current, c.target};
        std::vector<float> outL(256), outR(256);
        const float* in[2] = {left.data(), right.data()};
        float* out[2] = {outL.data(), outR.data()};
        CImpulseLoader::applyGainStage(gain, in, out, 256);
        const bool unity = std::fabs(c.current - 1.0f) <= 1e-5f && std::fabs(c.target - 1.0f) <= 1e-5f;
        for (size_t i = 0; i < 256; ++i) {
            ASSERT_EQ(outL[i], unity ? left[i] : left[i] * c.current) << i;
            ASSERT_EQ(outR[i], unity ? right[i] : right[i] * c.current) << i;
        }
        EXPECT_EQ(gain.current, c.current);
    }

    // A distant target glides by 0.005 per frame.
    CImpulseLoader::Smoothed gain{0.0f, 1.0f};
    const std::vector<float> ones(3, 1.0f);
    std::vector<float> outL(3), outR(3);
    const float* in[2] = {ones.data(), ones.data()};
    float* out[2] = {outL.data(), outR.data()};
    CImpulseLoader::applyGainStage(gain, in, out, 3);
    EXPECT_FLOAT_EQ(outL[0], 0.005f);
    EXPECT_FLOAT_EQ(outL[1], 0.005f + 0.995f * 0.005f);
    EXPECT_FLOAT_EQ(gain.current, outR[2]);
}

TEST_F(ImpulseLoaderTest, PreDelayJumpsSmallChangesAndGlidesLargeOnes)
{
    // At 1,000 Hz a millisecond is a sample.
    engine->setSampleRate(1000.0f);
    engine->setParameter(CImpulseLoader::kPreDelay, 10.0f);
    engine->commitParameters();
    EXPECT_FLOAT_EQ(engine->getPreDelay().current, 10.0f);

    std::vector<float> in(64, 0.0f);
    in[0] = 1.0f;
    std::vector<float> outL(64), outR(64);
    const float* inPair[2] = {in.data(), in.data()};
    float* outPair[2] = {outL.data(), outR.data()};
    engine->setParameter(CImpulseLoader::kPreDelay, 10.005f);
    engine->applyPreDelayStage(inPair, outPair, 64);
    // Applied at once: the spike is spread over the frames 11 and 12 by the fractional delay.
    EXPECT_NEAR(outL[11], 0.995f, 5e-3);
    EXPECT_NEAR(outL[12], 0.005f, 5e-3);
    EXPECT_FLOAT_EQ(engine->getPreDelay().current, 10.0f);

    engine->setParameter(CImpulseLoader::kPreDelay, 20.0f);
    std::fill(in.begin(), in.end(), 0.0f);
    engine->applyPreDelayStage(inPair, outPair, 64);
    double expected = 10.0;
    for (int i = 0; i < 64; ++i)
        expected = expected + (20.0 - expected) * 0.001;
    EXPECT_NEAR(engine->getPreDelay().current, expected, 1e-4);
    EXPECT_GT(engine->getPreDelay().current, 10.5f);
}

TEST_F(ImpulseLoaderTest, UnitImpulseWetPathIsThePreDelayedInput)
{
    std::vector<float> unit(64, 0.0f);
    unit[0] = 1.0f;
    setImpulse(unit, unit);
    engine->setParameter(CImpulseLoader::kDryWet, 1.0f);
    engine->commitParameters();
    const std::vector<float> left = testsupport::sine(440.0, 44100.0, 4096, 0.5f);
    const std::vector<float> right = testsupport::noise(4096, 21, 0.5f);
    const Stereo out = render(left, right, 64);
    // 50 ms is 2,205 samples, and the line adds one.
    const size_t delay = 2206;
    for (size_t i = 0; i < left.size(); ++i) {
        const float wantL = i >= delay ? kScale * left[i - delay] : 0.0f;
        const float wantR = i >= delay ? kScale * right[i - delay] : 0.0f;
        ASSERT_NEAR(out.left[i], wantL, 2e-6) << i;
        ASSERT_NEAR(out.right[i], wantR, 2e-6) << i;
    }
}

TEST_F(ImpulseLoaderTest, LongestPreDelayIsOneSecond)
{
    std::vector<float> unit(64, 0.0f);
    unit[0] = 1.0f;
    setImpulse(unit, unit);
    engine->setParameter(CImpulseLoader::kDryWet, 1.0f);
    engine->setParameter(CImpulseLoader::kPreDelay, 1000.0f);
    engine->commitParameters();
    std::vector<float> in(44100 + 128, 0.0f);
    in[0] = 1.0f;
    const Stereo out = render(in, in);
    EXPECT_NEAR(out.left[44100], kScale, 1e-5);
    EXPECT_LT(testsupport::peak(out.left.data(), 44100), 1e-6f);
    EXPECT_LT(testsupport::peak(out.right.data() + 44101, 127), 1e-6f);
}

TEST_F(ImpulseLoaderTest, MixBalancesWetAndDry)
{
    // An impulse of 1 / scale makes the wet path the pre-delayed input at full level.
    std::vector<float> unit(64, 0.0f);
    unit[0] = 1.0f / kScale;
    setImpulse(unit, unit);
    engine->setParameter(CImpulseLoader::kPreDelay, 0.0f);
    struct Case {
        float mix;
        float wet;
        float dry;
    };
    for (const Case& c : {Case{0.5f, 1.0f, 1.0f}, Case{0.0f, 0.0f, 1.0f}, Case{1.0f, 1.0f, 0.0f}, Case{0.25f, 0.5f, 1.0f}}) {
        SCOPED_TRACE(c.mix);
        engine->setParameter(CImpulseLoader::kDryWet, c.mix);
        engine->commitParameters();
        engine->reset();
        const std::vector<float> in = testsupport::noise(1024, 31, 0.5f);
        const Stereo out = render(in, in, 64);
        for (size_t i = 1; i < in.size(); ++i)
            ASSERT_NEAR(out.left[i], c.dry * in[i] + c.wet * in[i - 1], 1e-5) << i;
    }
}

TEST_F(ImpulseLoaderTest, WidthAndMonoLevelShapeTheWetPair)
{
    engine->setParameter(CImpulseLoader::kStereoWidth, 0.0f);
    engine->setParameter(CImpulseLoader::kMonoLevel, 1.0f);
    engine->commitParameters();
    std::vector<float> l = testsupport::noise(128, 41), r = testsupport::noise(128, 42);
    const std::vector<float> l0 = l, r0 = r;
    float* wet[2] = {l.data(), r.data()};
    engine->applyWidthStage(wet, 128);
    for (size_t i = 0; i < 128; ++i) {
        ASSERT_EQ(l[i], r[i]) << i;
        ASSERT_NEAR(l[i], 0.5f * (l0[i] + r0[i]), 1e-6) << i;
    }

    engine->setParameter(CImpulseLoader::kStereoWidth, 1.0f);
    engine->commitParameters();
    l = l0;
    r = r0;
    engine->applyWidthStage(wet, 128);
    for (size_t i = 0; i < 128; ++i) {
        ASSERT_NEAR(l[i], l0[i], 1e-6) << i;
        ASSERT_NEAR(r[i], r0[i], 1e-6) << i;
    }

    // A change glides by 0.001 per frame instead of jumping.
    engine->setParameter(CImpulseLoader::kStereoWidth, 0.0f);
    l = l0;
    r = r0;
    engine->applyWidthStage(wet, 128);
    const float side0 = 0.5f * (l0[0] - r0[0]);
    EXPECT_NEAR(0.5f * (l[0] - r[0]), side0 * 0.999f, 1e-5);
}

TEST_F(ImpulseLoaderTest, LowPassOnePassesAndHighPassOneSilences)
{
    const std::vector<float> signal = testsupport::noise(512, 51);
    std::vector<float> l = signal, r = signal;
    float* wet[2] = {l.data(), r.data()};
    engine->applyFilterStage(wet, 512);
    for (size_t i = 0; i < 512; ++i)
        ASSERT_NEAR(l[i], signal[i], 1e-6) << i;

    engine->setParameter(CImpulseLoader::kHighPass, 1.0f);
    engine->commitParameters();
    l = signal;
    r = signal;
    engine->applyFilterStage(wet, 512);
    EXPECT_LT(testsupport::peak(l), 1e-9f);
    EXPECT_LT(testsupport::peak(r), 1e-9f);

    // Half-way values make a band-pass: a low-pass of 0.3 squared damps a high tone.
    engine->setParameter(CImpulseLoader::kHighPass, 0.0f);
    engine->setParameter(CImpulseLoader::kLowPass, 0.3f);
    engine->commitParameters();
    std::vector<float> tone = testsupport::sine(15000.0, 44100.0, 4096);
    std::vector<float> copy = tone;
    float* pair[2] = {tone.data(), copy.data()};
    engine->applyFilterStage(pair, 4096);
    EXPECT_LT(testsupport::rms(tone, 256), 0.3 * testsupport::rms(testsupport::sine(15000.0, 44100.0, 4096), 256));
}

TEST_F(ImpulseLoaderTest, BoostsAtZeroDecibelsPassAndOthersColour)
{
    const std::vector<float> tone = testsupport::sine(500.0, 44100.0, 8192, 0.5f);
    std::vector<float> l = tone, r = tone;
    float* wet[2] = {l.data(), r.data()};
    engine->applyBoostStage(wet, 8192);
    for (size_t i = 0; i < tone.size(); ++i)
        ASSERT_NEAR(l[i], tone[i], 1e-5) << i;

    engine->setParameter(CImpulseLoader::kMidBoost, 6.0f);
    l = tone;
    r = tone;
    engine->applyBoostStage(wet, 8192);
    EXPECT_NEAR(testsupport::rms(l, 4096) / testsupport::rms(tone, 4096), std::pow(10.0, 6.0 / 20.0), 0.05);
}

TEST_F(ImpulseLoaderTest, ConvolutionOptionIsKeptAndTheTailKeepsItsWorkerAndImpulse)
{
    std::vector<float> h(20000, 0.0f);
    h[0] = 1.0f;
    h[18000] = 1.0f;
    setImpulse(h, h);
    ASSERT_TRUE(engine->getTailConvolver().usesWorker());
    engine->setConvolutionOption(0);
    EXPECT_EQ(engine->getConvolutionOption(), 0);
    EXPECT_TRUE(engine->getTailConvolver().usesWorker());
    EXPECT_TRUE(engine->isTailInUse());
    EXPECT_EQ(engine->getTailConvolver().getPartitionCount(), 1);

    engine->setParameter(CImpulseLoader::kPreDelay, 0.0f);
    engine->setParameter(CImpulseLoader::kDryWet, 1.0f);
    engine->commitParameters();
    std::vector<float> in(18200, 0.0f);
    in[0] = 1.0f;
    const Stereo out = render(in, in, 64);
    EXPECT_NEAR(out.left[1], kScale, 1e-4);
    EXPECT_NEAR(out.left[18001], kScale, 1e-4);
    EXPECT_NEAR(out.right[18001], kScale, 1e-4);
}

}  // namespace
