/*
 * Checks reading and writing of wavetable stores and the import of WAV and AIFF audio into the
 * same wavetable_data_t record. Tables are built in memory by tableBytes or written by
 * writeQrvlWavetable, and then read back through readBytes. Audio files are assembled from chunks
 * and saved to a temporary folder, because loadRawAudioFile takes a path. Failures are judged by
 * the returned value, the record's message and the fields left behind. Tests that lend a record
 * their own memory construct it with false, so that it does not free that memory.
 */
#include "source/files/QrvlWavetableFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/CMemoryDataStream.h"
#include "FilesTestSupport.h"
#include "source/files/CAifFile.h"
#include "source/files/CWavFile.h"
#include "source/files/WavetableAudioImport.h"

namespace {

using filestest::Bytes;
using filestest::TemporaryFolder;

bool readBytes(wavetable_data_t& record, const Bytes& bytes) {
    return filestest::readExactCopy(bytes, [&](Core::CMemoryDataStream& stream) { return readQrvlWavetable(record, stream); });
}

bool readPath(wavetable_data_t& record, const std::string& path) { return readBytes(record, filestest::readFile(path)); }

// A ".table" store with the given entries; a negative size leaves an entry out.
struct TableEntries {
    int waveSizeBytes = 4;
    uint32_t waveSize = 1024;
    int transposeBytes = 4;
    int32_t transpose = 5;
    // Stored as claimed, whatever the length of waveData, so the two can disagree.
    uint32_t numSamples = 4;
    std::vector<int16_t> waveData = {32767, -32767, 16384, 0};
};

Bytes tableBytes(const TableEntries& entries) {
    Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    store.set_folder("QRVL_WAVETABLE");
    const int32_t version = 1;
    store.set_data("version", &version, 4);
    // A size of 2 stores the entry with half of its value, while a negative size omits it; the
    // reader meets these as two different cases.
    if (entries.waveSizeBytes >= 0) {
        store.set_data("wave_size", &entries.waveSize, static_cast<uint32_t>(entries.waveSizeBytes));
    }
    if (entries.transposeBytes >= 0) {
        store.set_data("transpose", &entries.transpose, static_cast<uint32_t>(entries.transposeBytes));
    }
    store.set_data("num_samples", &entries.numSamples, 4);
    // An empty vector leaves the entry out completely, which the reader must refuse as a wrong
    // format.
    if (!entries.waveData.empty()) {
        store.set_data("wave_data", entries.waveData.data(), static_cast<uint32_t>(entries.waveData.size() * 2));
    }
    return filestest::storeBytes(store);
}

// A reset record is not all zero: it describes 256 waves of 2048 samples with a transpose of -12,
// but holds no data.
void expectResetValues(const wavetable_data_t& record) {
    EXPECT_EQ(record.data, nullptr);
    EXPECT_EQ(record.numSamples, 0u);
    EXPECT_EQ(record.numWaves, 256u);
    EXPECT_EQ(record.waveSize, 2048u);
    EXPECT_EQ(record.transpose, -12);
}

// A 16-bit mono WAV of the values, with an information text when given.
Bytes monoWav(const std::vector<int16_t>& values, const std::string& info = "") {
    Bytes pcm;
    for (int16_t value : values) {
        // The cast keeps the bit pattern of negative values: -32767 becomes 32769 and is stored as
        // the bytes 01 80.
        filestest::le16(pcm, static_cast<uint16_t>(value));
    }
    std::vector<Bytes> chunks = {filestest::riffChunk("fmt ", filestest::fmtPayload(1, 1, 44100, 2, 16))};
    if (!info.empty()) {
        // The text fills the chunk from its first byte, and the chunk stands before the audio
        // data.
        chunks.push_back(filestest::riffChunk("bext", Bytes(info.begin(), info.end())));
    }
    chunks.push_back(filestest::riffChunk("data", pcm));
    return filestest::riffFile(chunks);
}

TEST(QrvlWavetableFile, RoundTripsThroughSixteenBitsWithItsTuneText) {
    TemporaryFolder folder;
    std::vector<float> samples(4096);
    for (size_t i = 0; i < samples.size(); ++i) {
        // A peak of 0.9 keeps the scaled values near 29491, inside the 16-bit range, so clipping
        // can't add to the measured error.
        samples[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)) * 0.9);
    }
    // The record borrows the vector's memory, so it must not own the buffer: both would free it
    // otherwise.
    wavetable_data_t written(false);
    written.data = samples.data();
    written.numSamples = 4096;
    written.waveSize = 2048;
    written.numWaves = 2;
    written.transpose = -24;
    ASSERT_TRUE(writeQrvlWavetable(written, folder.path("Sine.table").c_str()));

    const Bytes tune = filestest::readFile(folder.path("Sine.table.tune"));
    // The tune text lies beside the table under the full table name plus ".tune", and its lines
    // end in CR LF.
    EXPECT_EQ(std::string(tune.begin(), tune.end()), "TRANSPOSE=-24\r\nWAVESIZE=2048\r\nNUM_WAVES=2\r\n");

    wavetable_data_t read;
    ASSERT_TRUE(readPath(read, folder.path("Sine.table")));
    EXPECT_TRUE(read.message.empty());
    EXPECT_EQ(read.numSamples, 4096u);
    EXPECT_EQ(read.waveSize, 2048u);
    EXPECT_EQ(read.numWaves, 2u);
    EXPECT_EQ(read.transpose, -24);
    // x 32768 on writing and / 32767 on reading: within two steps of 16 bits.
    double worst = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        worst = std::max(worst, std::fabs(static_cast<double>(read.data[i]) - samples[i]));
    }
    // The unequal factors shift values slightly: 0.5 is written as 16384 and comes back as 16384 /
    // 32767, about 0.500015.
    EXPECT_LT(worst, 2.0 / 32767.0);
    // No difference at all would mean that the floats never went through 16 bits.
    EXPECT_GT(worst, 0.0);
}

