/*
 * Exercises CSettingStore through its own calls and through serialised blocks built by hand, so
 * that writing and reading are checked apart as well as in a round trip. record lays out one
 * entry, concat joins entries into a payload, and block puts a 52-byte head in front and encodes
 * the payload for the chosen mode. load passes the result to deserialize from an allocation of
 * exactly the given length, and recordCount then tells how many names came back with data. The
 * last tests damage or shorten such blocks and compare how many records can still be read.
 */
#include "CORE/CSettingStore.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "CORE/SettingsKeyTable.h"
#include "CoreTestSupport.h"

namespace {

using coretest::Bytes;
using coretest::putWord;
using coretest::wordAt;

// The buffer has to grow first, because putWord copies into bytes that already exist and never
// extends the vector.
void appendWord(Bytes& b, uint32_t w)
{
    b.resize(b.size() + 4);
    putWord(b, b.size() - 4, w);
}

// One record as the writer lays it out.
Bytes record(const std::string& name, const Bytes& data)
{
    // The head takes 84 bytes: the tag at 0, the record length at 8, the size of the name field at
    // 12, the data length at 16 and the name at 20 to 83. The zero fill also leaves the word at 4
    // as 0 and pads the name.
    Bytes r(84, 0);
    std::memcpy(r.data(), "CSET", 4);
    putWord(r, 8, static_cast<uint32_t>(84 + data.size()));
    putWord(r, 12, 64);
    putWord(r, 16, static_cast<uint32_t>(data.size()));
    // At most 63 characters are copied, so the last byte of the 64-byte field stays zero and the
    // name is always terminated.
    std::memcpy(r.data() + 20, name.data(), std::min<size_t>(name.size(), 63));
    r.insert(r.end(), data.begin(), data.end());
    return r;
}

// A block with the given mode around a payload stored as that mode stores it.
Bytes block(const Bytes& payload, uint32_t mode, int32_t count)
{
    // Modes without a branch below keep the payload as it is, which is how the tests for modes 0,
    // 2 and 7 get plain bytes.
    Bytes stored = payload;
    if (mode == 1) {
        // compressBound gives the worst case for the destination. compress2 then sets length to
        // the size really used, and the second resize cuts the buffer to it.
        uLongf length = compressBound(static_cast<uLong>(payload.size()));
        stored.resize(length);
        EXPECT_EQ(compress2(stored.data(), &length, payload.data(), static_cast<uLong>(payload.size()), 9), Z_OK);
        stored.resize(length);
    } else if (mode == 5) {
        // The key table repeats over the payload. XOR undoes itself, so the same step turns stored
        // bytes back into plain ones.
        for (size_t j = 0; j < stored.size(); ++j)
            stored[j] ^= Core::settings_key_table()[j % Core::kSettingsKeyTableLength];
    }
    Bytes b(32, 0);
    // Only the 17 characters are copied; the zero fill of the 32-byte field supplies the
    // terminator.
    std::memcpy(b.data(), "ID_STORED_SETTING", 17);
    // The five words land at offsets 32, 36, 40, 44 and 48 in this order, and the tests patch them
    // by those offsets. The first counts the whole block including its 52-byte head; the stored
    // and the unpacked length can differ only in mode 1.
    appendWord(b, static_cast<uint32_t>(52 + stored.size()));
    appendWord(b, static_cast<uint32_t>(stored.size()));
    appendWord(b, static_cast<uint32_t>(payload.size()));
    appendWord(b, mode);
    appendWord(b, static_cast<uint32_t>(count));
    b.insert(b.end(), stored.begin(), stored.end());
    return b;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The length may be smaller than the block, which is how the tests cut a block short without
// changing its head.
void load(CSettingStore& store, const Bytes& b, size_t length)
{
    coretest::withExactCopy(b, length, [&](const uint8_t* exact, size_t n) { store.deserialize(exact, static_cast<int32_t>(n)); });
}

// Copies the bytes out of the pointer that serialize hands back, so the result no longer depends
// on what happens to the store afterwards. An empty store gives a null pointer and length 0, hence
// an empty vector.
Bytes serialized(CSettingStore& store)
{
    void* data = nullptr;
    int32_t length = 0;
    store.serialize(&data, &length);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return Bytes(bytes, bytes + length);
}

void load(CSettingStore& store, const Bytes& b) { load(store, b, b.size()); }

// Counts names, not records: two records of one name add 1, and a record without data adds nothing
// because hasData is false for it.
int recordCount(CSettingStore& store, std::initializer_list<const char*> names)
{
    int found = 0;
    for (const char* name : names)
        found += store.hasData(name) ? 1 : 0;
    return found;
}

// ---------------------------------------------------------------------------------------------
// Records and lookups

TEST(CSettingStore, RecordsHoldTheirTypedValues)
{
    CSettingStore store;
    store.addFloat("Gain", 0.75f);
    store.addInt("Version", 3);
    store.addString("Name", "Hello");
    const uint8_t raw[3] = {1, 2, 3};
    store.addData("Raw", raw, 3);
    // The returned pointer leads to the new record's data, which must already be zeroed.
    uint8_t* filled = static_cast<uint8_t*>(store.addEmptyData("Empty", 2));
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled[0], 0);
    EXPECT_EQ(filled[1], 0);

    // Exact comparison is fine here because 0.75 has an exact binary form.
    EXPECT_EQ(store.getFloat("Gain"), 0.75f);
    EXPECT_EQ(store.getInt("Version"), 3);
    void* data = nullptr;
    int32_t length = 0;
    store.findData("Name", &data, &length);
    EXPECT_EQ(length, 6);  // the terminating zero is stored
    EXPECT_STREQ(static_cast<const char*>(data), "Hello");
    store.findData("Raw", &data, &length);
    ASSERT_EQ(length, 3);
    EXPECT_EQ(std::memcmp(data, raw, 3), 0);
}

TEST(CSettingStore, MissingNamesGiveNeutralValues)
{
    CSettingStore store;
    store.addInt("Present", 5);
    // Both outputs start with values that are not neutral, so the checks prove that findData
    // overwrites them on a miss.
    void* data = &store;
    int32_t length = 99;
    store.findData("Absent", &data, &length);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(store.getFloat("Absent"), 0.0f);
    EXPECT_EQ(store.getInt("Absent"), 0);
    EXPECT_FALSE(store.hasData("Absent"));
    EXPECT_FALSE(store.hasData("present"));  // case-sensitive
}

TEST(CSettingStore, LastRecordOfANameWins)
{
    CSettingStore store;
    store.addInt("Mode", 1);
    store.addInt("Other", 7);
    store.addInt("Mode", 2);
    EXPECT_EQ(store.getInt("Mode"), 2);
    const Bytes block = serialized(store);
    // Each int record takes 84 bytes of head and 4 of data, so three of them after the 52-byte
    // block head make 316 bytes.
    EXPECT_EQ(block.size(), 52u + 3 * 88);
    EXPECT_EQ(wordAt(block, 48), 3u);  // both records of the name
}

TEST(CSettingStore, NamesAreCutTo63Characters)
{
    CSettingStore store;
    // The two names differ only in their 64th character, which is the first one to be cut.
    const std::string common(63, 'n');
    store.addInt((common + "A").c_str(), 1);
    store.addInt((common + "B").c_str(), 2);
    EXPECT_EQ(store.getInt((common + "A").c_str()), 2);  // same name: the later one
    EXPECT_EQ(store.getInt(common.c_str()), 2);
}

TEST(CSettingStore, HasDataNeedsAtLeastOneByte)
{
    CSettingStore store;
    // A length of 0 still creates a record and returns a pointer, although hasData denies it; a
    // negative length is refused with null.
    EXPECT_NE(store.addEmptyData("Zero", 0), nullptr);
    store.addEmptyData("One", 1);
    EXPECT_FALSE(store.hasData("Zero"));
    EXPECT_TRUE(store.hasData("One"));
    EXPECT_EQ(store.addEmptyData("Negative", -1), nullptr);
    EXPECT_FALSE(store.hasData("Negative"));
}

TEST(CSettingStore, ShortRecordsReadAsZeroNumbers)
{
    CSettingStore store;
    // Bytes of 0xFF would show up as a non-zero number if a partial value were read, so 0 proves
    // that two bytes are not taken for a four-byte value.
    const uint8_t two[2] = {0xFF, 0xFF};
    store.addData("Short", two, 2);
    EXPECT_EQ(store.getInt("Short"), 0);
    EXPECT_EQ(store.getFloat("Short"), 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Serialised form

TEST(CSettingStore, OneFloatRecordGivesTheDocumentedBlock)
{
    CSettingStore store;
    store.addFloat("Gain", 0.5f);
    const Bytes block = serialized(store);
    // 52 bytes of block head, 84 of record head and 4 of float data.
    ASSERT_EQ(block.size(), 140u);
    const uint8_t* b = block.data();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), 17), "ID_STORED_SETTING");
    for (int i = 17; i < 32; ++i)
        EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(wordAt(b, 32), 140u);
    // Stored and unpacked length are both 88 because the XOR of mode 5 does not change the size.
    EXPECT_EQ(wordAt(b, 36), 88u);
    EXPECT_EQ(wordAt(b, 40), 88u);
    EXPECT_EQ(wordAt(b, 44), 5u);
    EXPECT_EQ(wordAt(b, 48), 1u);

