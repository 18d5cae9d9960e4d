/*
 * Builds property-state containers byte by byte and checks what CPropertyState makes of them, from
 * well-formed input to damaged tags, sizes and compressed bodies. Records are laid out by
 * recordBytes, joined by recordRun and wrapped by buildContainer; the tests then read the result
 * through ReadStateChunk, ReadStateFile or, for a bare run, ReadStateRecords. Two kinds of failure
 * are kept apart: a container header that is wrong or does not fit its bytes gives 2 and no
 * entries, while an unsound body gives 0 and keeps the records before the fault. The damage rows
 * use fixed offsets that follow from the sizes of the fixture, so changing a fixture means
 * changing them too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ChunkTestSupport.h"
#include "framework/CPropertyState.h"
#include "support/TestSupport.h"

namespace {

using Ostra::CPropertyState;
using chunktest::Bytes;
using chunktest::putInt;

// With terminated false the text ends at its last character, which gives a record whose data holds
// no NUL at all.
Bytes textBytes(const std::string& text, bool terminated = true)
{
    Bytes bytes(text.begin(), text.end());
    if (terminated)
        bytes.push_back(0);
    return bytes;
}

// The defaults sit on the edge of what is accepted: a header size of 39 or a version of 4097 ends
// the walk in the tests below.
struct RecordSpec {
    std::string name;
    Bytes data;
    int32_t headerSize = 40;
    int32_t version = 4096;
};

// One "KCnk" record as the layout has it; a header larger than 40 bytes is padded after the
// data so that the next record starts header size + data size bytes on.
Bytes recordBytes(const RecordSpec& spec)
{
    // The zero fill matters: bytes 25 to 27 are not written afterwards, and a name shorter than 20
    // characters gets its terminator from it.
    Bytes record(40, 0);
    // Five bytes take in the terminator, because it counts as part of the tag: the RecordTagWrong
    // row changes only byte 4 of a record and the walk stops there.
    std::memcpy(record.data(), "KCnk", 5);
    // A 20-character name fills bytes 5 to 24 and leaves no NUL inside the field, so a comparison
    // has to be bounded by length.
    std::memcpy(record.data() + 5, spec.name.data(), std::min<size_t>(spec.name.size(), 20));
    putInt(record, 28, spec.headerSize);
    putInt(record, 32, spec.version);
    // The size counts the data alone, without the padding that a larger header adds.
    putInt(record, 36, static_cast<int32_t>(spec.data.size()));
    record.insert(record.end(), spec.data.begin(), spec.data.end());
    if (spec.headerSize > 40)
        record.resize(record.size() + static_cast<size_t>(spec.headerSize - 40), 0xEE);
    return record;
}

// Records follow each other with no count or index, so the second can be found only through the
// sizes stored in the first.
Bytes recordRun(const std::vector<RecordSpec>& specs)
{
    Bytes run;
    for (const RecordSpec& spec : specs) {
        const Bytes record = recordBytes(spec);
        run.insert(run.end(), record.begin(), record.end());
    }
    return run;
}

// A container fixture: 44-byte header (or a larger one), then the body stored or compressed.
Bytes buildContainer(const Bytes& body, bool compressed, int32_t version = 4096, int32_t headerSize = 44)
{
    const Bytes stored = compressed ? chunktest::zlibCompress(body) : body;
    // headerSize must be at least 44, since the last field takes bytes 40 to 43; a larger header
    // stays zero from 44 on.
    Bytes container(static_cast<size_t>(headerSize), 0);
    // Only four characters are copied, but the zeros after them belong to the tag as well: a
    // changed byte 19 makes the container invalid.
    std::memcpy(container.data(), "ppst", 4);
    putInt(container, 20, 0x5A5A5A5A);  // not read
    putInt(container, 24, headerSize);
    putInt(container, 28, version);
    putInt(container, 32, compressed ? 1 : 0);
    // Offset 36 holds the number of bytes that follow the header and 40 the number after
    // inflating; for a stored body they are equal.
    putInt(container, 36, static_cast<int32_t>(stored.size()));
    putInt(container, 40, static_cast<int32_t>(body.size()));
    container.insert(container.end(), stored.begin(), stored.end());
    return container;
}

// 0.625 is 5/8 and exact in a float, and its bytes are only copied, so the tests can compare it
// without a tolerance.
const float kMix = 0.625f;

Bytes mixBytes()
{
    Bytes bytes(4);
    std::memcpy(bytes.data(), &kMix, 4);
    return bytes;
}

// The Mix record takes 40 + 4 = 44 bytes and the default PresetName record 40 + 9 = 49, so the run
// is 93 bytes long.
std::vector<RecordSpec> mixAndName(const std::string& presetName = "Warm Pad")
{
    return {{"Mix", mixBytes()}, {"PresetName", textBytes(presetName)}};
}

// Reads from an exact-size heap copy, so the address sanitizer sees any read past the input.
int32_t readExact(CPropertyState& state, const Bytes& bytes)
{
    // The copy lives only until this returns, so tests that look at record data afterwards also
    // rely on the state holding its own body.
    const auto exact = chunktest::exactCopy(bytes, bytes.size());
    return state.ReadStateChunk(exact.get(), static_cast<int32_t>(bytes.size()));
}

TEST(CPropertyStateTest, RecordsAndPresetNameAreFoundInBothForms)
{
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        CPropertyState state;
        const Bytes container = buildContainer(recordRun(mixAndName()), compressed);
        ASSERT_EQ(state.ReadStateChunk(container.data(), static_cast<int32_t>(container.size())), 0);
        EXPECT_EQ(state.getCount(), 2);
        const void* data = nullptr;
        // getRecord returns the data size in bytes, here the four of a float, and hands the
        // address back through its second argument.
        EXPECT_EQ(state.getRecord("Mix", &data), 4);
        ASSERT_NE(data, nullptr);
        float mix = 0;
        std::memcpy(&mix, data, 4);
        EXPECT_EQ(mix, kMix);
        EXPECT_EQ(state.getRecordData("Mix"), data);
        EXPECT_STREQ(state.getPresetName(), "Warm Pad");
        // Nine bytes are the eight characters of "Warm Pad" and the NUL that textBytes adds.
        EXPECT_EQ(state.getRecord("PresetName", &data), 9);
        EXPECT_STREQ(static_cast<const char*>(data), "Warm Pad");
    }
}

TEST(CPropertyStateTest, MissingRecordsGiveNothing)
{
    CPropertyState state;
    const Bytes container = buildContainer(recordRun(mixAndName()), true);
    ASSERT_EQ(state.ReadStateChunk(container.data(), static_cast<int32_t>(container.size())), 0);
    // Starting from a non-null pointer shows that a failed lookup writes null itself instead of
    // leaving the argument alone.
    const void* data = &state;
    EXPECT_EQ(state.getRecord("Width", &data), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(state.getRecordData("Width"), nullptr);
    EXPECT_EQ(state.getRecordData(nullptr), nullptr);
}

TEST(CPropertyStateTest, HeadersThatAreNotContainersAreRejected)
{
    const Bytes valid = buildContainer(recordRun(mixAndName()), false);
    struct Row {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    // Each row breaks one thing in a valid 137-byte container. Dropping the last byte leaves 92
    // bytes where the header promises 93. The header size 0x7FFFFFFF would overflow a 32-bit sum
    // with the stored size, so the limits cannot be tested by simply adding the two.
    const std::vector<Row> rows = {
        {"43 bytes", [](Bytes& c) { c.resize(43); }},
        {"tag case differs", [](Bytes& c) { c[3] = 'T'; }},
        {"tag padding differs", [](Bytes& c) { c[19] = 'x'; }},
        {"version 4097", [](Bytes& c) { putInt(c, 28, 4097); }},
        {"stored body runs past the end", [](Bytes& c) { c.pop_back(); }},
        {"header size past the end", [](Bytes& c) { putInt(c, 24, 0x7FFFFFFF); }},
        {"header size negative", [](Bytes& c) { putInt(c, 24, -44); }},
        {"stored size negative", [](Bytes& c) { putInt(c, 36, -1); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The damage goes into a fresh copy, so no row sees the fault of the one before it.
        Bytes container = valid;
        row.damage(container);
        CPropertyState state;
        EXPECT_EQ(readExact(state, container), 2);
        EXPECT_EQ(state.getCount(), 0);
        EXPECT_EQ(state.getRecordData("Mix"), nullptr);
    }
}

TEST(CPropertyStateTest, VersionAndSizesWithinTheLimitsAreAccepted)
{
    CPropertyState state;
    // The 64-byte header puts the body at offset 64, so a reader that assumed 44 would look for
    // the record tag among zeros.
    const Bytes container = buildContainer(recordRun({{"Mix", mixBytes(), 40, 4096}}), false, 4096, 64);
    EXPECT_EQ(readExact(state, container), 0) << "a header larger than 44 bytes moves the body";
    EXPECT_NE(state.getRecordData("Mix"), nullptr);
    Bytes extended = container;
    extended.resize(extended.size() + 100, 0);
    EXPECT_EQ(readExact(state, extended), 0) << "bytes after the body are ignored";
    // The same state has now read two containers; a count of 1 shows that the second read did not
    // add to the first.
    EXPECT_EQ(state.getCount(), 1);
}

TEST(CPropertyStateTest, RecordVersionAbove4096EndsTheWalkThere)
{
    CPropertyState state;
    // C is sound in itself but lies behind B, and the walk does not step over a record it refuses.
    // The read still returns 0.
    const Bytes body = recordRun({{"A", {1}}, {"B", {2}, 40, 4097}, {"C", {3}}});
    const Bytes container = buildContainer(body, true);
    EXPECT_EQ(readExact(state, container), 0);
    EXPECT_EQ(state.getCount(), 1);
    EXPECT_NE(state.getRecordData("A"), nullptr);
    EXPECT_EQ(state.getRecordData("C"), nullptr);
}

TEST(CPropertyStateTest, LargerRecordHeadersMoveTheNextRecordNotTheData)
{
    CPropertyState state;
    // First has its data at 40 and 41, then 16 bytes of 0xEE, so Second starts at 56 + 2 = 58.
    // Looking for the data at the header size, 56, would give 0xEE and not 7.
    const Bytes body = recordRun({{"First", {7, 8}, 56}, {"Second", {9}}});
    const Bytes container = buildContainer(body, false);
    EXPECT_EQ(readExact(state, container), 0);
    ASSERT_EQ(state.getCount(), 2);
    EXPECT_EQ(*static_cast<const uint8_t*>(state.getRecordData("First")), 7);
    EXPECT_EQ(*static_cast<const uint8_t*>(state.getRecordData("Second")), 9);
}

TEST(CPropertyStateTest, PresetNameNeedsAtMostFortyCharacters)
{
    // One state serves all three reads on purpose: the name that survives the second read can only
    // come from the first.
    CPropertyState state;
    const Bytes first = buildContainer(recordRun(mixAndName(std::string(40, 'n'))), true);
    ASSERT_EQ(readExact(state, first), 0);
    EXPECT_EQ(std::string(state.getPresetName()), std::string(40, 'n'));

    const Bytes tooLong = buildContainer(recordRun(mixAndName(std::string(41, 'x'))), true);
    ASSERT_EQ(readExact(state, tooLong), 0);
    EXPECT_EQ(std::string(state.getPresetName()), std::string(40, 'n')) << "41 characters leave it unchanged";

    // A later "PresetName" that fits is taken when the first does not.
    const Bytes second = buildContainer(recordRun({{"PresetName", textBytes(std::string(41, 'x'))},
                                                   {"PresetName", textBytes("Glass")}}),
                                        false);
    // The first record is passed over for its length without ending the search, so the later one
    // with the same name still counts.
    ASSERT_EQ(readExact(state, second), 0);
    EXPECT_STREQ(state.getPresetName(), "Glass");
}

TEST(CPropertyStateTest, PresetNameIsMeasuredInsideItsRecord)
{
    // The name's record is the last and its text has no NUL: the length stops at the data's end.
    CPropertyState state;
    const Bytes container = buildContainer(recordRun({{"Mix", mixBytes()}, {"PresetName", textBytes("Airy", false)}}),
                                           false);
    ASSERT_EQ(readExact(state, container), 0);
    // The record's data size is 4, and that alone ends the name; the terminator seen here is added
    // by the state.
    EXPECT_STREQ(state.getPresetName(), "Airy");
}

TEST(CPropertyStateTest, TwentyCharacterNamesCompareOverTwentyCharacters)
{
    CPropertyState state;
    const std::string name = "ABCDEFGHIJKLMNOPQRST";
    const Bytes container = buildContainer(recordRun({{name, {42}}}), true);
    ASSERT_EQ(readExact(state, container), 0);
    // The result 1 is the size of the data, not a yes or no.
    EXPECT_EQ(state.getRecord(name.c_str(), nullptr), 1);
    EXPECT_EQ(state.getRecord((name + "UVW").c_str(), nullptr), 1) << "only 20 characters take part";
    // With 19 characters the lookup name ends where the stored one still has its 'T', so a shared
    // prefix is not a match.
    EXPECT_EQ(state.getRecord(name.substr(0, 19).c_str(), nullptr), 0);
}

TEST(CPropertyStateTest, EachReadReplacesTheLastAndClearEmpties)
{
    CPropertyState state;
    const Bytes first = buildContainer(recordRun(mixAndName()), true);
    const Bytes second = buildContainer(recordRun({{"Width", {1}}}), true);
    ASSERT_EQ(readExact(state, first), 0);
    ASSERT_EQ(readExact(state, second), 0);
    EXPECT_EQ(state.getRecordData("Mix"), nullptr);
    EXPECT_NE(state.getRecordData("Width"), nullptr);
    EXPECT_STREQ(state.getPresetName(), "Warm Pad") << "a read without a name keeps the last one";
    // After clear the record pointers handed out earlier must not be used; a new lookup gives
    // null.
    state.clear();
    EXPECT_EQ(state.getCount(), 0);
    EXPECT_EQ(state.getRecordData("Width"), nullptr);
}

TEST(CPropertyStateTest, BareRecordRunsPointIntoTheCallersBytes)
{
    CPropertyState state;
    const Bytes named = buildContainer(recordRun(mixAndName("Kept")), false);
    // This read supplies the name "Kept", so the last check can tell an untouched name from an
    // empty one.
    ASSERT_EQ(readExact(state, named), 0);
    const Bytes run = recordRun({{"Depth", {5, 6}}, {"PresetName", textBytes("Ignored")}});
    state.ReadStateRecords(run.data(), static_cast<int32_t>(run.size()));
    // The PresetName record is listed like any other, but a bare run does not set the preset name
    // from it.
    EXPECT_EQ(state.getCount(), 2);
    // The data pointer is the caller's own address plus the 40-byte header. Nothing is copied, so
    // run must outlive every use of the entries.
    EXPECT_EQ(state.getRecordData("Depth"), run.data() + 40);
    EXPECT_EQ(state.getRecordData("Mix"), nullptr);
    EXPECT_STREQ(state.getPresetName(), "Kept");
}

// ---------------------------------------------------------------------------------------------
// Damaged bodies: the walk stops at the first unsound record; records before it stay.

struct BodyDamage {
    const char* name;
    bool compressed;
    int32_t recordsKept;
    std::function<void(Bytes& container)> apply;
};

class CPropertyStateDamageTest : public testing::TestWithParam<BodyDamage> {};

// Offsets inside the fixture below: the body starts at 44, the second record at 44 + 44.
constexpr size_t kSecondRecord = 44 + 44;

TEST_P(CPropertyStateDamageTest, ReadsOnlyWhatIsSound)
{
    const BodyDamage& damage = GetParam();
    // Each of the three records is 44 bytes long, so they start at 44, 88 and 132 and the body has
    // 132 bytes.
    const Bytes body = recordRun({{"Mix", mixBytes()}, {"Width", {1, 2, 3, 4}}, {"PresetName", textBytes("Pad")}});
    Bytes container = buildContainer(body, false);
    damage.apply(container);
    if (damage.compressed) {
        // Only the body and the size at 40 carry over to the compressed container; a row that
        // damaged another header field would lose its damage here.
        const Bytes damagedBody(container.begin() + 44, container.end());
        Bytes recompressed = buildContainer(damagedBody, true);
        // Keep a body size the damage may have changed.
        std::memcpy(recompressed.data() + 40, container.data() + 40, 4);
        container = recompressed;
    }
    CPropertyState state;
    // The container header still fits its bytes in each row, so the result is 0 however little of
    // the body can be used.
    EXPECT_EQ(readExact(state, container), 0);
    EXPECT_EQ(state.getCount(), damage.recordsKept);
    if (damage.recordsKept >= 1) {
        EXPECT_NE(state.getRecordData("Mix"), nullptr);
    }
}

// Most rows hit the second record, so Mix survives and the count is 1. In SizesOverflowTogether
// the two sizes add up to 0xFFFFFFE0, which is -32 in 32 bits and would pass a plain "fits in the
// rest" check. A body size of 50 leaves 6 bytes after Mix, too few for another record header. A
// size that is merely too large still gives all three records, while one that deflate could not
// produce from so few bytes gives none.
const BodyDamage kBodyDamages[] = {
    {"RecordHeaderBelow40", false, 1, [](Bytes& c) { putInt(c, kSecondRecord + 28, 39); }},
    {"RecordHeaderZero", true, 1, [](Bytes& c) { putInt(c, kSecondRecord + 28, 0); }},
    {"RecordHeaderNegative", false, 1, [](Bytes& c) { putInt(c, kSecondRecord + 28, -40); }},
    {"DataSizeNegative", true, 1, [](Bytes& c) { putInt(c, kSecondRecord + 36, -4); }},
    {"DataSizeMostNegative", false, 1, [](Bytes& c) { putInt(c, kSecondRecord + 36, INT32_MIN); }},
    {"DataPastTheBody", false, 1, [](Bytes& c) { putInt(c, kSecondRecord + 36, 1000); }},
    {"SizesOverflowTogether", true, 1,
     [](Bytes& c) { putInt(c, kSecondRecord + 28, 0x7FFFFFF0); putInt(c, kSecondRecord + 36, 0x7FFFFFF0); }},
    {"RecordTagWrong", false, 1, [](Bytes& c) { c[kSecondRecord + 4] = 'x'; }},
    {"BodyClaimsMoreThanStored", false, 3, [](Bytes& c) { putInt(c, 40, 100000); }},
    {"BodyClaimsLessThanStored", false, 1, [](Bytes& c) { putInt(c, 40, 50); }},
    {"InflatedBodyClaimsMore", true, 3, [](Bytes& c) { putInt(c, 40, 5000); }},
    {"BodySizeZero", true, 0, [](Bytes& c) { putInt(c, 40, 0); }},
    {"BodySizeNegative", false, 0, [](Bytes& c) { putInt(c, 40, -1); }},
    {"BodyBeyondAnyInflateRatio", true, 0, [](Bytes& c) { putInt(c, 40, 0x7FFFFFFF); }},
    {"FirstRecordBroken", false, 0, [](Bytes& c) { c[44] = 'X'; }},
};

INSTANTIATE_TEST_SUITE_P(Bodies, CPropertyStateDamageTest, testing::ValuesIn(kBodyDamages),
                         [](const testing::TestParamInfo<BodyDamage>& info) { return info.param.name; });

TEST(CPropertyStateTest, ABodyThatDoesNotInflateLeavesNoEntries)
{
    Bytes container = buildContainer(recordRun(mixAndName()), true);
    // Bytes 44 and 45 are the zlib header and stay intact, so inflating starts normally and fails
    // later, in the data or its checksum.
    for (size_t i = 46; i < container.size(); ++i)
        container[i] ^= 0xA5;
    CPropertyState state;
    EXPECT_EQ(readExact(state, container), 0);
    EXPECT_EQ(state.getCount(), 0);
}

TEST(CPropertyStateTest, EveryTruncationReadsSafely)
{
    for (bool compressed : {false, true}) {
        const Bytes container = buildContainer(recordRun(mixAndName()), compressed);
        // The full length is left out because the whole container is valid and would return 0.
        for (size_t length = 0; length < container.size(); ++length) {
            SCOPED_TRACE(length);
            CPropertyState state;
            const Bytes cut(container.begin(), container.begin() + static_cast<long>(length));
            const int32_t result = readExact(state, cut);
            // Cut inside the stored body, the header no longer fits the bytes.
            ASSERT_EQ(result, 2);
            ASSERT_EQ(state.getCount(), 0);
        }
    }
    // A bare run cut anywhere keeps the records that are whole.
    const Bytes run = recordRun(mixAndName());
    for (size_t length = 0; length <= run.size(); ++length) {
        SCOPED_TRACE(length);
        CPropertyState state;
        const auto exact = chunktest::exactCopy(run, length);
        state.ReadStateRecords(exact.get(), static_cast<int32_t>(length));
        // Mix is whole from 44 bytes on and PresetName only at the full 93, so lengths 0 to 43
        // give none, 44 to 92 one, and 93 both.
        ASSERT_EQ(state.getCount(), length >= run.size() ? 2 : (length >= 44 ? 1 : 0));
    }
}

TEST(CPropertyStateTest, FilesAreReadThroughTheReader)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("property-state");
    const Bytes container = buildContainer(recordRun(mixAndName("From File")), true);
    const std::filesystem::path file = folder / "state.ppst";
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before the state reads the file.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(container.data()),
                                                static_cast<std::streamsize>(container.size()));
    std::ofstream(folder / "empty.ppst", std::ios::binary).flush();

    Ostra::CFileFormat reader;
    CPropertyState state;
    EXPECT_EQ(state.ReadStateFile(file.c_str(), &reader), 0);
    EXPECT_STREQ(state.getPresetName(), "From File");
    EXPECT_EQ(state.getRecord("Mix", nullptr), 4);

    EXPECT_EQ(state.ReadStateFile((folder / "missing.ppst").c_str(), &reader), 2);
    // A file that cannot be read also removes the entries of the successful read before it.
    EXPECT_EQ(state.getCount(), 0);
    EXPECT_EQ(state.ReadStateFile((folder / "empty.ppst").c_str(), &reader), 2);
    // The file itself is valid here; the missing reader alone makes the call return 2.
    EXPECT_EQ(state.ReadStateFile(file.c_str(), nullptr), 2);
    std::filesystem::remove_all(folder);
}

}  // namespace
