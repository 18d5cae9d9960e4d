#include "source/files/COggFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CORE/CMemoryDataStream.h"
#include "FilesTestSupport.h"
#include "support/AllocationWatch.h"
#include "support/BuildPaths.h"
#include "support/FreshProcess.h"
#include "support/TestSupport.h"

namespace {

using filestest::Bytes;

constexpr size_t kFrames = 8192;

// The decoded signal is lossy: frequencies are measured, levels compared with a tolerance.
void expectTone(Core::IAudioSample& sample, int channel, double frequency, float amplitude)
{
    const std::vector<float> decoded = filestest::channelValues(sample, channel);
    // Skip the first and last 512 frames, where the codec's windows fade in and out.
    const std::vector<float> middle(decoded.begin() + 512, decoded.end() - 512);
    EXPECT_NEAR(testsupport::zeroCrossingFrequency(middle, sample.getSampleRate()), frequency, frequency * 0.01);
    // A sine's RMS is amplitude / sqrt(2); quality 0.5 keeps it within a few percent.
    EXPECT_NEAR(testsupport::rms(middle), amplitude / std::sqrt(2.0), amplitude * 0.05);
}

// Reports a size but delivers fewer bytes.
class ShortStream : public Core::IStreamInterface {
public:
    bool supports_write() const override { return false; }
    int32_t read(void* buffer, int32_t count) override
    {
        const int32_t n = count < 3 ? count : 3;
        std::memset(buffer, 'O', size_t(n));
        delivered += n;
        return delivered > 3 ? 0 : n;
    }
    int32_t write(const void*, int32_t) override { return 0; }
    int32_t seek(int32_t, int32_t) override { return 0; }
    bool at_end() const override { return delivered >= 3; }
    int32_t size() const override { return 100; }

private:
    int32_t delivered = 0;
};

}  // namespace

TEST(COggFile, MonoStreamAtItsOwnRate)
{
    for (long rate : {44100L, 22050L, 48000L}) {
        SCOPED_TRACE(rate);
        const Bytes ogg = filestest::encodeOggVorbis({testsupport::sine(441.0, double(rate), kFrames, 0.5f)}, rate);
        Core::COggFile file(true);
        ASSERT_TRUE(filestest::loadFromBytes(file, ogg));
        EXPECT_EQ(file.getErrorText(), nullptr);
        EXPECT_EQ(file.getSampleRate(), float(rate)) << "the rate the decoder reports";
        EXPECT_EQ(file.getChannelCount(), 1);
        EXPECT_EQ(file.getBitsPerSample(), 16);
        EXPECT_FALSE(file.hasLoop());
        EXPECT_EQ(file.getNumFrames(), kFrames);
        EXPECT_EQ(file.getSampleBuffers()[0], file.getSampleBuffers()[1]) << "mono shares one buffer";
        expectTone(file, 0, 441.0, 0.5f);
        filestest::expectConsistentSample(file, true);
    }
}

TEST(COggFile, StereoAndMultichannelTakeTheFirstTwoChannels)
{
    // Six channels (5.1, the low-frequency channel in a submap of its own) are checked on files
    // oggenc makes: libvorbisenc leaks a block of its 5.1 set-up, which the leak checker reports.
    const double frequencies[8] = {300.0, 500.0, 700.0, 900.0, 1100.0, 1300.0, 1500.0, 1700.0};
    for (int channels : {2, 3, 5, 8}) {
        SCOPED_TRACE(channels);
        std::vector<std::vector<float>> input;
        for (int c = 0; c < channels; ++c)
            input.push_back(testsupport::sine(frequencies[c], 44100.0, kFrames, 0.4f));
        Core::COggFile file(true);
        ASSERT_TRUE(filestest::loadFromBytes(file, filestest::encodeOggVorbis(input, 44100)));
        EXPECT_EQ(file.getChannelCount(), 2);
        EXPECT_NE(file.getSampleBuffers()[0], file.getSampleBuffers()[1]);
        expectTone(file, 0, frequencies[0], 0.4f);
        expectTone(file, 1, frequencies[1], 0.4f);
        filestest::expectConsistentSample(file, true);
    }
}