    Bytes payload(b + 52, b + 140);
    for (size_t j = 0; j < payload.size(); ++j)
        payload[j] ^= Core::settings_key_table()[j];
    float half = 0.5f;
    const Bytes expected = record("Gain", Bytes(reinterpret_cast<uint8_t*>(&half), reinterpret_cast<uint8_t*>(&half) + 4));
    EXPECT_EQ(payload, expected);
}

TEST(CSettingStore, StringRecordLength)
{
    CSettingStore store;
    store.addString("Text", "abcde");
    // The data is five letters and the terminator, so the record takes 84 + 6 = 90 bytes.
    EXPECT_EQ(serialized(store).size(), 52u + 90);
    void* data = nullptr;
    int32_t length = 0;
    store.findData("Text", &data, &length);
    EXPECT_EQ(length, 6);
}

TEST(CSettingStore, EmptyStoreSerialisesToNothing)
{
    CSettingStore store;
    store.addInt("x", 1);
    void* data = nullptr;
    int32_t length = 0;
    store.serialize(&data, &length);
    // The first call must yield a real pointer; otherwise the null after clear could simply be
    // left over from the initial value.
    ASSERT_NE(data, nullptr);
    store.clear();
    store.serialize(&data, &length);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0);
}

TEST(CSettingStore, RoundTripKeepsEveryRecordInOrder)
{
    CSettingStore writer;
    writer.addInt("Version", 2);
    writer.addString("PP_DATA", std::string(5000, 'p').c_str());  // longer than the key table
    writer.addFloat("Mix", 0.25f);
    writer.addInt("Version", 3);
    // hasData cannot show whether this empty record survives; the byte comparison at the end of
    // the test does.
    writer.addEmptyData("Nothing", 0);
    void* data = nullptr;
    int32_t length = 0;
    writer.serialize(&data, &length);

    CSettingStore reader;
    // A record present beforehand shows that deserialize replaces the contents and does not add to
    // them.
    reader.addInt("Stale", 1);
    reader.deserialize(data, length);
    EXPECT_FALSE(reader.hasData("Stale"));
    // Also a check of the order: with the two records swapped, the lookup would give 2.
    EXPECT_EQ(reader.getInt("Version"), 3);
    EXPECT_EQ(reader.getFloat("Mix"), 0.25f);
    void* text = nullptr;
    int32_t textLength = 0;
    reader.findData("PP_DATA", &text, &textLength);
    EXPECT_EQ(textLength, 5001);
    EXPECT_EQ(std::string(static_cast<const char*>(text)), std::string(5000, 'p'));

    // Serialising again gives the same bytes: nothing was lost or reordered.
    void* again = nullptr;
    int32_t againLength = 0;
    const Bytes first(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + length);
    reader.serialize(&again, &againLength);
    EXPECT_EQ(Bytes(static_cast<uint8_t*>(again), static_cast<uint8_t*>(again) + againLength), first);
}

