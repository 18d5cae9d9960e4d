#include "CORE/XorTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "CORE/DataStoreScrambleTable.h"
#include "CORE/SettingsKeyTable.h"

namespace {

// Every stored preset, kit, host state and settings blob depends on these bytes: xorshift32
// (shifts 13, 17, 5) from the documented seed, top byte of each state. The reference values
// were computed apart from this code.
struct TableCase {
    const char* name;
    const uint8_t* table;
    size_t length;
    uint8_t head[8];
    int sum;
    uint8_t last;
};

TEST(XorTable, FixedTablesAreTheDocumentedSequences)
{
    const TableCase cases[] = {
        {"data_store_form_seed_core", Core::data_store_scramble_table(), Core::kDataStoreScrambleTableLength,
         {0x29, 0x0B, 0xBA, 0x20, 0x39, 0x38, 0xB0, 0x63}, 495185, 90},
        {"settings_key_seed_CSET", Core::settings_key_table(), Core::kSettingsKeyTableLength,
         {0x54, 0xA2, 0xE4, 0x7B, 0x7B, 0xE6, 0x73, 0x4B}, 502588, 223},
    };
    for (const TableCase& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.length, 3945u);
        EXPECT_EQ(std::memcmp(row.table, row.head, 8), 0);
        EXPECT_EQ(std::accumulate(row.table, row.table + row.length, 0), row.sum);
        EXPECT_EQ(row.table[row.length - 1], row.last);
    }
}

TEST(XorTable, ApplyingTwiceRestoresAndTheIndexWraps)
{
    const uint8_t table[3] = {0x01, 0x02, 0x04};
    uint8_t bytes[7] = {0, 0, 0, 0, 0, 0, 0xFF};
    Core::apply_xor_table(bytes, 7, table, 3);
    const uint8_t once[7] = {1, 2, 4, 1, 2, 4, 0xFE};
    EXPECT_EQ(std::memcmp(bytes, once, 7), 0);
    Core::apply_xor_table(bytes, 7, table, 3);
    const uint8_t restored[7] = {0, 0, 0, 0, 0, 0, 0xFF};
    EXPECT_EQ(std::memcmp(bytes, restored, 7), 0);
}

}  // namespace
