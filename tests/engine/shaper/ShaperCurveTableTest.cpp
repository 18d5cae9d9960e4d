/*
 * Packs hand-built table entries into a chunk file, loads them over the built-in transfer tables
 * and compares the tables before and after. The tables are shared by the whole test program, so
 * their first state is copied before the archive is loaded, and the built-in set is loaded again
 * at the end.
 */
#include "source/engine/shaper/ShaperCurveTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/CResourceChunkFile.h"
#include "framework/ResourceTestSupport.h"

namespace {

// A table entry: the count, then the points (as many as given).
std::string tableEntry(int32_t count, const std::vector<float>& points)
{
    std::string bytes(4 + 4 * points.size(), '\0');
    resourcetest::putInt32(bytes, 0, count);
    for (size_t i = 0; i < points.size(); ++i) {
        uint32_t bits;
        // The point is stored as its bit pattern, not converted to an integer: 0.25 goes in as
        // 0x3E800000.
        std::memcpy(&bits, &points[i], 4);
        resourcetest::putInt32(bytes, 4 + 4 * i, static_cast<int32_t>(bits));
    }
    return bytes;
}

// Returns a copy, because a later load can change the table behind the pointer.
std::vector<float> snapshot(int32_t table)
{
    const float* t = getShaperTransferTable(table);
    return std::vector<float>(t, t + kShaperTablePoints);
}

}  // namespace

TEST(ShaperTransferTables, ArchiveEntriesAreUsedOnlyWhenWhole)
{
    loadShaperTables();
    const std::vector<float> table4 = snapshot(4);
    const std::vector<float> table5 = snapshot(5);

    std::vector<float> rising(kShaperTablePoints);
    for (int32_t i = 0; i < kShaperTablePoints; ++i)
        rising[size_t(i)] = float(i % 97) * 0.01f;  // steps everywhere, including the centre
    const std::vector<float> halfCount(8192, 0.25f);
    std::string shortEntry = tableEntry(kShaperTablePoints, rising);
    // 100 bytes hold the count and 24 points, while the count still promises kShaperTablePoints.
    shortEntry.resize(100);

    const std::string payload = resourcetest::chunk("shaper/SHAPER_4.tbl", tableEntry(8192, halfCount)) +
                                resourcetest::chunk("shaper/SHAPER_5.tbl", shortEntry) +
                                resourcetest::chunk("shaper/SHAPER_2.tbl", tableEntry(kShaperTablePoints, rising));
    Ostra::CResourceChunkFile packer;
    const uint8_t* bytes = nullptr;
    const int32_t length =
        packer.packBytes(reinterpret_cast<const uint8_t*>(payload.data()), static_cast<int32_t>(payload.size()), &bytes);
    loadShaperTables(bytes, length);

    EXPECT_EQ(snapshot(4), table4) << "a count of 8192 leaves the table (its line is redrawn the same)";
    EXPECT_EQ(snapshot(5), table5) << "an entry short of its points is ignored";
    const std::vector<float> copied = snapshot(2);
    for (int32_t i = 0; i < kShaperTablePoints; ++i) {
        // The entries between 8183 and 8201 are replaced by a straight line of 18 steps. Here it
        // runs from 0.35 to 0.53 and passes 0.44 at entry 8192; outside it the entries must match
        // bit for bit.
        if (i >= 8183 && i <= 8200) {
            const float line = rising[8183] + float(i - 8183) * (rising[8201] - rising[8183]) / 18.0f;
            EXPECT_FLOAT_EQ(copied[size_t(i)], line) << i;
        } else {
            ASSERT_EQ(copied[size_t(i)], rising[size_t(i)]) << i;
        }
    }
    loadShaperTables();  // the built-in tables for the other tests
}