TEST(CSettingStore, ReadsPlainCompressedAndOtherModes)
{
    const Bytes payload = concat({record("A", {1, 0, 0, 0}), record("B", {2, 0, 0, 0})});
    // Mode 2 gets no encoding in block, so this expects a mode the builder does not know to be
    // read as plain bytes.
    for (uint32_t mode : {0u, 1u, 2u, 5u}) {
        SCOPED_TRACE(mode);
        CSettingStore store;
        load(store, block(payload, mode, 2));
        EXPECT_EQ(store.getInt("A"), 1);
        EXPECT_EQ(store.getInt("B"), 2);
    }
}

TEST(CSettingStore, RejectedBlocksLeaveTheStoreEmpty)
{
    const Bytes good = block(record("A", {1, 0, 0, 0}), 0, 1);
    CSettingStore store;
    // One byte less than the 52-byte head.
    load(store, good, 51);
    EXPECT_FALSE(store.hasData("A"));

    Bytes wrongSignature = good;
    wrongSignature[3] = 'x';
    // The old value must vanish too: a rejected block empties the store instead of leaving it as
    // it was.
    store.addInt("A", 9);
    load(store, wrongSignature);
    EXPECT_FALSE(store.hasData("A"));

    // The signature is compared as a text: bytes behind its terminator do not matter.
    Bytes trailingBytes = good;
    // The signature ends with the zero at offset 17, so offset 20 lies behind it.
    trailingBytes[20] = 'z';
    load(store, trailingBytes);
    EXPECT_EQ(store.getInt("A"), 1);

    store.deserialize(nullptr, 100);
    EXPECT_FALSE(store.hasData("A"));
}

