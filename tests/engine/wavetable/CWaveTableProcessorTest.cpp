/*
 * Checks a processor that cuts 2048-sample voice waves out of a drawn wave or a loaded table.
 * Files, stored blocks or a plain buffer fill the samples, settings such as range, base key, fades
 * and reverse decide what is cut, and a voice then goes through position, render and read. A
 * change of settings makes voices need another render, and the tests follow this through render
 * flags and cache keys. Helpers build table files and stored blocks byte by byte, with damaged
 * ones among them, and the results are compared with reference forms written here. The last case
 * runs in a process of its own because FFT plans are recorded for the whole process.
 */
#include "source/engine/wavetable/CWaveTableProcessor.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "CoreProcessTestSupport.h"
#include "CORE/CDataStore.h"
#include "source/content/ExpansionFile.h"
#include "source/engine/oscillator/IOscillatorServices.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/engine/wavetable/CRealFFT.h"
#include "source/files/CSampleFileBase.h"
#include "source/files/QrvlWavetableFile.h"
#include "source/files/WavWriter.h"
#include "source/files/wavetable_data_t.h"
#include "support/FreshProcess.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"

namespace {

constexpr int32_t N = CWaveTableProcessor::kWave;
// Waves from a loaded table come out raised by this factor, about 2 dB, and drawn waves do not.
// Tests that want the raw table value back divide by it.
constexpr float kGain = CWaveTableProcessor::kTableGain;

// The oscillator's host as the processor sees it: parameters with cells of their own.
class FakeServices : public IOscillatorServices {
public:
    FakeServices()
    {
        // Parameter i works on cells[i], so a test can read what the processor set, or set a value
        // itself, without going through a host.
        for (int32_t i = 0; i < kNumOscillatorParameters; ++i)
            params[i] = std::make_unique<CQuorvelParam>(&OscillatorParameterTable[i], 3, 0, i, nullptr, nullptr, false,
                                                        &cells[i]);
    }
    void notify(const char*) override {}
    uint8_t getKeytrackLowNote() override { return 0; }
    uint8_t getKeytrackCenterNote() override { return 0; }
    uint8_t getKeytrackHighNote() override { return 0; }
    // Answers only for kind 3 and an index inside the table. Anything else gives null, so a
    // request for another module's parameter finds nothing.
    Ostra::IPluginParameter* getModuleParameter(int32_t kind, int32_t, int32_t index) override
    {
        return kind == 3 && index >= 0 && index < kNumOscillatorParameters ? params[index].get() : nullptr;
    }
    void parameterChanged(Ostra::IPluginParameter*, float, int32_t) override {}