TEST(QrvlWavetableFile, ReaderFailuresGiveThePartsMessages) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool result;
        const char* message;
    };
    TableEntries shortTranspose;
    // An entry of the wrong size is skipped instead of failing the read, so the default transpose
    // stays in place.
    shortTranspose.transposeBytes = 2;
    TableEntries noWaveData;
    noWaveData.waveData.clear();
    const Case cases[] = {
        {"empty stream", Bytes{}, false, "invalid stream size"},
        {"not a store", Bytes{'j', 'u', 'n', 'k', 0, 1, 2, 3}, false, "wrong format"},
        {"no wave data", tableBytes(noWaveData), false, "wrong format"},
        {"2-byte transpose", tableBytes(shortTranspose), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wavetable_data_t record;
        // A successful read has to clear this old text, which the last row shows by expecting an
        // empty message.
        record.message = "old";
        EXPECT_EQ(readBytes(record, c.bytes), c.result);
        EXPECT_EQ(record.message, c.message);
    }

    wavetable_data_t kept;
    EXPECT_FALSE(readBytes(kept, tableBytes(noWaveData)));
    // tableBytes stores 1024 while a fresh record has 2048, so this value can only come from the
    // store.
    EXPECT_EQ(kept.waveSize, 1024u);  // values found before the failure stay
    EXPECT_EQ(kept.transpose, 5);

    wavetable_data_t defaulted;
    EXPECT_TRUE(readBytes(defaulted, tableBytes(shortTranspose)));
    EXPECT_EQ(defaulted.transpose, -12);

    // An empty stream supplies no entries, so the record must show the reset values and hold no
    // buffer.
    wavetable_data_t reset;
    EXPECT_FALSE(readBytes(reset, Bytes{}));
    expectResetValues(reset);
}

TEST(QrvlWavetableFile, SampleCountIsHeldToTheStoredSamples) {
    TableEntries entries;
    // The store claims a million samples but holds four. The record has to report the smaller
    // number, or its users would read past the buffer.
    entries.numSamples = 1000000;
    wavetable_data_t record;
    ASSERT_TRUE(readBytes(record, tableBytes(entries)));
    ASSERT_EQ(record.numSamples, 4u);
    // Reading divides by 32767, so the stored values 32767 and -32767 give exactly 1 and -1.
    EXPECT_FLOAT_EQ(record.data[0], 1.0f);
    EXPECT_FLOAT_EQ(record.data[1], -1.0f);
    EXPECT_FLOAT_EQ(record.data[3], 0.0f);
}