// ---------------------------------------------------------------------------------------------
// Damaged blocks: read as far as they are sound, never outside a buffer

struct DamageCase {
    const char* name;
    uint32_t mode;
    // Changes the finished block in place, so every head field the row does not touch still
    // describes the intact block. The lambdas in the table capture nothing and therefore convert
    // to this plain pointer.
    void (*damage)(Bytes& block);
    // A value of -1 means that the exact count is left open and only the upper limit is checked.
    int expectedRecords;  // of the three records A, B, C
};

// Offsets inside a mode-0 block of three 88-byte records: record k starts at 52 + 88 k.
constexpr size_t kRecord2 = 52 + 88;

// Lengths and counts that claim too much are limited by the bytes present, so all three records
// remain. A stated length of 88 * 2 + 10 = 186 holds two whole records and a useless rest, hence
// 2. Damage in the head of the second record ends the reading there, and only A is left, even
// though C is intact.
const DamageCase kDamageCases[] = {
    {"intact", 0, [](Bytes&) {}, 3},
    {"stored_length_past_block", 0, [](Bytes& b) { putWord(b, 36, 100000); }, 3},
    {"stored_length_past_block_scrambled", 5, [](Bytes& b) { putWord(b, 36, 100000); }, 3},
    {"stated_length_huge", 0, [](Bytes& b) { putWord(b, 40, 0xFFFFFFFFu); }, 3},
    {"stated_length_huge_compressed", 1, [](Bytes& b) { putWord(b, 40, 0xFFFFFFFFu); }, 3},
    {"stated_length_short", 0, [](Bytes& b) { putWord(b, 40, 88 * 2 + 10); }, 2},
    {"negative_count", 0, [](Bytes& b) { putWord(b, 48, 0xFFFFFFFFu); }, 0},
    {"count_too_large", 0, [](Bytes& b) { putWord(b, 48, 1000); }, 3},
    {"count_smaller", 0, [](Bytes& b) { putWord(b, 48, 1); }, 1},
    {"record_length_below_head", 0, [](Bytes& b) { putWord(b, kRecord2 + 8, 20); }, 1},
    {"record_length_zero", 0, [](Bytes& b) { putWord(b, kRecord2 + 8, 0); }, 1},
    {"record_length_past_payload", 0, [](Bytes& b) { putWord(b, kRecord2 + 8, 5000); }, 1},
    {"data_length_beyond_record", 0, [](Bytes& b) { putWord(b, kRecord2 + 16, 400); }, 1},
    {"name_length_not_64", 0, [](Bytes& b) { putWord(b, kRecord2 + 12, 1000); }, 1},
    {"compressed_stream_cut", 1, [](Bytes& b) { b.erase(b.end() - 6, b.end()); }, -1},
    {"compressed_stream_garbage", 1, [](Bytes& b) { std::memset(b.data() + 52, 0xA5, b.size() - 52); }, 0},
    {"unknown_mode_reads_plain", 7, [](Bytes&) {}, 3},
};