    // Declared before the parameters that point into it, so the cells are destroyed after them.
    float cells[kNumOscillatorParameters] = {};
    std::unique_ptr<CQuorvelParam> params[kNumOscillatorParameters];
};

// Copies the entry, so the result no longer depends on the store. When the store hands back no
// pointer the vector is empty, and tests can check the size alone.
std::vector<uint8_t> bytesOf(Core::CDataStore& store, const char* key)
{
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data(key, &data, &size);
    const auto* p = static_cast<const uint8_t*>(data);
    return p ? std::vector<uint8_t>(p, p + size) : std::vector<uint8_t>();
}

// Copies four bytes instead of casting the pointer, which would break the alignment and aliasing
// rules. There is no range check, so tests assert the size of the block first.
int32_t intAt(const std::vector<uint8_t>& b, size_t at)
{
    int32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

float floatAt(const std::vector<uint8_t>& b, size_t at)
{
    float v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

template <typename T>
void put(std::vector<uint8_t>& b, size_t at, T v)
{
    // Always copies four bytes, so T has to be a four-byte type such as int32_t or float, and at +
    // 4 may not pass the end of b.
    std::memcpy(&b[at], &v, 4);
}

// The values of a stored table block, with defaults that make a valid one. A test names only the
// fields it cares about.
struct ResamplerChunk {
    int32_t version = 1;
    int32_t waves = 1;
    int32_t incrementMode = 0;
    int32_t baseKey = -2;  // a negative code of step 1.0
    float start = 0.0f;
    float end = 1.0f;
    int32_t fadeMode = 1;
    float fadeAmount = 0.0f;
    std::vector<float> samples;
    int32_t declaredCount = -1;  // the stored count; -1: the samples given
};

// Lays out nine four-byte fields, 36 bytes, followed by the samples: ramp(64) gives 36 + 256 = 292
// bytes. The order in the block is not that of the struct, as the sample count comes third.
std::vector<uint8_t> resamplerBytes(const ResamplerChunk& c)
{
    std::vector<uint8_t> b(36 + 4 * c.samples.size());
    put(b, 0, c.version);
    put(b, 4, c.waves);
    // Lets the header claim another count than the samples that follow, as a truncated or damaged
    // block would.
    put(b, 8, c.declaredCount >= 0 ? c.declaredCount : static_cast<int32_t>(c.samples.size()));
    put(b, 12, c.incrementMode);
    put(b, 16, c.baseKey);
    put(b, 20, c.start);
    put(b, 24, c.end);
    put(b, 28, c.fadeMode);
    put(b, 32, c.fadeAmount);
    // Without samples the block ends at byte 36, so taking the address of b[36] would already be
    // out of range.
    if (!c.samples.empty())
        std::memcpy(&b[36], c.samples.data(), 4 * c.samples.size());
    return b;
}

// Sends the bytes through the same reader a preset uses. The store holds no custom_root entry, so
// the window size is not part of these loads.
void loadResampler(CWaveTableProcessor& p, const ResamplerChunk& c)
{
    Core::CDataStore store;
    const std::vector<uint8_t> b = resamplerBytes(c);
    store.set_data("resampler_data", b.data(), static_cast<uint32_t>(b.size()));
    p.readResamplerData(store);
}

// The position is set before the render because it selects the waves to mix. The result is a copy,
// since getWave points into the processor and another render may change what is there.
std::vector<float> renderVoice(CWaveTableProcessor& p, int32_t voice, float position)
{
    p.setVoicePosition(voice, position);
    p.render(voice);
    const float* w = p.getWave(voice);
    return std::vector<float>(w, w + N);
}

// Samples a 16-bit table stores without loss.
std::vector<float> quantisedWave(uint32_t seed)
{
    // Each value is a whole number divided by 32767. The shift leaves 15 bits, 0 to 32767, and
    // subtracting 16384 gives -16384 to 16383, so the wave stays within about half of full scale.
    // One seed always gives the same wave.
    std::vector<float> w(N);
    uint32_t x = seed;
    for (float& v : w) {
        x = x * 1664525u + 1013904223u;
        v = static_cast<float>(static_cast<int32_t>(x >> 17) - 16384) / 32767.0f;
    }
    return w;
}

std::filesystem::path writeTable(const std::filesystem::path& folder, const std::string& name,
                                 const std::vector<float>& samples, uint32_t waveSize, uint32_t waves,
                                 int32_t transpose = -12)
{
    // The record points at the caller's vector and makes no copy. Wave size and wave count are
    // written as given, without a check against the number of samples, so this can also write
    // tables whose geometry makes no sense.
    wavetable_data_t record(false);
    record.data = const_cast<float*>(samples.data());
    record.numSamples = static_cast<uint32_t>(samples.size());
    record.waveSize = waveSize;
    record.numWaves = waves;
    record.transpose = transpose;
    const std::filesystem::path path = folder / name;
    EXPECT_TRUE(writeQrvlWavetable(record, path.string().c_str()));
    return path;
}

std::filesystem::path writeResamplerFile(const std::filesystem::path& folder, const std::string& name,
                                         std::vector<float> samples, int32_t waveSize, int32_t waves,
                                         int32_t transpose)
{
    // Writes the file compressed and scrambled, so loading it also runs the store's unpacking.
    Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    store.set_folder("%s", "resampler");
    store.set_data("num_waves", &waves, 4);
    store.set_data("wave_size", &waveSize, 4);
    store.set_data("transpose", &transpose, 4);
    // Both channels point at the same samples, so reducing the file to one channel cannot change
    // them by more than the 16-bit rounding.
    float* pair[2] = {samples.data(), samples.data()};
    CSampleFileBase::writeSampleChunk(store, "sample0", pair, static_cast<uint32_t>(samples.size()), 44100.0f, false,
                                      0, static_cast<uint32_t>(samples.size()), 0);
    const std::filesystem::path path = folder / name;
    EXPECT_TRUE(store.save_to_file(path.string().c_str()));
    return path;
}

// Sample i has the value i / n, so a value times n tells which table position was read. ramp(4) is
// 0, 0.25, 0.5, 0.75.
std::vector<float> ramp(int32_t n)
{
    std::vector<float> r(n);
    for (int32_t i = 0; i < n; ++i)
        r[i] = static_cast<float>(i) / static_cast<float>(n);
    return r;
}

// Each test gets a processor with no table, a fake host and a folder that is removed at the end.
// The services are declared first and so outlive the processor that points to them. Processors a
// test makes itself have no host unless it sets one.
class CWaveTableProcessorTest : public ::testing::Test {
protected:
    CWaveTableProcessorTest() : processor(nullptr, 0), folder(testsupport::makeTemporaryFolder("wtproc")) {}
    ~CWaveTableProcessorTest() override { std::filesystem::remove_all(folder); }
    void SetUp() override { processor.setServices(&services); }

    FakeServices services;
    CWaveTableProcessor processor;
    std::filesystem::path folder;
};

// ------------------------------------------------------------------------------------------------
// Tables

TEST_F(CWaveTableProcessorTest, BaseKeyGivesTheStep)
{
    struct Case {
        const char* name;
        int32_t kind;
        int32_t key;
        int32_t storedKey;
        // The step is the number of source samples read per output sample. 0 marks the cases where
        // only the stored key is checked.
        float step;
    };
    // Kind 1 stores 60 as 48 and 5 as 12, the ends of its range, and gives certain negative codes
    // a step of their own: -1024 reads 1024 source samples per wave, or 0.5. Kind 2 ignores the
    // key and always stores 2048 with step 1. Key 36 is 65.4 Hz, whose period of 674.25 samples at
    // 44.1 kHz divided by 2048 gives 0.3292.
    const Case cases[] = {
        {"key above the range", 1, 60, 48, 0.0f},
        {"key below the range", 1, 5, 12, 0.0f},
        {"half step code", 1, -1024, -1024, 0.5f},
        {"quarter step code", 1, -512, -512, 0.25f},
        {"window code", 1, -1, -1, 600.0f / 2048.0f},
        {"other negative code", 1, -7, -7, 1.0f},
        {"key 36", 1, 36, 36, 0.3292217f},
        {"wavetable ignores 60", 2, 60, 2048, 1.0f},
        {"wavetable ignores 5", 2, 5, 2048, 1.0f},
        {"wavetable ignores -1024", 2, -1024, 2048, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWaveTableProcessor p(nullptr, 0);
        p.setTableKind(c.kind);
        p.setBaseKey(c.key);
        EXPECT_EQ(p.baseKey, c.storedKey);
        if (c.step > 0.0f) {
            EXPECT_NEAR(p.step, c.step, 1e-7);
        }
    }
    // Keys 48 and 12: one period of the key over the 2048 output samples.
    CWaveTableProcessor p(nullptr, 0);
    p.setBaseKey(48);
    // The same sum in full for key 48: 13.75 Hz x 2^(39/12) = 130.8 Hz, a period of 7.64 ms or
    // 337.1 samples, and a step of 0.1646.
    EXPECT_NEAR(p.step, 1000.0 / (13.75 * std::pow(2.0, 39.0 / 12.0)) * 44.1 / 2048.0, 1e-6);
    // The window is set before the key, because the window code -1 works out its step from the
    // window. A window of 50 counts as 128, so the step is 0.0625.
    p.setWindowSize(50);
    p.setBaseKey(-1);
    EXPECT_FLOAT_EQ(p.step, 128.0f / 2048.0f) << "the window is at least 128";
}

TEST_F(CWaveTableProcessorTest, WaveCountsFollowTheWaveLimit)
{
    // The count runs from 2 at position 0 to the limit at position 1. A limit of 1 still gives 2
    // waves, and a limit of 300 is held to 256.
    processor.waveLimit = 256;
    EXPECT_EQ(processor.positionToWaveCount(1.0f), 256);
    EXPECT_EQ(processor.positionToWaveCount(0.0f), 2);
    processor.waveLimit = 1;
    EXPECT_EQ(processor.positionToWaveCount(1.0f), 2);
    EXPECT_EQ(processor.getNumWaves(), 2);
    processor.waveLimit = 300;
    EXPECT_EQ(processor.getNumWaves(), 256);
    EXPECT_EQ(processor.positionToWaveCount(1.0f), 256);
}

TEST_F(CWaveTableProcessorTest, FreeformRendersAgainOnlyAfterAnInvalidation)
{
    processor.setTableKind(0);
    const std::vector<float> wave = quantisedWave(3);
    processor.setWaveFromBuffer(wave.data(), N);
    // Amount 0 leaves section B unsmoothed, and the start at 0 below leaves section A empty. The
    // drawn wave must then come through bit for bit.
    processor.setEdgeValue(1, 0.0f);
    processor.setStartSample(0.0f);  // invalidates
    EXPECT_TRUE(processor.needsRender(5));
    renderVoice(processor, 5, 0.0f);
    EXPECT_FALSE(processor.needsRender(5));
    EXPECT_EQ(processor.getCacheKey(5), 0u);
    processor.setVoicePosition(5, 0.8f);
    EXPECT_FALSE(processor.needsRender(5)) << "a position does not change a freeform wave";
    EXPECT_EQ(0, std::memcmp(processor.getWave(5), wave.data(), sizeof(float) * N));

    // Smoothing changes reach the wave every freeform voice reads, whichever voice renders.
    processor.setEdgeValue(1, 1.0f);
    EXPECT_TRUE(processor.needsRender(5));
    renderVoice(processor, 5, 0.0f);
    // The pointers are compared, not the samples: freeform voices share one wave, so rendering
    // voice 5 renews what voice 0 reads as well.
    EXPECT_EQ(processor.getWave(5), processor.getWave(0));
    // The source is noise with large steps between samples, so working smoothing has to at least
    // halve the largest one.
    EXPECT_LT(testsupport::largestJump(std::vector<float>(processor.getWave(5), processor.getWave(5) + N)),
              testsupport::largestJump(wave) * 0.5f);
}

TEST_F(CWaveTableProcessorTest, LoadedCacheKeysFollowPositionReverseAndGeneration)
{
    loadResampler(processor, {.waves = 4, .samples = ramp(4 * N)});
    processor.setNumWaves(4);
    renderVoice(processor, 2, 0.25f);
    EXPECT_FALSE(processor.needsRender(2));
    // Position enters the key in steps of 1/2047. 0.25 lies at 511.75 and the new position at
    // 511.85, which count as the same step, so the rendered wave stays valid.
    processor.setVoicePosition(2, 0.25f + 0.1f / 2047.0f);
    EXPECT_FALSE(processor.needsRender(2)) << "within one step of 1/2047";
    processor.setVoicePosition(2, 0.5f);
    EXPECT_TRUE(processor.needsRender(2));
    renderVoice(processor, 2, 0.5f);
    const uint64_t key = processor.getCacheKey(2);
    processor.setReverse(true);
    EXPECT_NE(processor.getCacheKey(2), key);
    // The upper 32 bits hold a generation that grows by one with the change, and bits 16 to 23
    // hold the reverse flag. The generation keeps waves rendered before the change from matching
    // later on.
    EXPECT_EQ(processor.getCacheKey(2) >> 32, (key >> 32) + 1) << "the generation counted up";
    EXPECT_EQ((processor.getCacheKey(2) >> 16) & 0xFF, 1u);
}

// ------------------------------------------------------------------------------------------------
// Rendered waves

TEST_F(CWaveTableProcessorTest, TwoWaveTableMixesItsWavesTwoDecibelsUp)
{
    const std::vector<float> w0 = quantisedWave(1);
    const std::vector<float> w1 = quantisedWave(2);
    // The two waves follow each other in one block: samples 0 to 2047 are wave 0 and 2048 to 4095
    // wave 1.
    std::vector<float> both(w0);
    both.insert(both.end(), w1.begin(), w1.end());
    const std::filesystem::path path = writeTable(folder, "two.table", both, N, 2);

    processor.setTableKind(2);
    ExpansionFile entry(nullptr, path.string(), "");
    ASSERT_TRUE(processor.loadWavetableFile(&entry));
    EXPECT_EQ(processor.fileName, "two.table");
    EXPECT_EQ(processor.wavesInTable, 2);
    EXPECT_EQ(processor.numWaves, 2);
    EXPECT_EQ(processor.waveSize, N);
    EXPECT_FLOAT_EQ(processor.step, 1.0f);
    EXPECT_DOUBLE_EQ(processor.transpose, -12.0);

    // Three voices at three positions, each with its own wave, so none of these renders disturbs
    // another.
    const std::vector<float> at0 = renderVoice(processor, 0, 0.0f);
    const std::vector<float> at05 = renderVoice(processor, 1, 0.5f);
    const std::vector<float> at1 = renderVoice(processor, 2, 1.0f);
    for (int32_t i = 0; i < N; ++i) {
        ASSERT_NEAR(at0[i], w0[i] * kGain, 1e-6) << i;
        // With two waves position 0.5 lies halfway between them and takes half of each. Positions
        // 0 and 1 give the first and last wave unmixed.
        ASSERT_NEAR(at05[i], (w0[i] * 0.5f + w1[i] * 0.5f) * kGain, 1e-6) << i;
        ASSERT_NEAR(at1[i], w1[i] * kGain, 1e-6) << i;
    }

    CWaveTableProcessor freeform(nullptr, 0);
    freeform.setTableKind(0);
    freeform.setWaveFromBuffer(w0.data(), N);
    const std::vector<float> drawn = renderVoice(freeform, 0, 0.0f);
    for (int32_t i = 0; i < N; ++i)
        ASSERT_NEAR(drawn[i], w0[i], 1e-6) << "freeform waves are not raised";
}

TEST_F(CWaveTableProcessorTest, SubdivisionEndsTheLastWaveAtTheRangeEnd)
{
    // 16384 samples. The range 0.25 to 0.75 runs from l = 4096 to m = 12288, and four waves must
    // fit in it.
    constexpr int32_t S = 8 * N;
    loadResampler(processor, {.waves = 8, .samples = ramp(S)});
    processor.setNumWaves(4);
    processor.setIncrementMode(CWaveTableProcessor::kSubdivide);
    processor.setRangeStart(0.25f);
    processor.setRangeEnd(0.75f);
    const int32_t l = S / 4;
    const int32_t m = 3 * S / 4;
    const std::vector<float> first = renderVoice(processor, 0, 0.0f);
    const std::vector<float> last = renderVoice(processor, 1, 1.0f);
    EXPECT_NEAR(first[0] / kGain * S, l, 1e-3) << "the first wave starts at the range start";
    EXPECT_NEAR(last[N - 1] / kGain * S, m - 1, 1e-2) << "the last wave ends at the range end";
    // The last wave has to end at 12288, so it starts at 10240. The starts are then (10240 - 4096)
    // / 3 = 2048 apart: 4096, 6144, 8192, 10240.
    EXPECT_NEAR((last[0] - first[0]) / kGain * S, 3 * (m - N - l) / 3, 1e-2);

    // Plain increments: wave u starts u wave lengths in.
    processor.setIncrementMode(CWaveTableProcessor::kIncrementX2);
    processor.setRangeStart(0.0f);
    // With four waves position 1/3 is wave 1. In the X2 mode it starts two wave lengths in, at
    // sample 4096, where mode 0 starts it at 2048.
    const std::vector<float> second = renderVoice(processor, 2, 1.0f / 3.0f);
    EXPECT_NEAR(second[0] / kGain * S, 2 * N, 1e-2);
    processor.setIncrementMode(77);
    EXPECT_NEAR(renderVoice(processor, 3, 1.0f / 3.0f)[0] / kGain * S, N, 1e-2) << "an unknown mode counts as 0";
}

TEST_F(CWaveTableProcessorTest, ReverseReadsTheReversedTable)
{
    constexpr int32_t S = 2 * N;
    const std::vector<float> r = ramp(S);
    loadResampler(processor, {.waves = 2, .samples = r});
    processor.setNumWaves(2);
    processor.setReverse(true);
    // Wave 0 of the reversed table is the end of the original read backwards, so output 0 is
    // sample 4095 of the ramp.
    const std::vector<float> out = renderVoice(processor, 0, 0.0f);
    for (int32_t i = 0; i < N; ++i)
        ASSERT_NEAR(out[i], r[S - 1 - i] * kGain, 1e-6) << i;
}

TEST_F(CWaveTableProcessorTest, InterpolatedReadsStayInsideTheTable)
{
    // Step 0.5 reads half a wave's samples per wave; the last wave runs past the end into zeros.
    constexpr int32_t S = 3 * N / 2;
    loadResampler(processor, {.waves = 4, .baseKey = -1024, .samples = ramp(S)});
    processor.setNumWaves(4);
    const std::vector<float> mid = renderVoice(processor, 0, 0.0f);
    // At step 0.5 odd outputs fall between two source samples: output 97 reads position 48.5, or
    // 0.01579 before the gain. The odd stride makes i alternate between even and odd, so whole and
    // half positions are both checked.
    for (int32_t i = 0; i < N; i += 97)
        ASSERT_NEAR(mid[i], (i * 0.5f) / S * kGain, 1e-6) << i;
    const std::vector<float> end = renderVoice(processor, 1, 1.0f);
    EXPECT_TRUE(testsupport::allFinite(end));
    EXPECT_FLOAT_EQ(end[N - 1], 0.0f) << "past the table's end";
    EXPECT_TRUE(testsupport::isSilent(renderVoice(processor, 2, -0.5f))) << "a negative position";
    // With a single wave the mix has no second wave to read. It must fall back to wave 0 and not
    // read on past the table.
    processor.setNumWaves(1);
    EXPECT_TRUE(testsupport::allFinite(renderVoice(processor, 3, 1.0f))) << "one wave: the next wave is wave 0";
    processor.setIncrementMode(CWaveTableProcessor::kSubdivide);
    const std::vector<float> single = renderVoice(processor, 4, 1.0f);
    // Subdividing spaces the starts by the number of waves less one, which is 0 here and cannot be
    // a divisor. Output 2 at step 0.5 is source sample 1, so the wave starts at the range start.
    EXPECT_NEAR(single[2], 1.0f / S * kGain, 1e-6) << "one wave subdivides nothing: it starts at the range start";
}

// Reference forms of the fades and smoothing, written from their definitions.
std::vector<float> referenceCascade(std::vector<float> t, int32_t from, int32_t to, int32_t stages, float c, float y0)
{
    // A row of one-pole low-passes, each fed by the one before and all starting at y0, so a
    // constant input equal to y0 passes without a transient. With c = 1 each stage gives back its
    // input.
    std::vector<float> y(stages, y0);
    // Runs in either direction, with both ends included. A pass forward followed by one backward
    // cancels the delay that a single pass would add.
    const int32_t dir = to >= from ? 1 : -1;
    for (int32_t i = from;; i += dir) {
        float x = t[i];
        for (float& s : y)
            x = s = s + (x - s) * c;
        t[i] = x;
        if (i == to)
            break;
    }
    return t;
}

// Mode 1 fades both ends to zero, mode 2 pulls the two ends towards each other, and any other mode
// smooths across the seam between end and start. n0 may be shorter than s; samples from n0 on are
// left alone.
std::vector<float> referenceEdgeFade(std::vector<float> s, int32_t n0, int32_t mode, float amount)
{
    const double pi = std::numbers::pi;
    const int32_t N0 = n0;
    if (mode == 1 || mode == 2) {
        // The length of the fade at each end, rounded down: 1024 x 0.5 = 512 for a full wave, 50 x
        // 0.8 = 40 for a wave of 100.
        const int32_t n = static_cast<int32_t>(static_cast<float>(N0 / 2) * amount);
        for (int32_t i = 0; i < n; ++i) {
            if (mode == 1) {
                // The weight rises from 0 at the edge to nearly 1 at the inner end, so the first
                // and last sample become exactly 0.
                const float w = static_cast<float>(0.5 - 0.5 * std::cos(pi * i / n));
                s[i] *= w;
                s[N0 - 1 - i] *= w;
            } else {
                // Here the weight is 1 at the edge and falls inwards. The outer pair meets at its
                // mean: 0.2 and 0.6 differ by 0.4 and both become 0.4.
                const float w = static_cast<float>(0.5 - 0.5 * std::cos(pi * (1.0 - double(i) / n)));
                // The difference is taken before either sample changes, since both corrections
                // need the original values.
                const float d = s[N0 - 1 - i] - s[i];
                s[i] += 0.5f * d * w;
                s[N0 - 1 - i] -= 0.5f * d * w;
            }
        }
        return s;
    }
    // Turns the wave by half its length, so the seam between its last and first sample lies at N0
    // / 2, where the filter can run straight across it.
    std::vector<float> t(N0);
    for (int32_t k = 0; k < N0; ++k)
        t[k] = s[(k + N0 / 2) % N0];
    // Amount 0 gives c = 1, which leaves the wave as it is. Amount 0.6 gives 0.67 cubed, about
    // 0.30.
    const float c = std::pow(1.0f - 0.55f * amount, 3.0f);
    // 21 stages forward and then 21 back. Both passes stop at N0 - 2, so the last sample of the
    // turned wave is never filtered.
    t = referenceCascade(t, 0, N0 - 2, 21, c, t[0]);
    t = referenceCascade(t, N0 - 2, 0, 21, c, t[N0 - 2]);
    // The smoothed part reaches at most 200 samples in from each end, and only 50 for a wave of
    // 100, so the two blends cannot overlap.
    const int32_t b = std::min(200, N0 / 2);
    for (int32_t j = 0; j < b; ++j) {
        const float w = float(j) / float(b);
        // The weight of the drawn wave is 0 at the edge and grows inwards. Both ends use t[N0 / 2]
        // at j = 0, so the first and last sample become equal and the wave closes without a step.
        s[j] = t[N0 / 2 + j] + (s[j] - t[N0 / 2 + j]) * w;
        s[N0 - 1 - j] = t[N0 / 2 - j] + (s[N0 - 1 - j] - t[N0 / 2 - j]) * w;
    }
    return s;
}

TEST_F(CWaveTableProcessorTest, EdgeFadesMatchTheirForms)
{
    struct Case {
        const char* name;
        int32_t mode;
        int32_t size;
        float amount;
    };
    const Case cases[] = {
        {"zero", 1, N, 0.5f},        {"zero full", 1, N, 1.0f},         {"symmetry", 2, N, 0.7f},
        {"adapt", 0, N, 0.6f},       {"zero short wave", 1, 100, 0.8f}, {"symmetry short wave", 2, 100, 1.0f},
        {"adapt short wave", 0, 100, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> wave = quantisedWave(11);
        for (int32_t i = 0; i < N; ++i)
            wave[i] += 0.5f;  // ends away from zero, so the fades show
        CWaveTableProcessor p(nullptr, 0);
        p.setTableKind(0);
        // Only c.size samples are handed over. The short cases show that the fade follows the
        // length of the wave and not the 2048 of the buffer.
        p.setWaveFromBuffer(wave.data(), c.size);
        p.setEdgeFadeMode(c.mode);
        p.setEdgeFadeAmount(c.amount);
        const std::vector<float> out = renderVoice(p, 0, 0.0f);
        const std::vector<float> expected = referenceEdgeFade(wave, c.size, c.mode, c.amount);
        for (int32_t i = 0; i < c.size; ++i)
            ASSERT_NEAR(out[i], expected[i], 1e-6) << i;
    }
    CWaveTableProcessor p(nullptr, 0);
    p.setEdgeFadeAmount(3.0f);
    EXPECT_FLOAT_EQ(p.edgeFadeAmount, 1.0f) << "held to the parameter's range";
}

TEST_F(CWaveTableProcessorTest, SectionSmoothingMatchesItsForm)
{
    std::vector<float> square(N);
    // A square wave that flips every 64 samples, so smoothing changes a stretch around each step,
    // while a section left alone can be compared exactly.
    for (int32_t i = 0; i < N; ++i)
        square[i] = (i / 64) % 2 ? 1.0f : -1.0f;
    processor.setTableKind(0);
    processor.setWaveFromBuffer(square.data(), N);
    // Splits the wave at sample 1024. The first section gets amount 0 and must stay as drawn, the
    // second gets 0.8.
    processor.setStartSample(0.5f);
    processor.setEdgeValue(0, 0.0f);
    processor.setEdgeValue(1, 0.8f);
    const std::vector<float> out = renderVoice(processor, 0, 0.0f);

    // Section B [1024, 2048): both passes, then the blend at its start (not at its end, which is
    // the wave's end).
    const float c = std::pow(1.0f - 0.55f * 0.8f, 3.0f);
    std::vector<float> expected = referenceCascade(square, 1024, 2047, 4, c, square[1024]);
    // The backward pass starts from the value the forward pass left at the last sample, so its
    // filters begin settled there.
    expected = referenceCascade(expected, 2047, 1024, 4, c, expected[2047]);
    // The first 15 samples fade from the drawn wave into the smoothed one. At j = 0 the weight is
    // 0, so the split itself shows no new step.
    for (int32_t j = 0; j < 15; ++j) {
        const float w = static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * j / 15));
        expected[1024 + j] = square[1024 + j] + (expected[1024 + j] - square[1024 + j]) * w;
    }
    for (int32_t i = 0; i < N; ++i)
        ASSERT_NEAR(out[i], expected[i], 1e-5) << i;

    // A section of five samples stays as drawn.
    processor.setStartSample(5.0f / 2048.0f);
    processor.setEdgeValue(0, 1.0f);
    processor.setEdgeValue(1, 0.0f);
    const std::vector<float> short5 = renderVoice(processor, 0, 0.0f);
    for (int32_t i = 0; i < N; ++i)
        ASSERT_EQ(short5[i], square[i]) << i;
}

TEST_F(CWaveTableProcessorTest, SpectralViewKeepsMagnitudesWithSawtoothPhases)
{
    processor.setTableKind(2);
    loadResampler(processor, {.waves = 1, .samples = quantisedWave(7)});
    // Voice 0 keeps the plain wave and voice 1 the viewed one, both cut from the same table at the
    // same position.
    const std::vector<float> plain = renderVoice(processor, 0, 0.0f);
    processor.setSpectralView(true);
    const std::vector<float> viewed = renderVoice(processor, 1, 0.0f);

    CRealFFT fft(N);
    std::vector<float> a(N + 2), b(N + 2), saw(N + 2), r(N);
    fft.forward(plain.data(), a.data());
    fft.forward(viewed.data(), b.data());
    // The sawtooth that supplies the phases, rising from -1 towards 1 over one cycle.
    for (int32_t i = 0; i < N; ++i)
        r[i] = 2.0f * i / N - 1.0f;
    fft.forward(r.data(), saw.data());
    int32_t phasesChecked = 0;
    for (int32_t k = 0; k <= N / 2; ++k) {
        const float ma = std::hypot(a[2 * k], a[2 * k + 1]);
        const float mb = std::hypot(b[2 * k], b[2 * k + 1]);
        ASSERT_NEAR(mb, ma, 1e-4) << k;
        // Very weak bins are skipped because their angle is mostly rounding noise. Bins 0 and N /
        // 2 of a real signal have no free phase.
        if (mb > 1e-3f && k > 0 && k < N / 2) {
            const float want = std::atan2(saw[2 * k + 1], saw[2 * k]);
            const float got = std::atan2(b[2 * k + 1], b[2 * k]);
            // Angles wrap, so the difference is brought back to within half a turn: 3.14 and -3.14
            // differ by 6.28 but lie only 0.003 apart.
            ASSERT_NEAR(std::remainder(got - want, 2.0 * std::numbers::pi), 0.0, 1e-2) << k;
            ++phasesChecked;
        }
    }
    // Makes sure that the filter above has not skipped nearly every bin and let the test pass
    // without checking anything.
    EXPECT_GT(phasesChecked, 100);
}

TEST_F(CWaveTableProcessorTest, NormalizeScalesToAPeakOfOne)
{
    std::vector<float> wave = quantisedWave(5);
    // Brings the peak down to about 0.125, so normalising has to raise it eightfold.
    for (float& v : wave)
        v *= 0.25f;
    processor.setTableKind(0);
    processor.setWaveFromBuffer(wave.data(), N);
    processor.setNormalize(true);
    EXPECT_NEAR(testsupport::peak(renderVoice(processor, 0, 0.0f)), 1.0f, 1e-6);
    std::vector<float> silence(N, 0.0f);
    processor.setWaveFromBuffer(silence.data(), N);
    // Switching off and on applies normalising to the silent wave. Its peak is 0, which cannot
    // serve as a divisor, and the result must be silence and not NaN.
    processor.setNormalize(false);
    processor.setNormalize(true);
    EXPECT_TRUE(testsupport::isSilent(renderVoice(processor, 0, 0.0f))) << "silence stays silent";
}

// ------------------------------------------------------------------------------------------------
// Loaders

TEST_F(CWaveTableProcessorTest, LoadersTakeTheirFilesGeometry)
{
    // A resampler file brings its own layout and pitch.
    const std::filesystem::path rsmpl = writeResamplerFile(folder, "a.rsmpl", ramp(8 * 1024), 1024, 8, -24);
    ASSERT_TRUE(processor.loadResamplerFile(rsmpl.string().c_str()));
    EXPECT_EQ(processor.waveSize, 1024);
    EXPECT_EQ(processor.length, 1024);
    EXPECT_EQ(processor.wavesInTable, 8);
    EXPECT_EQ(processor.waveLimit, 8);
    EXPECT_EQ(processor.sampleCount, 8 * 1024);
    EXPECT_DOUBLE_EQ(processor.tableTranspose, -24.0);
    EXPECT_DOUBLE_EQ(processor.transpose, -24.0);
    // The file keeps 16-bit samples.
    EXPECT_NEAR(processor.tableData[100], 100.0f / 8192.0f, 1e-4);
    // The reversed table is built along with the forward one, so its first sample is the last of
    // the file.
    EXPECT_NEAR(processor.reversedData[0], 8191.0f / 8192.0f, 1e-4);

    // A plain WAV: the record's defaults.
    std::vector<float> left = testsupport::sine(441.0, 44100.0, 4096, 0.5f);
    float* pair[2] = {left.data(), left.data()};
    const std::filesystem::path wav = folder / "b.wav";
    Core::writeWavStereo16(wav.string().c_str(), pair, 4096, 44100.0f, nullptr, 0);
    ASSERT_TRUE(processor.loadResamplerFile(wav.string().c_str()));
    // A WAV names no layout, so it gets 2048 samples per wave and 256 waves, although 4096 samples
    // hold only two such waves.
    EXPECT_EQ(processor.waveSize, 2048);
    EXPECT_EQ(processor.wavesInTable, 256);
    EXPECT_EQ(processor.sampleCount, 4096);
    EXPECT_DOUBLE_EQ(processor.tableTranspose, -12.0);

    // A ".table" whose ".tune" text tells another layout, transpose and gain.
    const std::filesystem::path table = writeTable(folder, "c.table", quantisedWave(9), 1024, 2, 0);
    // Opening the stream this way replaces any text already there. The layout changes from 2 x
    // 1024 to 4 x 512, the same 2048 samples cut another way.
    std::ofstream(table.string() + ".tune") << "TRANSPOSE=5\r\nWAVESIZE=512\r\nNUM_WAVES=4\r\nGAIN=6\r\n";
    processor.setTableKind(2);
    ExpansionFile entry(nullptr, table.string(), "");
    ASSERT_TRUE(processor.loadWavetableFile(&entry));
    EXPECT_EQ(processor.waveSize, 512);
    EXPECT_EQ(processor.wavesInTable, 4);
    EXPECT_EQ(processor.numWaves, 4);
    EXPECT_DOUBLE_EQ(processor.tableTranspose, 5.0);
    EXPECT_EQ(processor.loadedWaveSize, 512);
    EXPECT_EQ(processor.loadedTranspose, 5);
    // 6 dB is a factor of 10^(6/20) = 10^0.3, about 1.995, applied to the samples as they are
    // loaded.
    EXPECT_NEAR(processor.tableData[10], quantisedWave(9)[10] * std::pow(10.0f, 0.3f), 1e-5);
}

TEST_F(CWaveTableProcessorTest, TableFilesLoadByPathWithTheirTuneTextAndTheKindsStep)
{
    const std::filesystem::path table = writeTable(folder, "d.table", quantisedWave(3), 1024, 2, 0);
    // 8 waves of 256 are again the 2048 samples in the file, so the text's layout fits the data.
    std::ofstream(table.string() + ".tune") << "TRANSPOSE=7\r\nWAVESIZE=256\r\nNUM_WAVES=8\r\n";
    struct KindCase {
        const char* name;
        int32_t kind;
        int32_t key;
        float step;  // after the load
    };
    const KindCase cases[] = {
        {"a wavetable: one source sample per sample", 2, -512, 1.0f},
        {"a resampled table keeps its key's step", 1, -512, 0.25f},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        CWaveTableProcessor loaded(nullptr, 0);
        // The kind is set before the key, as it decides whether the key counts at all: kind 2
        // ignores -512 and keeps step 1, kind 1 stores it and reads at 0.25.
        loaded.setTableKind(c.kind);
        loaded.setBaseKey(c.key);
        ASSERT_TRUE(loaded.loadTableFile(table.string().c_str()));
        EXPECT_EQ(loaded.waveSize, 256) << "the tune text's layout";
        EXPECT_EQ(loaded.wavesInTable, 8);
        EXPECT_DOUBLE_EQ(loaded.tableTranspose, 7.0);
        EXPECT_EQ(loaded.sampleCount, 2048);
        EXPECT_FLOAT_EQ(loaded.step, c.step);
        EXPECT_EQ(loaded.fileName, "d.table");
        EXPECT_EQ(loaded.positionToTableIndex(1.0f), 8) << "the count a full number-of-waves value selects";
    }
    CWaveTableProcessor fresh(nullptr, 0);
    // A missing file, an empty path and a null path each return false and leave the processor
    // without samples.
    EXPECT_FALSE(fresh.loadTableFile((folder / "missing.table").string().c_str()));
    EXPECT_FALSE(fresh.loadTableFile(""));
    EXPECT_FALSE(fresh.loadTableFile(nullptr));
    EXPECT_EQ(fresh.sampleCount, 0);
}

TEST_F(CWaveTableProcessorTest, HostileFilesKeepTheTableInPlace)
{
    loadResampler(processor, {.waves = 2, .samples = ramp(2 * N)});
    // The address is kept, not a copy of the samples. A loader that frees the table before
    // checking the file, even one that puts back equal data, would be caught.
    const float* before = processor.tableData.get();
    const std::vector<float> wave = quantisedWave(4);
    std::vector<float> many(wave);
    many.insert(many.end(), wave.begin(), wave.end());

    // One table with sensible geometry is the base of the truncated case. The others use the same
    // samples under a wave size of 4096, wider than the 2048 the processor handles, a wave size of
    // 0, or a wave count of 0.
    const std::filesystem::path good = writeTable(folder, "good.table", many, N, 2);
    std::filesystem::path truncated = folder / "truncated.table";
    std::filesystem::copy_file(good, truncated);
    std::filesystem::resize_file(truncated, std::filesystem::file_size(good) / 2);
    const std::filesystem::path wide = writeTable(folder, "wide.table", many, 4096, 1);
    const std::filesystem::path empty = writeTable(folder, "zero.table", many, 0, 2);
    const std::filesystem::path none = writeTable(folder, "none.table", many, N, 0);
    for (const auto& path : {truncated, wide, empty, none}) {
        SCOPED_TRACE(path.filename().string());
        std::filesystem::remove(path.string() + ".tune");  // the file's own values count
        ExpansionFile entry(nullptr, path.string(), "");
        // The three ways in take the same files, and each must refuse them before it changes any
        // state.
        EXPECT_FALSE(processor.loadWavetableFile(&entry));
        EXPECT_FALSE(processor.importSample(path.string().c_str()));
        EXPECT_FALSE(processor.loadTableFile(path.string().c_str()));
        EXPECT_EQ(processor.tableData.get(), before);
        EXPECT_EQ(processor.sampleCount, 2 * N);
        EXPECT_EQ(processor.waveSize, N);
        // Rendering at the last position reads the far end of the table, so a wave size or count
        // changed by a failed load would show here.
        EXPECT_TRUE(testsupport::allFinite(renderVoice(processor, 0, 1.0f)));
    }
    // 2 waves of 4096 agree with the 8192 samples, so the width alone is the reason to refuse this
    // file.
    const std::filesystem::path wideResampler = writeResamplerFile(folder, "wide.rsmpl", ramp(8192), 4096, 2, -12);
    EXPECT_FALSE(processor.loadResamplerFile(wideResampler.string().c_str()));
    EXPECT_EQ(processor.tableData.get(), before);
}

TEST_F(CWaveTableProcessorTest, MissingResamplerFileKeepsPitchAndGeometry)
{
    const std::filesystem::path rsmpl = writeResamplerFile(folder, "a.rsmpl", ramp(4 * 1024), 1024, 4, -24);
    ASSERT_TRUE(processor.loadResamplerFile(rsmpl.string().c_str()));
    // Sets a step unlike the default, so that a failed load which puts the defaults back would be
    // noticed.
    processor.setBaseKey(36);
    const float step = processor.step;
    EXPECT_FALSE(processor.loadResamplerFile((folder / "missing.rsmpl").string().c_str()));
    EXPECT_FALSE(processor.loadResamplerFile((folder / "missing.wav").string().c_str()));
    EXPECT_DOUBLE_EQ(processor.tableTranspose, -24.0);
    EXPECT_DOUBLE_EQ(processor.transpose, -24.0);
    EXPECT_EQ(processor.waveSize, 1024);
    EXPECT_EQ(processor.wavesInTable, 4);
    EXPECT_FLOAT_EQ(processor.step, step);

    // The same failure with no table loaded ends differently: there is nothing to keep, so the
    // default geometry and transpose are set.
    CWaveTableProcessor fresh(nullptr, 0);
    EXPECT_FALSE(fresh.loadResamplerFile((folder / "missing.rsmpl").string().c_str()));
    EXPECT_EQ(fresh.waveSize, 2048) << "without a table the defaults apply";
    EXPECT_EQ(fresh.wavesInTable, 256);
    EXPECT_DOUBLE_EQ(fresh.tableTranspose, -12.0);
}

TEST_F(CWaveTableProcessorTest, ImportSampleSetsTheWaveCountParameter)
{
    std::vector<float> samples;
    for (int32_t k = 0; k < 8; ++k) {
        const std::vector<float> w = quantisedWave(20 + k);
        // Takes the first 1024 samples of each 2048-sample wave, which gives 8 different waves and
        // 8192 samples in all.
        samples.insert(samples.end(), w.begin(), w.begin() + 1024);
    }
    const std::filesystem::path path = writeTable(folder, "eight.table", samples, 1024, 8);
    // A mode other than 0 beforehand, so that the return to 0 after the import can be seen.
    processor.setIncrementMode(CWaveTableProcessor::kIncrementX3);
    ASSERT_TRUE(processor.importSample(path.string().c_str()));
    // 8 waves are sent to the parameter as (8 - 1) / 256, about 0.027.
    EXPECT_FLOAT_EQ(services.cells[133], 7.0f / 256.0f);
    // The import picks the half step code: 1024 source samples stretched over 2048 outputs read at
    // 0.5.
    EXPECT_EQ(processor.baseKey, -1024);
    EXPECT_FLOAT_EQ(processor.step, 0.5f);
    EXPECT_EQ(processor.incrementMode, 0);
    EXPECT_EQ(processor.waveLimit, 256);
    EXPECT_EQ(processor.wavesInTable, 8);
    EXPECT_FALSE(processor.importSample((folder / "missing.wav").string().c_str()));
    EXPECT_EQ(processor.wavesInTable, 8);
}

TEST_F(CWaveTableProcessorTest, EditorCopyKeepsReadingWhileTheOriginalReleases)
{
    loadResampler(processor, {.waves = 2, .samples = ramp(2 * N)});
    processor.setNumWaves(2);
    // The copy takes only the display voice's rendered wave along. Voice 3 can be shown at once,
    // while the other voices have to render from the table.
    processor.displayVoice = 3;
    const std::vector<float> shown = renderVoice(processor, 3, 0.5f);
    CWaveTableProcessor copy(nullptr, 0);
    copy.copySettingsFrom(processor);
    EXPECT_EQ(copy.ownsTables, 0);
    EXPECT_EQ(0, std::memcmp(copy.getWave(3), shown.data(), sizeof(float) * N)) << "the display voice's wave";
    EXPECT_TRUE(copy.needsRender(4)) << "a voice whose wave did not come along renders";
    // The original lets go of its table, loads another and lets that go too. The copy must still
    // read the first ramp, so its table has to stay alive without the original and may not follow
    // the later load.
    processor.releaseTables();
    loadResampler(processor, {.waves = 2, .samples = std::vector<float>(2 * N, 0.25f)});
    processor.releaseTables();
    const std::vector<float> again = renderVoice(copy, 4, 0.5f);
    // Voice 4 renders anew at the position voice 3 had, and equal samples show that table, wave
    // count and settings all came along.
    for (int32_t i = 0; i < N; ++i)
        ASSERT_FLOAT_EQ(again[i], shown[i]) << i;
    EXPECT_TRUE(testsupport::isSilent(renderVoice(processor, 0, 0.5f))) << "the original has no table";
}

TEST_F(CWaveTableProcessorTest, FreeformCopyRendersItsOwnWave)
{
    const std::vector<float> wave = quantisedWave(12);
    processor.setTableKind(0);
    processor.setWaveFromBuffer(wave.data(), N);
    renderVoice(processor, 0, 0.0f);
    CWaveTableProcessor copy(nullptr, 0);
    copy.copySettingsFrom(processor);
    // The original's wave was already rendered, but the copy has to render its own before it can
    // be read. That render must use the copied drawn wave.
    ASSERT_TRUE(copy.needsRender(0));
    EXPECT_EQ(0, std::memcmp(renderVoice(copy, 0, 0.0f).data(), wave.data(), sizeof(float) * N));
}

// ------------------------------------------------------------------------------------------------
// Stored blocks

TEST_F(CWaveTableProcessorTest, FreeformChunkIsWrittenByteForByte)
{
    const std::vector<float> wave = quantisedWave(6);
    processor.setTableKind(0);
    processor.setWaveFromBuffer(wave.data(), N);
    processor.setStartSample(0.25f);
    processor.setEdgeValue(0, 0.3f);
    processor.setEdgeValue(1, 0.6f);
    Core::CDataStore store;
    processor.writeFreeformData(store);
    const std::vector<uint8_t> b = bytesOf(store, "freeform_chunk");
    // A header of 24 bytes and then the samples: 24 + 8192 = 8216 bytes. The sample count is at
    // byte 4, the split at 12 and the two smoothing amounts at 16 and 20.
    ASSERT_EQ(b.size(), 24u + 4u * N);
    EXPECT_EQ(intAt(b, 0), 1);
    EXPECT_EQ(intAt(b, 4), N);
    EXPECT_EQ(intAt(b, 8), 2);
    // The split is stored as a sample index: 0.25 x 2048 = 512. Reading turns it back into 0.25
    // for the parameter.
    EXPECT_EQ(intAt(b, 12), 512);
    EXPECT_FLOAT_EQ(floatAt(b, 16), 0.3f);
    EXPECT_FLOAT_EQ(floatAt(b, 20), 0.6f);
    EXPECT_EQ(0, std::memcmp(&b[24], wave.data(), 4 * N));

    CWaveTableProcessor other(nullptr, 0);
    // With a host set, reading the block also moves the parameters, which is what the cells show
    // below.
    other.setServices(&services);
    other.setTableKind(0);
    other.readFreeformData(store);
    EXPECT_EQ(other.sectionA.end, 512);
    EXPECT_EQ(other.sectionB.start, 512);
    EXPECT_FLOAT_EQ(other.sectionB.amount, 0.6f);
    EXPECT_EQ(0, std::memcmp(other.workWave, wave.data(), 4 * N));
    EXPECT_FLOAT_EQ(services.cells[136], 0.3f);
    EXPECT_FLOAT_EQ(services.cells[137], 0.6f);
    EXPECT_FLOAT_EQ(services.cells[138], 0.25f);
    EXPECT_DOUBLE_EQ(other.transpose, -12.0);

    // A loaded table's wave size sets the count.
    CWaveTableProcessor loaded(nullptr, 0);
    loaded.waveSize = 300;
    Core::CDataStore small;
    loaded.writeFreeformData(small);
    EXPECT_EQ(bytesOf(small, "freeform_chunk").size(), 24u + 4u * 300);
}

TEST_F(CWaveTableProcessorTest, FreeformChunkCountsAreHeldToTheEntry)
{
    struct Case {
        const char* name;
        int32_t declared;
        int32_t stored;
        int32_t waveSize;
    };
    // The count used is the smallest of what the header claims, what the entry holds and one full
    // wave, and at least 1. A claim of 2048 with 100 samples stored gives 100, and a claim of -5
    // gives 1.
    const Case cases[] = {
        {"more than a wave", 4096, 4096, 2048},
        {"none", 0, 0, 1},
        {"negative", -5, 0, 1},
        {"truncated", 2048, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> b(24 + 4 * static_cast<size_t>(c.stored));
        put(b, 0, 1);
        put(b, 4, c.declared);
        // A split far outside the wave and amounts that are not finite. The split is held to 2048
        // and the amounts become 0.
        put(b, 12, 99999);
        put(b, 16, std::numeric_limits<float>::quiet_NaN());
        put(b, 20, std::numeric_limits<float>::infinity());
        // Every seventh sample is not a number, beginning with the first, so even the shortest
        // wave with data contains one.
        for (int32_t i = 0; i < c.stored; ++i)
            put(b, 24 + 4 * static_cast<size_t>(i), i % 7 == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.5f);
        Core::CDataStore store;
        store.set_data("freeform_chunk", b.data(), static_cast<uint32_t>(b.size()));
        CWaveTableProcessor p(nullptr, 0);
        p.setTableKind(0);
        p.readFreeformData(store);
        EXPECT_EQ(p.waveSize, c.waveSize);
        EXPECT_EQ(p.length, c.waveSize);
        EXPECT_EQ(p.sectionA.end, 2048) << "the split stays inside the wave";
        EXPECT_FLOAT_EQ(p.sectionA.amount, 0.0f);
        EXPECT_FLOAT_EQ(p.sectionB.amount, 0.0f);
        EXPECT_TRUE(testsupport::allFinite(renderVoice(p, 0, 0.0f)));
    }
    // An entry shorter than its header counts as missing: the waves are silenced.
    CWaveTableProcessor p(nullptr, 0);
    p.setTableKind(0);
    std::vector<float> ones(N, 1.0f);
    // The wave is filled with ones first, so silence afterwards shows that reading cleared it and
    // did not merely leave it.
    p.setWaveFromBuffer(ones.data(), N);
    Core::CDataStore store;
    const uint8_t shortEntry[10] = {1};
    store.set_data("freeform_chunk", shortEntry, sizeof shortEntry);
    p.readFreeformData(store);
    EXPECT_TRUE(testsupport::isSilent(renderVoice(p, 0, 0.0f)));
}

TEST_F(CWaveTableProcessorTest, ResamplerDataIsWrittenByteForByteAndReadBack)
{
    // Every field differs from its default, so one that is not read, or is read from the wrong
    // offset, fails.
    ResamplerChunk c{.waves = 16, .incrementMode = 2, .baseKey = 40, .start = 0.125f, .end = 0.875f,
                     .fadeMode = 2, .fadeAmount = 0.4f, .samples = quantisedWave(8)};
    // 3000 samples are not a whole number of waves. The count has to be kept as it is and not
    // rounded to 2048 or 4096.
    c.samples.resize(3000);
    loadResampler(processor, c);
    EXPECT_EQ(processor.sampleCount, 3000);
    EXPECT_EQ(processor.wavesInTable, 16);
    EXPECT_EQ(processor.incrementMode, 2);
    EXPECT_EQ(processor.baseKey, 40);
    EXPECT_EQ(processor.edgeFadeMode, 2);
    EXPECT_FLOAT_EQ(processor.edgeFadeAmount, 0.4f);
    EXPECT_EQ(processor.waveSize, 2048);
    EXPECT_DOUBLE_EQ(processor.transpose, -12.0);
    EXPECT_FLOAT_EQ(services.cells[119], 1.0f) << "mode 2 of 0..2";
    EXPECT_FLOAT_EQ(services.cells[118], 0.4f);
    EXPECT_FLOAT_EQ(services.cells[134], 0.125f);
    EXPECT_FLOAT_EQ(services.cells[135], 0.875f);
    EXPECT_FLOAT_EQ(services.cells[133], 1.0f);
    EXPECT_FLOAT_EQ(processor.reversedData[0], c.samples[2999]);

    // The range follows the parameters in the oscillator; here it is set as they would.
    processor.setRangeStart(0.125f);
    processor.setRangeEnd(0.875f);
    processor.setNumWaves(16);
    // The window is no part of the block. It travels in an entry of its own, custom_root.
    processor.setWindowSize(900);
    Core::CDataStore store;
    processor.writeResamplerData(store);
    const std::vector<uint8_t> b = bytesOf(store, "resampler_data");
    ASSERT_EQ(b.size(), 36u + 4u * 3000);
    EXPECT_EQ(intAt(b, 0), 1);
    EXPECT_EQ(intAt(b, 4), 16);
    EXPECT_EQ(intAt(b, 8), 3000);
    EXPECT_EQ(intAt(b, 12), 2);
    EXPECT_EQ(intAt(b, 16), 40);
    EXPECT_FLOAT_EQ(floatAt(b, 20), 0.125f);
    EXPECT_FLOAT_EQ(floatAt(b, 24), 0.875f);
    EXPECT_EQ(intAt(b, 28), 2);
    EXPECT_FLOAT_EQ(floatAt(b, 32), 0.4f);
    EXPECT_EQ(0, std::memcmp(&b[36], c.samples.data(), 4 * 3000));
    // 900 is 0x384, stored with the lowest byte first as 84 03 00 00.
    EXPECT_EQ(bytesOf(store, "custom_root"), std::vector<uint8_t>({0x84, 0x03, 0, 0}));

    CWaveTableProcessor other(nullptr, 0);
    other.readResamplerData(store);
    EXPECT_EQ(other.windowSize, 900);
    EXPECT_EQ(other.sampleCount, 3000);
    EXPECT_EQ(0, std::memcmp(other.tableData.get(), c.samples.data(), 4 * 3000));

    CWaveTableProcessor empty(nullptr, 0);
    Core::CDataStore none;
    empty.writeResamplerData(none);
    EXPECT_EQ(bytesOf(none, "resampler_data").size(), 36u) << "no table: the header alone";
}

TEST_F(CWaveTableProcessorTest, ResamplerDataEdgeCases)
{
    // Builds a store with a root of choice beside a small valid block, so that the root is the
    // only thing that varies.
    auto withRoot = [](int32_t root) {
        auto store = std::make_unique<Core::CDataStore>();
        store->set_data("custom_root", &root, 4);
        const std::vector<uint8_t> b = resamplerBytes({.samples = ramp(64)});
        store->set_data("resampler_data", b.data(), static_cast<uint32_t>(b.size()));
        return store;
    };
    // The window read back is held to 128 to 4096: 50 becomes 128, 10000 becomes 4096, and 700 is
    // inside and stays.
    for (auto [root, window] : {std::pair{50, 128}, {10000, 4096}, {700, 700}}) {
        CWaveTableProcessor p(nullptr, 0);
        p.readResamplerData(*withRoot(root));
        EXPECT_EQ(p.windowSize, window) << root;
    }

    loadResampler(processor, {.waves = 2, .samples = ramp(2 * N)});
    const float* table = processor.tableData.get();
    // Set away from its default, so that the reset caused by the next load can be seen even though
    // that load keeps the table.
    processor.setEnvStartLevel(0.5f);
    loadResampler(processor, {.version = 2, .samples = std::vector<float>(100, 1.0f)});
    EXPECT_EQ(processor.tableData.get(), table) << "another version keeps the table";
    EXPECT_EQ(processor.sampleCount, 2 * N);
    EXPECT_FLOAT_EQ(processor.getEnvStartLevel(), 0.0f) << "and resets the envelope";

    Core::CDataStore shortStore;
    // 20 bytes are fewer than the 36 of the header, so no field of it may be used.
    const uint8_t shortEntry[20] = {1};
    shortStore.set_data("resampler_data", shortEntry, sizeof shortEntry);
    processor.readResamplerData(shortStore);
    EXPECT_EQ(processor.tableData.get(), table) << "shorter than its header: missing";

    // A count beyond the entry, a wave count below 1 and samples that are not numbers.
    ResamplerChunk hostile{.waves = -3, .baseKey = 36, .start = std::numeric_limits<float>::quiet_NaN(),
                           .fadeAmount = std::numeric_limits<float>::infinity(),
                           .samples = std::vector<float>(500, std::numeric_limits<float>::quiet_NaN()),
                           .declaredCount = 1 << 30};
    // One real value among the NaN samples shows that they are replaced one by one and that the
    // block is not thrown away.
    hostile.samples[10] = 0.5f;
    CWaveTableProcessor p(nullptr, 0);
    p.setServices(&services);
    loadResampler(p, hostile);
    // The entry has 2036 bytes, and (2036 - 36) / 4 = 500. The claimed count of 1 << 30 times four
    // bytes is 2^32, which wraps to 0 in 32 bits, so the length of the entry has to decide.
    EXPECT_EQ(p.sampleCount, 500);
    EXPECT_EQ(p.wavesInTable, 1);
    EXPECT_FLOAT_EQ(p.tableData[0], 0.0f);
    EXPECT_FLOAT_EQ(p.tableData[10], 0.5f);
    EXPECT_FLOAT_EQ(p.edgeFadeAmount, 0.0f);
    EXPECT_FLOAT_EQ(services.cells[134], 0.0f);
    // The fade and the transform spread a single NaN over many samples, so switching both on makes
    // any left in the table show in the rendered wave.
    p.setEdgeFadeAmount(1.0f);
    p.setSpectralView(true);
    for (float position : {0.0f, 0.5f, 1.0f})
        EXPECT_TRUE(testsupport::allFinite(renderVoice(p, 1, position)));
}

TEST_F(CWaveTableProcessorTest, FreeformPresetBlockCarriesTheParameters)
{
    Ostra::IPluginParameter* five[5];
    // Parameter indices of the split and smoothing values and the two edge fade values. The writer
    // and the reader below are given the same array in the same order.
    const int32_t rows[5] = {136, 137, 138, 118, 119};
    for (int32_t i = 0; i < 5; ++i)
        five[i] = services.params[rows[i]].get();
    const float stored[5] = {0.2f, 0.4f, 0.6f, 0.8f, 0.5f};
    for (int32_t i = 0; i < 5; ++i)
        services.cells[rows[i]] = stored[i];
    processor.setTableKind(0);
    processor.setNormalize(true);
    Core::CDataStore store;
    processor.writeFreeformChunk(store, five, 5);
    EXPECT_EQ(bytesOf(store, "num_param").size(), 4u);
    EXPECT_EQ(intAt(bytesOf(store, "num_param"), 0), 5);

    // Zeroes the cells between writing and reading, so the values found at the end can only come
    // from the store.
    for (int32_t i = 0; i < 5; ++i)
        services.cells[rows[i]] = 0.0f;
    CWaveTableProcessor other(nullptr, 0);
    other.setServices(&services);
    other.setTableKind(0);
    other.readFreeformChunk(store, five, 5);
    EXPECT_EQ(other.normalize, 1);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_NEAR(services.cells[rows[i]], stored[i], 1e-6) << rows[i];
}

TEST_F(CWaveTableProcessorTest, VolumeEnvelope)
{
    processor.setTableKind(1);
    processor.setEnvStartTime(0.25f);
    processor.setEnvStartLevel(0.0f);
    processor.setEnvStartCurve(0.0f);
    // With curve 0 the segment is a straight line: 0.125 is halfway to the start time of 0.25, so
    // the level is halfway from 0 to 1.
    EXPECT_NEAR(processor.evalVolumeEnvelope(0.125f), 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(processor.evalVolumeEnvelope(0.6f), 1.0f) << "between the segments";
    processor.setEnvEndTime(0.5f);
    processor.setEnvEndLevel(0.0f);
    // The closing segment runs from 1 at 0.5 down to 0 at 1, so 0.75 is again the middle.
    EXPECT_NEAR(processor.evalVolumeEnvelope(0.75f), 0.5f, 1e-6);
    processor.setEnvStartCurve(20.0f);
    processor.setEnvEndCurve(-20.0f);
    // Extreme curves in both directions, and positions outside 0 to 1 as well. The gain must stay
    // finite and between 0 and 1 for all of them.
    for (float x = -0.5f; x <= 1.5f; x += 0.01f) {
        const float g = processor.evalVolumeEnvelope(x);
        ASSERT_TRUE(std::isfinite(g) && g >= 0.0f && g <= 1.0f) << x;
    }

    // Start and end may not cross, and the one set last wins: it moves the other to its own value.
    processor.setEnvStartTime(0.8f);
    EXPECT_FLOAT_EQ(processor.getEnvEndTime(), 0.8f) << "the end time is raised";
    processor.setEnvStartTime(0.5f);
    processor.setEnvEndTime(0.2f);
    EXPECT_FLOAT_EQ(processor.getEnvStartTime(), 0.2f) << "the start time is lowered";

    // A freeform wave has no volume envelope, so the gain is 1 even where the segments above would
    // give 0.
    processor.setTableKind(0);
    EXPECT_FLOAT_EQ(processor.evalVolumeEnvelope(0.0f), 1.0f);

    // Stored entries: only 4-byte finite values count.
    processor.setTableKind(1);
    Core::CDataStore store;
    processor.setEnvStartLevel(0.3f);
    processor.writeVolumeEnvelope(store);
    CWaveTableProcessor other(nullptr, 0);
    other.readVolumeEnvelope(store);
    EXPECT_FLOAT_EQ(other.getEnvStartLevel(), 0.3f);
    EXPECT_FLOAT_EQ(other.getEnvEndTime(), 0.2f);
    Core::CDataStore odd;
    // One entry has the right size but no finite value, the other a good value in eight bytes.
    // Both count as missing, and the reader then puts back the defaults, 1 and 0, and not the 0.2
    // and 0.3 it held.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    odd.set_data("env_end_time", &nan, 4);
    const double wide = 0.5;
    odd.set_data("env_start_level", &wide, 8);
    other.readVolumeEnvelope(odd);
    EXPECT_FLOAT_EQ(other.getEnvEndTime(), 1.0f);
    EXPECT_FLOAT_EQ(other.getEnvStartLevel(), 0.0f);
    // 0 dB lies in the middle of the unit range and +20 dB at its top.
    EXPECT_FLOAT_EQ(CWaveTableProcessor::levelDbToUnit(0.0f), 0.5f);
    EXPECT_FLOAT_EQ(CWaveTableProcessor::unitToLevelDb(1.0f), 20.0f);
}

// ------------------------------------------------------------------------------------------------
// The spectral view's 1024-point set-up on first use

constexpr const char* kSpectralViewFreshVariable = "QUORVEL_SPECTRAL_VIEW_FRESH_PROCESS";
// Has to match the suite and test name given to RegisterTest below, or the new process would find
// no case to run.
constexpr const char* kSpectralViewFreshCase = "SpectralViewInAFreshProcess.PlansItsShortTransformWhenTurnedOn";
constexpr int32_t kShortWave = 1024;

// FFTW records every plan it makes in its wisdom, so the text grows with each new size.
std::string fftWisdom()
{
    // FFTW allocates this text and the caller frees it with FFTW's own function, so it is copied
    // into a string first. A null result becomes an empty string.
    char* text = fftwf_export_wisdom_to_string();
    std::string copy = text ? text : "";
    fftwf_free(text);
    return copy;
}

// Derives from the fixture and overrides TestBody itself, because the case is registered by hand
// and not through a macro. The order inside matters: anything that plans a 1024-point transform
// before the view is turned on would spoil the measurement.
struct SpectralViewInAFreshProcess : CWaveTableProcessorTest {
    void TestBody() override
    {
        {
            // The engine plays a chord first and is destroyed at the end of this block. Whatever
            // it plans is then already in the wisdom when the comparison starts.
            enginetest::EngineTestHarness engine;
            enginetest::HostBlocks blocks(256);
            for (int32_t key : {60, 64, 67})
                engine.dispatcher().noteOn(key, 0.8f, 0, 0);
            std::vector<float> left;
            for (int32_t b = 0; b < 12; ++b) {
                blocks.process(engine.core(), 256);
                left.insert(left.end(), blocks.channel(0).begin(), blocks.channel(0).end());
            }
            // 12 blocks of 256 give 3072 samples. Sound in them shows that the engine really
            // rendered and was not just built.
            EXPECT_GT(testsupport::rms(left), 0.01) << "the chord sounds";
        }
        const std::vector<float> samples = quantisedWave(11);
        const std::filesystem::path path = writeResamplerFile(
            folder, "short.rsmpl", std::vector<float>(samples.begin(), samples.begin() + kShortWave), kShortWave, 1, -24);
        ASSERT_TRUE(processor.loadResamplerFile(path.string().c_str()));
        ASSERT_EQ(processor.waveSize, kShortWave);
        processor.setTableKind(2);
        const std::vector<float> plain = renderVoice(processor, 0, 0.0f);
        // Taken after the plain render, so all plans made for building and rendering are inside
        // the baseline.
        const std::string beforeView = fftWisdom();
        ASSERT_FALSE(beforeView.empty());

        // Turning the view on must do the planning itself, before any voice renders. The check
        // comes directly after it, with no render between.
        processor.setSpectralView(true);
        EXPECT_GT(fftWisdom().size(), beforeView.size())
            << "a new size is planned only now: building the engine and a processor and rendering planned none";
        const std::vector<float> viewed = renderVoice(processor, 1, 0.0f);

        // The short wave's spectrum keeps its magnitudes and takes the sawtooth's phases.
        CRealFFT shortFFT(kShortWave);
        CRealFFT fullFFT(N);
        std::vector<float> a(kShortWave + 2), b(kShortWave + 2), saw(N + 2), r(N);
        shortFFT.forward(plain.data(), a.data());
        shortFFT.forward(viewed.data(), b.data());
        for (int32_t i = 0; i < N; ++i)
            r[i] = 2.0f * i / N - 1.0f;
        fullFFT.forward(r.data(), saw.data());
        int32_t phasesChecked = 0;
        for (int32_t k = 0; k <= kShortWave / 2; ++k) {
            const float ma = std::hypot(a[2 * k], a[2 * k + 1]);
            const float mb = std::hypot(b[2 * k], b[2 * k + 1]);
            ASSERT_NEAR(mb, ma, 1e-4) << k;
            if (mb > 1e-3f && k > 0 && k < kShortWave / 2) {
                // Bin k of the 1024-point spectrum is compared with bin k of the 2048-point
                // sawtooth. The harmonic number decides the phase, so the two lengths do not
                // matter.
                const float want = std::atan2(saw[2 * k + 1], saw[2 * k]);
                const float got = std::atan2(b[2 * k + 1], b[2 * k]);
                ASSERT_NEAR(std::remainder(got - want, 2.0 * std::numbers::pi), 0.0, 1e-2) << k;
                ++phasesChecked;
            }
        }
        EXPECT_GT(phasesChecked, 100);
        // Only the first 1024 samples belong to the short wave. The rest of the 2048-sample output
        // must equal the plain render exactly.
        for (int32_t i = kShortWave; i < N; ++i)
            ASSERT_EQ(viewed[i], plain[i]) << "past the short wave nothing moves, " << i;

        // The copy has to make its own transform set-up of this size, and it must reach the same
        // wave bit for bit.
        CWaveTableProcessor copy(nullptr, 0);
        copy.copySettingsFrom(processor);
        EXPECT_EQ(renderVoice(copy, 2, 0.0f), viewed) << "a copy of a viewing processor makes its own set-up";
    }
};

// Registered only in the fresh process: the shared one may have turned the view on already.
[[maybe_unused]] const bool spectralViewCaseRegistered =
    std::getenv(kSpectralViewFreshVariable) &&
    (::testing::RegisterTest("SpectralViewInAFreshProcess", "PlansItsShortTransformWhenTurnedOn", nullptr, nullptr,
                             __FILE__, __LINE__, []() -> CWaveTableProcessorTest* { return new SpectralViewInAFreshProcess; }),
     true);

TEST(SpectralViewFirstUse, APlainRenderPlansNoShortTransformAndTurningTheViewOnDoes)
{
    // The case above is registered only when the environment variable is set, so an ordinary run
    // never lists it. This test passes the variable and the name on to a new process and succeeds
    // only if the case passes there.
    EXPECT_TRUE(testsupport::passesInAFreshProcess(kSpectralViewFreshVariable, kSpectralViewFreshCase));
}

}  // namespace
