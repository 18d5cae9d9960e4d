/*
 * Exercises the ".wt" wavetable format: writing and reading back, the scrambled header, damaged
 * input, the factory package that takes precedence over files on disk, and filling a sample_tune_t
 * from a WAV file or from memory. Most tests build a plain image with plainImage, scramble it,
 * write it to a temporary folder and read it through readFromPath, which resolves the path as a
 * content reference before calling readWavetableFile. The factory package is shared by the whole
 * process, so a test that loads one must clear it again.
 */
#include "source/files/WavetableFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CORE/CFastFile.h"
#include "CORE/LittleEndian.h"
#include "FilesTestSupport.h"
#include "ZipTestSupport.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ExpansionFile.h"
#include "source/files/FactoryWavetablePackage.h"

namespace {

using filestest::Bytes;
using filestest::TemporaryFolder;

// The ramp runs from -0.5 up to one step below 0.5: for n = 4 it is -0.5, -0.25, 0, 0.25. No two
// samples are equal, so a shifted or cut table shows up.
std::vector<float> centredRamp(int n) {
    std::vector<float> samples(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        samples[static_cast<size_t>(i)] = static_cast<float>(i) / static_cast<float>(n) - 0.5f;
    }
    return samples;
}

// The resolved file is owned here and freed after the read, so the record has to hold its own copy
// of whatever it needs later.
void readFromPath(sample_tune_t& tune, const std::string& path) {
    std::unique_ptr<ExpansionFile> file(CExpansionManager::getInstance().resolveContentReference(path.c_str(), false));
    readWavetableFile(tune, file.get());
}

Bytes descrambled(Bytes bytes) {
    Core::CFastFile scrambler;
    scrambler.set_xor_seed(kWavetableFileSeed);
    // The XOR stream depends on the position, so the whole image is processed from offset 0, as it
    // lies in the file.
    scrambler.apply_xor(bytes.data(), bytes.size(), 0);
    return bytes;
}

// Applying the same XOR stream twice restores the input, so one function serves both directions.
Bytes scrambled(Bytes bytes) { return descrambled(std::move(bytes)); }

// The plain image of a ".wt" file with the given header words and samples.
Bytes plainImage(const char* magic, uint32_t version, int32_t transpose, uint32_t start, uint32_t count, uint32_t length,
                 const std::vector<float>& samples) {
    // The header is 28 bytes, four letters and six 32-bit words, and the float samples follow
    // directly. A negative transpose is stored as its two's complement word.
    Bytes image;
    filestest::appendText(image, magic);
    filestest::le32(image, version);
    filestest::le32(image, static_cast<uint32_t>(transpose));
    filestest::le32(image, 0);
    filestest::le32(image, start);
    filestest::le32(image, count);
    filestest::le32(image, length);
    for (float value : samples) {
        filestest::f32le(image, value);
    }
    return image;
}

// Replaces the process-wide factory package with an empty one when the test ends. As this happens
// in a destructor, it also runs when a failed ASSERT leaves the test early.
class PackageGuard {
public:
    ~PackageGuard() { loadFactoryWavetablePackageFromZip(nullptr, 0); }
};

TEST(WavetableFile, RoundTripsWithItsTuneText) {
    TemporaryFolder folder;
    const std::vector<float> samples = centredRamp(2048);
    sample_tune_t written;
    written.assign(samples.data(), 2048);
    written.gainDb = -6.02f;
    written.subShift = 3;
    writeWavetableFile(written, folder.path("Saw.wt").c_str());
    EXPECT_EQ(written.path, folder.path("Saw.wt"));
    // Has to follow writeWavetableFile, which sets the path the tune text is written beside. Gain
    // and subShift come back through that text, as the header has no words for them.
    written.writeTuneFile();

    sample_tune_t read;
    readFromPath(read, folder.path("Saw.wt"));
    EXPECT_EQ(std::string(read.magic, 4), "qvwt");
    EXPECT_EQ(read.version, 1u);
    EXPECT_EQ(read.name, "Saw.wt");
    EXPECT_EQ(read.path, folder.path("Saw.wt"));
    EXPECT_EQ(read.numSamples, 2048u);
    EXPECT_EQ(read.length, 2048u);
    EXPECT_EQ(read.start, 0u);
    EXPECT_DOUBLE_EQ(read.transpose, -12.0);
    EXPECT_FLOAT_EQ(read.gainDb, -6.02f);
    EXPECT_EQ(read.subShift, 3);
    ASSERT_NE(read.data, nullptr);
    EXPECT_TRUE(read.gainApplied);
    // -6.02 dB is a factor of 0.5 within 1e-4; applied once.
    const float factor = std::pow(10.0f, 0.05f * -6.02f);
    // Every 97th of the 2048 samples is compared, which spreads the checks over the table with
    // little output on failure.
    for (size_t i = 0; i < samples.size(); i += 97) {
        EXPECT_FLOAT_EQ(read.data[i], samples[i] * factor) << i;
    }
    // Loading the tune text again must not scale the samples a second time; the factor would then
    // be about 0.25 in place of 0.5.
    read.loadTuneFile(false);
    EXPECT_FLOAT_EQ(read.data[0], samples[0] * factor);
}

TEST(WavetableFile, StoresAScrambledHeaderWithAWholeTranspose) {
    TemporaryFolder folder;
    sample_tune_t written;
    const std::vector<float> samples = {0.25f, -0.5f, 1.0f};
    written.assign(samples.data(), 3);
    // The header has room for whole numbers, and the fraction is cut toward zero: -12.7 is stored
    // as -12, not -13.
    written.transpose = -12.7;
    writeWavetableFile(written, folder.path("Cut.wt").c_str());

    const Bytes stored = filestest::readFile(folder.path("Cut.wt"));
    ASSERT_EQ(stored.size(), 28u + 12u);
    EXPECT_NE(std::string(stored.begin(), stored.begin() + 4), "qvwt");
    const Bytes plain = descrambled(stored);
    // Comparing the whole image pins every header word and the sample bytes at once, so any change
    // to the layout fails here.
    EXPECT_EQ(plain, plainImage("qvwt", 1, -12, 0, 3, 3, samples));

    // Without a tune text the header's whole number is the transpose.
    sample_tune_t read;
    readFromPath(read, folder.path("Cut.wt"));
    EXPECT_DOUBLE_EQ(read.transpose, -12.0);
    EXPECT_EQ(std::vector<float>(read.data, read.data + 3), samples);
}

TEST(WavetableFile, FactoryPackageEntriesWinInAnyLetterCase) {
    TemporaryFolder folder;
    // Declared before the package is loaded, so that no way out of the test skips the clean-up.
    PackageGuard guard;
    const std::vector<float> factory = {0.5f, 0.5f};
    const Bytes image = scrambled(plainImage("qvwt", 1, 7, 0, 2, 2, factory));
    const Bytes zip = filestest::makeZip(folder, {{"Saw.wt", std::string(image.begin(), image.end())},
                                                  {"Saw.wt.tune", "Gain=-6.02\n\r"}});
    loadFactoryWavetablePackageFromZip(zip.data(), zip.size());

    // A file of the same name on disk holds other samples; the package is read instead.
    const std::vector<float> own = {0.1f, 0.2f, 0.3f};
    // Three samples and transpose 0 against the package's two samples and 7, so the checks below
    // tell which source was read.
    folder.write("SAW.WT", scrambled(plainImage("qvwt", 1, 0, 0, 3, 3, own)));
    sample_tune_t read;
    readFromPath(read, folder.path("SAW.WT"));
    // The name keeps the spelling of the request, not that of the package entry "Saw.wt".
    EXPECT_EQ(read.name, "SAW.WT");
    EXPECT_DOUBLE_EQ(read.transpose, 7.0);
    ASSERT_EQ(read.numSamples, 2u);
    // The package's own tune text applies as well: 0.5 times the factor for -6.02 dB, about 0.5,
    // gives 0.25.
    EXPECT_NEAR(read.data[0], 0.25f, 1e-4f);
}

TEST(WavetableFile, DamagedHeadersKeepOrClearWhatTheyMust) {
    TemporaryFolder folder;
    struct Case {
        const char* name;
        Bytes plain;
        bool headerRead;
        bool hasData;
    };
    const std::vector<float> four = {0.1f, 0.2f, 0.3f, 0.4f};
    // headerRead tells whether the magic matched and header values may replace those in the
    // record. A wrong version still counts as read but yields no samples.
    const Case cases[] = {
        // Bytes past the end read as 0: version 1 with no samples.
        {"short image", Bytes{'q', 'v', 'w', 't', 1, 0}, true, false},
        {"other magic", plainImage("qvwx", 1, 5, 0, 4, 4, four), false, false},
        {"other version", plainImage("qvwt", 2, 5, 0, 4, 4, four), true, false},
        {"empty file", Bytes{}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write("Damaged.wt", scrambled(c.plain));
        folder.writeText("Damaged.wt.tune", "SubShift=2\n\r");
        sample_tune_t read;
        // Values no case stores in its header, so finding them afterwards proves that the record
        // was left alone.
        read.transpose = 99.0;
        read.numSamples = 77;
        readFromPath(read, folder.path("Damaged.wt"));
        EXPECT_EQ(read.data != nullptr, c.hasData);
        EXPECT_EQ(read.subShift, 2);  // the tune text is read in every case
        if (!c.headerRead) {
            EXPECT_EQ(read.version, 0u);
            EXPECT_DOUBLE_EQ(read.transpose, 99.0);
            EXPECT_EQ(read.numSamples, 77u);
        }
    }

    sample_tune_t untouched;
    untouched.assign(four.data(), 4);
    untouched.path = "kept";
    // A null file drops the samples but keeps path and counts. A record can thus say 4 samples and
    // hold none, so code must test data before it trusts numSamples.
    readWavetableFile(untouched, nullptr);
    EXPECT_EQ(untouched.data, nullptr);
    EXPECT_EQ(untouched.path, "kept");
    EXPECT_EQ(untouched.numSamples, 4u);
}

TEST(WavetableFile, CountsAreHeldToTheSamplesTheFileHolds) {
    TemporaryFolder folder;
    const std::vector<float> four = {0.1f, 0.2f, 0.3f, 0.4f};
    struct Case {
        const char* name;
        uint32_t start, count, length;
        uint32_t expectStart, expectCount, expectLength;
    };
    // Limits apply in order: the count to the four samples present, the start to that count, the
    // length to what remains after the start. A start of 10 becomes 4 with length 0; start 1 with
    // length 100 leaves 3.
    const Case cases[] = {
        {"as stored", 1, 4, 2, 1, 4, 2},
        {"count beyond the data", 0, 1000000, 1000000, 0, 4, 4},
        {"start beyond the samples", 10, 4, 4, 4, 4, 0},
        {"length past the end", 1, 4, 100, 1, 4, 3},
        {"wrapping sum", 2, 4, 0xFFFFFFFFu, 2, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write("Counts.wt", scrambled(plainImage("qvwt", 1, 0, c.start, c.count, c.length, four)));
        sample_tune_t read;
        readFromPath(read, folder.path("Counts.wt"));
        EXPECT_EQ(read.start, c.expectStart);
        EXPECT_EQ(read.numSamples, c.expectCount);
        EXPECT_EQ(read.length, c.expectLength);
        ASSERT_NE(read.data, nullptr);
        // All rows end with four samples, so the last one read must be 0.4.
        EXPECT_FLOAT_EQ(read.data[read.numSamples - 1], 0.4f);
    }
}

TEST(WavetableFile, DamagedFilesReadSafely) {
    TemporaryFolder folder;
    // The undamaged image is valid, with 3 + 40 = 43 within its 64 samples, so whatever the reader
    // meets beyond that comes from the damage.
    const Bytes fixture = scrambled(plainImage("qvwt", 1, -12, 3, 64, 40, centredRamp(64)));
    filestest::forEachDamagedCopy(fixture, 3, 300, 20, [&](const Bytes& damaged) {
        folder.write("Hostile.wt", damaged);
        sample_tune_t read;
        readFromPath(read, folder.path("Hostile.wt"));
        // The sum is taken in 64 bits. In 32 bits a huge length could wrap to a small number and
        // pass.
        EXPECT_LE(static_cast<uint64_t>(read.start) + read.length, read.numSamples);
        if (read.data != nullptr && read.numSamples > 0) {
            // Every counted sample is readable (the address sanitizer checks).
            volatile float last = read.data[read.numSamples - 1];
            (void)last;
        }
    });
}

TEST(WavetableFile, LoadWavFileTakesTheTransposeFromTheTitle) {
    TemporaryFolder folder;
    Bytes pcm;
    // The right channel is silent, so a reader that mixed both sides would give 0.25 for the first
    // frame in place of 0.5.
    for (int16_t value : {16384, -16384, 8192}) {
        filestest::le16(pcm, static_cast<uint16_t>(value));
        filestest::le16(pcm, 0);  // right channel
    }
    const Bytes wav = filestest::riffFile(
        {filestest::riffChunk("fmt ", filestest::fmtPayload(1, 2, 44100, 4, 16)), filestest::riffChunk("data", pcm)});
    struct Case {
        const char* title;
        double transpose;
    };
    // The number after an underscore is the transpose, sign included. A title without one sets 0,
    // and so does "A_B_7", although it ends in a number.
    for (const Case c : {Case{"Saw_24", 24.0}, Case{"Saw", 0.0}, Case{"A_B_7", 0.0}, Case{"Pad_-5", -5.0}}) {
        SCOPED_TRACE(c.title);
        const std::string path = folder.write(std::string(c.title) + ".wav", wav);
        sample_tune_t tune;
        // A preset other than any expected value, so that titles without a number are seen to
        // reset it to 0.
        tune.transpose = 3.0;
        tune.loadWavFile(path.c_str());
        EXPECT_DOUBLE_EQ(tune.transpose, c.transpose);
        ASSERT_EQ(tune.numSamples, 3u);
        EXPECT_EQ(tune.length, 3u);
        EXPECT_EQ(tune.start, 0u);
        // 16-bit samples read as value / 32767.
        EXPECT_NEAR(tune.data[0], 0.5f, 1e-4f);
        EXPECT_NEAR(tune.data[1], -0.5f, 1e-4f);
    }

    // A file without audio leaves the record as it was.
    const std::string silent = folder.write(
        "Empty_9.wav", filestest::riffFile({filestest::riffChunk("fmt ", filestest::fmtPayload(1, 2, 44100, 4, 16))}));
    sample_tune_t tune;
    tune.transpose = 3.0;
    // The titles end in _9 and _4, so the unchanged 3.0 shows that the title is not applied unless
    // audio was loaded.
    tune.loadWavFile(silent.c_str());
    tune.loadWavFile(folder.path("Missing_4.wav").c_str());
    EXPECT_EQ(tune.data, nullptr);
    EXPECT_DOUBLE_EQ(tune.transpose, 3.0);
}

TEST(WavetableFile, AssignTakesACopyAnOctaveDown) {
    const std::vector<float> shape = centredRamp(2048);
    sample_tune_t tune;
    // A start left over from an earlier table must not survive, or it would cut into the new one.
    tune.start = 5;
    tune.assign(shape.data(), 2048);
    EXPECT_EQ(tune.numSamples, 2048u);
    EXPECT_EQ(tune.length, 2048u);
    EXPECT_EQ(tune.start, 0u);
    EXPECT_DOUBLE_EQ(tune.transpose, -12.0);
    // The record holds its own buffer, so the caller may change or free the source after assign.
    EXPECT_NE(tune.data, shape.data());
    EXPECT_EQ(std::vector<float>(tune.data, tune.data + 2048), shape);
    tune.release();
    EXPECT_EQ(tune.data, nullptr);
    EXPECT_TRUE(tune.path.empty());
}

}  // namespace