TEST(CSettingStore, DamagedBlocksOnTableOfCases)
{
    const Bytes payload = concat({record("A", {1, 0, 0, 0}), record("B", {2, 0, 0, 0}), record("C", {3, 0, 0, 0})});
    for (const DamageCase& row : kDamageCases) {
        SCOPED_TRACE(row.name);
        Bytes b = block(payload, row.mode, 3);
        row.damage(b);
        CSettingStore store;
        load(store, b);
        const int found = recordCount(store, {"A", "B", "C"});
        if (row.expectedRecords >= 0) {
            EXPECT_EQ(found, row.expectedRecords);
        } else {
            EXPECT_LE(found, 3);  // whatever the cut stream still yields, read in order
        }
        // Records are read from the front, so one found record has to be A and two have to be A
        // and B.
        if (found >= 1) {
            EXPECT_EQ(store.getInt("A"), 1);
        }
        if (found >= 2) {
            EXPECT_EQ(store.getInt("B"), 2);
        }
    }
}

TEST(CSettingStore, EveryTruncationReadsOnlyWholeRecords)
{
    // Data of 4, 2 and 5 bytes gives records of 88, 86 and 89 bytes, so a reader that assumes one
    // fixed record size would fail.
    const Bytes payload = concat({record("A", {1, 0, 0, 0}), record("B", {2, 2}), record("C", {3, 0, 0, 0, 9})});
    for (uint32_t mode : {0u, 1u, 5u}) {
        const Bytes full = block(payload, mode, 3);
        int previous = 0;
        for (size_t cut = 0; cut <= full.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " cut " << cut);
            CSettingStore store;
            load(store, full, cut);
            const int found = recordCount(store, {"A", "B", "C"});
            EXPECT_GE(found, previous);  // a longer prefix never reads less
            previous = found;
            if (mode != 1 && cut >= 52) {
                // Each comparison adds 1 once its record is complete, at cuts of 140, 226 and 315
                // bytes. A cut of 225 therefore still gives 1. Mode 1 is left out because
                // positions in the compressed stream do not map to record ends.
                EXPECT_EQ(found, static_cast<int>(cut >= 52 + 88) + (cut >= 52 + 88 + 86) + (cut >= 52 + 88 + 86 + 89));
            }
        }
        EXPECT_EQ(previous, 3);
    }
}

}  // namespace