TEST(COggFile, FullScaleStaysInRange)
{
    // Decoded 16-bit values are divided by 32768: nothing reaches beyond -1..32767/32768.
    std::vector<float> square(kFrames);
    for (size_t i = 0; i < kFrames; ++i)
        square[i] = (i / 50) % 2 ? -1.0f : 1.0f;
    Core::COggFile file(true);
    ASSERT_TRUE(filestest::loadFromBytes(file, filestest::encodeOggVorbis({square}, 44100)));
    const std::vector<float> decoded = filestest::channelValues(file, 0);
    EXPECT_LE(testsupport::peak(decoded), 1.0f);
    EXPECT_GT(testsupport::peak(decoded), 0.9f);
    for (float v : decoded)
        ASSERT_LE(v, 32767.0f / 32768.0f);
}

TEST(COggFile, FailuresAndTheirTexts)
{
    Core::COggFile missing(true);
    EXPECT_FALSE(missing.loadFile("/nonexistent/quorvel/none.ogg"));
    EXPECT_STREQ(missing.getErrorText(), "wrong stream interface. size is not supported");

    Core::COggFile shortRead(true);
    ShortStream stream;
    EXPECT_FALSE(shortRead.loadFromStream(&stream));
    EXPECT_STREQ(shortRead.getErrorText(), "cannot read file");

    // Data the decoder cannot read fails and leaves the error text as it was.
    Core::COggFile garbage(true);
    EXPECT_FALSE(filestest::loadFromBytes(garbage, Bytes(300, 0x4F)));
    EXPECT_EQ(garbage.getErrorText(), nullptr);
    EXPECT_FALSE(filestest::loadFromBytes(garbage, Bytes()));
    EXPECT_EQ(garbage.getNumFrames(), 0u);
}

constexpr const char* kWithoutDecoderVariable = "QUORVEL_OGG_WITHOUT_DECODER_LIBRARY";
constexpr const char* kWithoutDecoderCase = "OggWithoutItsDecoderLibrary.AFileFailsToLoad";

// Runs where the decoder library found first has none of its entries.
struct OggWithoutItsDecoderLibrary : testing::Test {
    void TestBody() override
    {
        const Bytes ogg = filestest::encodeOggVorbis({testsupport::sine(441.0, 44100.0, kFrames, 0.5f)}, 44100);
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            Core::COggFile file(true);
            EXPECT_FALSE(filestest::loadFromBytes(file, ogg));
            EXPECT_EQ(file.getNumFrames(), 0u);
        }
    }
};

[[maybe_unused]] const bool withoutDecoderRegistered =
    std::getenv(kWithoutDecoderVariable) &&
    (::testing::RegisterTest("OggWithoutItsDecoderLibrary", "AFileFailsToLoad", nullptr, nullptr, __FILE__, __LINE__,
                             []() -> ::testing::Test* { return new OggWithoutItsDecoderLibrary; }),
     true);

TEST(COggFile, WithoutItsDecoderLibraryAFileFailsAndTheLibraryIsNamed)
{
    const Bytes ogg = filestest::encodeOggVorbis({testsupport::sine(441.0, 44100.0, kFrames, 0.5f)}, 44100);
    Core::COggFile here(true);
    ASSERT_TRUE(filestest::loadFromBytes(here, ogg)) << "the same file loads with the system's decoder";

    testsupport::EnvironmentOverride environment;
    environment.set("LD_LIBRARY_PATH", buildpaths::kEntrylessLibraryDir);
    const testsupport::ProgramRun run = testsupport::runInAFreshProcess(kWithoutDecoderVariable, kWithoutDecoderCase);
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find(std::string("[       OK ] ") + kWithoutDecoderCase), std::string::npos) << run.output;
    // Said once, at the first call.
    const std::string line = "cannot use libvorbisfile.so.3, which has no ov_";
    const size_t said = run.errors.find(line);
    EXPECT_NE(said, std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find(line, said + 1), std::string::npos) << run.errors;
}

TEST(COggFile, LoadsFromAPath)
{
    filestest::TemporaryFolder folder;
    const std::string path =
        folder.write("tone %d.ogg", filestest::encodeOggVorbis({testsupport::sine(441.0, 44100.0, kFrames, 0.5f)}, 44100));
    Core::COggFile file(true);
    ASSERT_TRUE(file.loadFile(path.c_str()));
    EXPECT_EQ(file.getNumFrames(), kFrames);
}

