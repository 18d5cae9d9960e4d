/*
 * Checks the two text readers of a wavetable record, one for tune text from a stream and one for
 * info text from a buffer, together with the tune writer and the conversion defaults. The readers
 * differ on the same number: "1e1" gives 1 in tune text but 10 in info text. The tune reader also
 * accepts a last line without a line end, which the info reader ignores.
 */
#include "source/files/wavetable_data_t.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "CORE/CMemoryDataStream.h"
#include "FilesTestSupport.h"
#include "GermanLocale.h"

namespace {

// The stream borrows the characters instead of copying them, so the text has to outlive the
// stream, which ends with this call.
void readText(wavetable_data_t& record, const std::string& text) {
    Core::CMemoryDataStream stream(const_cast<char*>(text.data()), static_cast<int32_t>(text.size()),
                                   Core::CMemoryDataStream::kBorrowed);
    readWavetableTuneText(record, &stream);
}

TEST(wavetable_data_t, TableTuneTextRoundTrips) {
    filestest::TemporaryFolder folder;
    filestest::GermanLocale german;
    ASSERT_TRUE(german.isActive());
    wavetable_data_t written;
    written.transpose = -12;
    written.waveSize = 2048;
    written.numWaves = 256;
    writeWavetableTuneText(written, folder.path("Pad.table").c_str());
    const filestest::Bytes bytes = filestest::readFile(folder.path("Pad.table.tune"));
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text, "TRANSPOSE=-12\r\nWAVESIZE=2048\r\nNUM_WAVES=256\r\n");

    wavetable_data_t read;
    readText(read, text);
    EXPECT_EQ(read.transpose, -12);
    EXPECT_EQ(read.waveSize, 2048u);
    EXPECT_EQ(read.numWaves, 256u);
    EXPECT_FLOAT_EQ(read.gain, 1.0f);
    // Gain is given in decibels and stored as a factor: 10^(-6/20) is about 0.501. The earlier
    // text had no gain line and left it at 1.
    readText(read, "gain=-6");
    EXPECT_NEAR(read.gain, std::pow(10.0f, -0.3f), 1e-6f);
}

TEST(wavetable_data_t, TableTuneTextParsesIntegers) {
    wavetable_data_t record;
    // Spaces around the equals sign are accepted, 7.9 is cut at the point, and a key without a
    // value leaves its field at 0.
    readText(record, "Transpose = 7.9\nwavesize\n");
    EXPECT_EQ(record.transpose, 7);
    EXPECT_EQ(record.waveSize, 0u);
    readText(record, "transpose=1e1");
    EXPECT_EQ(record.transpose, 1);
    readWavetableTuneText(record, nullptr);
    EXPECT_EQ(record.transpose, 1);
}

TEST(wavetable_data_t, InfoTextTruncatesDecimalsAndNeedsALineEnd) {
    struct Case {
        std::string text;
        int32_t transpose;
        uint32_t waveSize;
        uint32_t numWaves;
        bool hasInfo;
    };
    // A known key without a value still sets hasWavetableInfo. In the last case the explicit
    // length of 23 keeps the zero byte inside the string, and the expected 0 waves show that
    // reading stops there.
    const Case cases[] = {
        {"transpose=7.9\n", 7, 0, 0, true},
        {"TRANSPOSE=1e1\nWaveSize=1024\nnumwaves=64\n", 10, 1024, 64, true},
        {"numwaves\n", 0, 0, 0, true},
        {"transpose=5", 0, 0, 0, false},  // no line end within the length
        {"comment\n", 0, 0, 0, false},
        {std::string("wavesize=512\0numwaves=8", 23), 0, 512, 0, true},
    };
    for (const Case& c : cases) {
        wavetable_data_t record;
        parseWavetableInfoText(record, c.text.data(), static_cast<int>(c.text.size()));
        EXPECT_EQ(record.transpose, c.transpose) << c.text;
        EXPECT_EQ(record.waveSize, c.waveSize) << c.text;
        EXPECT_EQ(record.numWaves, c.numWaves) << c.text;
        EXPECT_EQ(record.hasWavetableInfo, c.hasInfo) << c.text;
    }
}


TEST(wavetable_data_t, ConversionDefaultsSetTheLayoutAndLeaveSamplesAndGain) {
    // The 1536 samples match 3 waves of 512. Afterwards the layout describes 2048 * 256 samples,
    // yet the count stays 1536, so it is not derived from the layout.
    wavetable_data_t record(true);
    record.waveSize = 512;
    record.numWaves = 3;
    record.transpose = 5;
    record.numSamples = 1536;
    record.gain = 0.5f;
    record.setConversionDefaults();
    EXPECT_EQ(record.waveSize, 2048u);
    EXPECT_EQ(record.numWaves, 256u);
    EXPECT_EQ(record.transpose, -12);
    EXPECT_EQ(record.getNumSamples(), 1536);
    EXPECT_FLOAT_EQ(record.getGain(), 0.5f);
    EXPECT_FLOAT_EQ(wavetable_data_t(true).getGain(), 1.0f) << "a new record";
}

}  // namespace
