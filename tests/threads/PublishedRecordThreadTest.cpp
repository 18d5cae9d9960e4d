// A record one thread publishes over and over while another reads it: every read that succeeds
// is one whole record as it was published (never parts of two), reads follow the writes in
// order, and nothing reads before the first publication.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "CORE/PublishedRecord.h"
#include "support/SideThreadRounds.h"

namespace {

// Larger than a word and with a field that is not a whole word, as the display records are.
struct PublishedCountedRecord {
    uint64_t serial = 0;
    float copies[37] = {};
    uint8_t lastByte = 0;
};

PublishedCountedRecord publishedRecordOf(uint64_t serial)
{
    PublishedCountedRecord record;
    record.serial = serial;
    for (float& copy : record.copies)
        copy = float(serial % 100000);
    record.lastByte = uint8_t(serial);
    return record;
}

bool isWholePublishedRecord(const PublishedCountedRecord& record)
{
    for (float copy : record.copies)
        if (copy != float(record.serial % 100000))
            return false;
    return record.lastByte == uint8_t(record.serial);
}

}  // namespace

TEST(PublishedRecordThread, AReaderBesideTheWriterSeesOnlyWholeRecordsInOrder)
{
    Core::PublishedRecord<PublishedCountedRecord> published;
    PublishedCountedRecord none;
    EXPECT_FALSE(published.read(none)) << "nothing published yet";

    constexpr int32_t kWrites = 200000;
    std::atomic<bool> written{false};
    std::atomic<int32_t> reads{0};
    // The writes go on past their count until the reader has read one.
    uint64_t lastSerial = 0;
    std::thread writer([&] {
        for (int32_t write = 0; testsupport::roundsGoOnBeside(write, kWrites, reads); ++write)
            published.publish(publishedRecordOf(++lastSerial));
        written = true;
    });
    int64_t torn = 0;
    int64_t backwards = 0;
    uint64_t last = 0;
    while (!written.load()) {
        PublishedCountedRecord record;
        if (!published.read(record))
            continue;
        ++reads;
        torn += isWholePublishedRecord(record) ? 0 : 1;
        backwards += record.serial < last ? 1 : 0;
        last = record.serial;
    }
    writer.join();
    PublishedCountedRecord lastPublished;
    ASSERT_TRUE(published.read(lastPublished));

    EXPECT_GT(reads.load(), 0) << "the threads met";
    EXPECT_EQ(torn, 0) << "reads made of two records";
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(lastPublished.serial, lastSerial);
    EXPECT_TRUE(isWholePublishedRecord(lastPublished));
}