TEST(QrvlWavetableFile, DamagedTablesReadSafely) {
    TableEntries entries;
    // 300 stored samples set the upper bound for the count checked below.
    entries.waveData.assign(300, 1000);
    const Bytes fixture = tableBytes(entries);
    filestest::forEachDamagedCopy(fixture, 7, 400, 2020, [](const Bytes& damaged) {
        wavetable_data_t record;
        if (readBytes(record, damaged)) {
            // This assertion returns from the lambda for the current copy, which keeps the loop
            // from reading through a null pointer.
            ASSERT_NE(record.data, nullptr);
            EXPECT_LE(record.numSamples, 300u);
            // The sum touches each sample the count promises, so the address sanitizer can catch a
            // count beyond the buffer. One NaN or infinite sample also makes the sum fail the
            // check.
            double sum = 0.0;
            for (uint32_t i = 0; i < record.numSamples; ++i) {
                sum += record.data[i];
            }
            EXPECT_TRUE(std::isfinite(sum));
        } else {
            EXPECT_FALSE(record.message.empty());
        }
    });
}

TEST(QrvlWavetableFile, AnUnwritableTableWritesNoTuneText) {
    TemporaryFolder folder;
    // The parent folders are not created here, so the table can't be opened for writing.
    const std::string path = folder.path("missing/folder/Pad.table");
    wavetable_data_t record;
    // Allocated with new[] and handed over to the record; the test does not delete it itself.
    record.data = new float[2]{0.5f, -0.5f};
    record.numSamples = 2;
    EXPECT_FALSE(writeQrvlWavetable(record, path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path + ".tune"));
}