TEST(COggFile, DamagedFilesLoadSafely)
{
    const Bytes ogg = filestest::encodeOggVorbis(
        {testsupport::sine(441.0, 44100.0, 4096, 0.5f), testsupport::noise(4096, 3, 0.2f)}, 44100);
    // Every 61st truncation: the decoder is slow enough under the sanitizers to make all of them costly.
    filestest::forEachDamagedCopy(ogg, 61, 150, 8, [](const Bytes& damaged) {
        Core::COggFile file(true);
        filestest::expectConsistentSample(file, filestest::loadFromBytes(file, damaged));
    });
}

namespace {

// The Ogg page checksum: CRC-32, polynomial 0x04c11db7, not reflected, over the page with its
// own checksum field zeroed.
uint32_t oggChecksum(const uint8_t* page, size_t size)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= uint32_t(page[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

struct OggPage {
    size_t start;
    size_t size;
    size_t body;  // where the packet data begins
};

std::vector<OggPage> oggPages(const Bytes& stream)
{
    std::vector<OggPage> pages;
    for (size_t at = 0; at + 27 <= stream.size();) {
        const size_t segments = stream[at + 26];
        size_t size = 27 + segments;
        for (size_t k = 0; k < segments; ++k)
            size += stream[at + 27 + k];
        pages.push_back({at, size, at + 27 + segments});
        at += size;
    }
    return pages;
}

// Writes a 32-bit field into the page's packet data and seals the page with a valid checksum,
// so that the damage reaches the header parser rather than the page reader.
void patchPage(Bytes& stream, const OggPage& page, size_t offset, uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        stream[page.body + offset + size_t(k)] = uint8_t(value >> (8 * k));
    std::memset(&stream[page.start + 22], 0, 4);
    const uint32_t crc = oggChecksum(&stream[page.start], page.size);
    for (int k = 0; k < 4; ++k)
        stream[page.start + 22 + size_t(k)] = uint8_t(crc >> (8 * k));
}

}  // namespace

TEST(COggFile, HostileHeadersFailWithoutGreatAllocations)
{
    const Bytes ogg = filestest::encodeOggVorbis({testsupport::sine(441.0, 44100.0, 4096, 0.5f)}, 44100);
    const std::vector<OggPage> pages = oggPages(ogg);
    ASSERT_GE(pages.size(), 3u);
    // The comment header opens the second page: 0x03 "vorbis", the vendor length, the vendor, the
    // comment count.
    const OggPage& comments = pages[1];
    ASSERT_EQ(std::memcmp(&ogg[comments.body], "\x03vorbis", 7), 0);
    const uint32_t vendorLength = uint32_t(ogg[comments.body + 7]) | uint32_t(ogg[comments.body + 8]) << 8 |
                                  uint32_t(ogg[comments.body + 9]) << 16 | uint32_t(ogg[comments.body + 10]) << 24;
    struct Row {
        const char* name;
        size_t offset;
        uint32_t value;
    };
    const Row rows[] = {
        {"negative vendor length", 7, 0xfffffff0u},
        {"vendor length past the packet", 7, 0x7ffffff0u},
        {"comment count past the packet", 11 + vendorLength, 0x40000000u},
        {"negative comment count", 11 + vendorLength, 0x80000001u},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes damaged = ogg;
        patchPage(damaged, comments, row.offset, row.value);
        // Cut to the headers, as the small hostile files are.
        damaged.resize(pages[2].start + pages[2].size);
        testsupport::AllocationWatch watch;
        Core::COggFile file(true);
        EXPECT_FALSE(filestest::loadFromBytes(file, damaged));
        EXPECT_EQ(file.getNumFrames(), 0u);
        if (testsupport::AllocationWatch::available()) {
            EXPECT_LT(watch.largestBlock(), 64 * damaged.size() + 65536) << "the input is " << damaged.size() << " bytes";
        }
    }
    // Every truncation inside the headers fails in the same way.
    for (size_t length = 0; length < pages[2].start + pages[2].size; length += 7) {
        SCOPED_TRACE(length);
        testsupport::AllocationWatch watch;
        Core::COggFile file(true);
        EXPECT_FALSE(filestest::loadFromBytes(file, ogg, length));
        if (testsupport::AllocationWatch::available()) {
            EXPECT_LT(watch.largestBlock(), 64 * length + 65536);
        }
    }
}