TEST(WavetableAudioImport, RawLoadersReportTheirFailures) {
    TemporaryFolder folder;
    const std::string missing = folder.path("Missing.wav");
    // An extension that is neither WAV nor AIFF is refused without a message, so the text set
    // before the call survives.
    const std::string mp3 = folder.writeText("Song.mp3", "ID3 not audio");
    const std::string brokenWav = folder.writeText("Broken.wav", "RIFF");
    const std::string brokenAif = folder.writeText("Broken.aif", "FORM");
    struct Case {
        std::string path;
        std::string message;
    };
    Core::CWavFile wavReader(1);
    Core::CAifFile aifReader(true);
    // The readers get the same four bytes that the broken files hold. Their own error texts then
    // become part of the expected messages, so the test does not repeat that wording.
    filestest::loadFromBytes(wavReader, Bytes{'R', 'I', 'F', 'F'});
    filestest::loadFromBytes(aifReader, Bytes{'F', 'O', 'R', 'M'});
    const std::string wavText = wavReader.getErrorText() != nullptr ? wavReader.getErrorText() : "";
    const std::string aifText = aifReader.getErrorText() != nullptr ? aifReader.getErrorText() : "";
    // The messages are compared exactly: the WAV prefix ends in a colon and a space, the AIF
    // prefix in a space alone.
    const Case cases[] = {
        {missing, "cannot open file: " + missing},
        {mp3, "unchanged"},
        {brokenWav, "error while loading WAV data: " + wavText},
        {brokenAif, "error while loading AIF data " + aifText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        wavetable_data_t record;
        record.message = "unchanged";
        EXPECT_FALSE(loadRawAudioFile(record, c.path.c_str()));
        EXPECT_EQ(record.message, c.message);
        EXPECT_EQ(record.data, nullptr);
    }
}

TEST(WavetableAudioImport, WavInformationTextSetsTheTable) {
    TemporaryFolder folder;
    const std::string path =
        folder.write("Table.wav", monoWav({32767, -32767, 0}, "wavesize=1024\nnumwaves=3\ntranspose=-7.5\n"));
    wavetable_data_t record;
    ASSERT_TRUE(loadRawAudioFile(record, path.c_str()));
    EXPECT_TRUE(record.hasWavetableInfo);
    // The layout is taken from the text as it stands: 3 waves of 1024 samples are reported
    // although the file holds just three samples.
    EXPECT_EQ(record.waveSize, 1024u);
    EXPECT_EQ(record.numWaves, 3u);
    // -7.5 is cut towards zero to -7, not rounded down to -8.
    EXPECT_EQ(record.transpose, -7);
    ASSERT_EQ(record.numSamples, 3u);
    EXPECT_FLOAT_EQ(record.data[0], 1.0f);
    EXPECT_FLOAT_EQ(record.data[1], -1.0f);
    // Indexes 3 to 12 lie behind the three loaded samples and must exist and be zero.
    for (int i = 3; i < 13; ++i) {
        EXPECT_EQ(record.data[i], 0.0f) << i;  // the ten spare samples
    }

    // The extension is recognised in upper case too, and audio without an information text still
    // loads, with the flag left unset.
    const std::string plain = folder.write("Plain.WAV", monoWav({100}));
    wavetable_data_t noInfo;
    ASSERT_TRUE(loadRawAudioFile(noInfo, plain.c_str()));
    EXPECT_FALSE(noInfo.hasWavetableInfo);
    EXPECT_EQ(noInfo.numSamples, 1u);
}

TEST(WavetableAudioImport, AiffGivesItsFirstChannel) {
    TemporaryFolder folder;
    Bytes frames;
    // Two stereo frames, left value first. The right values 1 and 2 are nearly silent, so taking
    // the wrong channel or mixing both would miss the expected halves.
    for (int16_t value : {16384, 1, -16384, 2}) {
        filestest::be16(frames, static_cast<uint16_t>(value));
    }
    const std::string path = folder.write(
        "Table.aiff", filestest::aiffFile("AIFF", {filestest::aiffChunk("COMM", filestest::commPayload(2, 2, 16, 44100.0)),
                                                   filestest::aiffChunk("SSND", filestest::ssndPayload(frames))}));
    wavetable_data_t record;
    ASSERT_TRUE(loadRawAudioFile(record, path.c_str()));
    ASSERT_EQ(record.numSamples, 2u);
    // The tolerance accepts a scale of 32767 as well as 32768, since 16384 gives about 0.500015 or
    // exactly 0.5.
    EXPECT_NEAR(record.data[0], 0.5f, 1e-4f);
    EXPECT_NEAR(record.data[1], -0.5f, 1e-4f);
    // One past the two loaded samples, so the spare zero samples exist for AIFF as well.
    EXPECT_EQ(record.data[2], 0.0f);
}

TEST(WavetableAudioImport, ConvertWritesOnlyWhatLoaded) {
    TemporaryFolder folder;
    // The text describes two waves of two samples, which matches the four values in the file.
    const std::string source = folder.write("Wave.wav", monoWav({32767, 0, -32767, 0}, "wavesize=2\nnumwaves=2\n"));
    const std::string table = folder.path("Wave.table");
    wavetable_data_t converter(true);
    ASSERT_TRUE(converter.convertAudioFile(source.c_str(), table.c_str()));
    // The record is emptied before the checks, so what follows rests on the written files alone.
    converter.release();
    EXPECT_TRUE(std::filesystem::exists(table + ".tune"));
    wavetable_data_t read;
    ASSERT_TRUE(readPath(read, table));
    EXPECT_EQ(read.numSamples, 4u);
    EXPECT_EQ(read.waveSize, 2u);
    EXPECT_EQ(read.numWaves, 2u);

    // A source that does not load leaves a good table and its tune text as they were, and
    // creates nothing where there was nothing.
    const Bytes before = filestest::readFile(table);
    const Bytes tuneBefore = filestest::readFile(table + ".tune");
    wavetable_data_t failing(true);
    EXPECT_FALSE(failing.convertAudioFile(folder.path("Gone.wav").c_str(), table.c_str()));
    // Comparing whole files shows that a failed load happens before the target is opened for
    // writing, since opening it would already have emptied the good table.
    EXPECT_EQ(filestest::readFile(table), before);
    EXPECT_EQ(filestest::readFile(table + ".tune"), tuneBefore);
    wavetable_data_t nothing(true);
    EXPECT_FALSE(nothing.convertAudioFile(folder.path("Gone.wav").c_str(), folder.path("New.table").c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder.path("New.table")));
}

TEST(wavetable_data_t, ReleaseResetsTheTableButKeepsGainAndOwnership) {
    wavetable_data_t record(false);
    // An array on the stack: a release that ignored the ownership flag would pass it to delete.
    float samples[2] = {1.0f, 2.0f};
    record.data = samples;
    record.gain = 0.5f;
    record.hasWavetableInfo = true;
    record.message = "x";
    record.release();
    expectResetValues(record);
    EXPECT_FALSE(record.hasWavetableInfo);
    EXPECT_TRUE(record.message.empty());
    // Gain and ownership are settings of the record, not contents of the table, so they outlive
    // the reset.
    EXPECT_FLOAT_EQ(record.gain, 0.5f);
    EXPECT_FALSE(record.ownsBuffer);
    EXPECT_EQ(samples[1], 2.0f);  // not owned, not freed
}

}  // namespace
