/*
 * Checks how the property manager finds its properties and how it saves and restores their values
 * as a binary chunk. Helpers build chunks by hand from the byte layout, a 48-byte header followed
 * by 64-byte records, so reading and writing are tested against something other than the manager
 * itself. A fixture supplies three properties with known ranges; tests change them, pass bytes
 * through getChunk, setChunk or readChunk, and compare the values. The last part feeds damaged and
 * shortened chunks and expects no value to change.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ChunkTestSupport.h"
#include "framework/CPropertyManager.h"
#include "support/AllocationWatch.h"

namespace {

using Ostra::CPropertyManager;
using Ostra::EffectParameterRow;
using Ostra::ParameterChangeListener;
using Ostra::ParameterProperty;
using chunktest::Bytes;
using chunktest::getInt;
using chunktest::putInt;

// The default is always the minimum, so a reset moves a property to the low end of its range; that
// is how tests tell a reset value from a restored one.
EffectParameterRow makeRow(const std::string& key, float min, float max, float value, int32_t id,
                           bool automatable = true)
{
    EffectParameterRow row;
    row.key = key;
    row.name = key + " name";
    row.shortName = key;
    row.min = min;
    row.max = max;
    row.value = value;
    row.defaultValue = min;
    row.automatable = automatable;
    row.id = id;
    return row;
}

// Counts the calls it hears and logs its name into a shared text.
class CountingListener : public ParameterChangeListener {
public:
    // The log is optional. Several listeners may share one text, which then shows the order of the
    // calls across them.
    explicit CountingListener(char name_ = '?', std::string* log_ = nullptr) : name(name_), log(log_) {}
    void parameterChanged(ParameterProperty*) override
    {
        ++calls;
        if (log)
            *log += name;
    }
    char name;
    std::string* log;
    int calls = 0;
};

// Value comes before the range here because the record stores the three floats in that order.
struct Record {
    std::string key;
    float value, min, max;
};

// The records laid out as the chunk stores them, written independently of the manager.
Bytes recordArea(const std::vector<Record>& records)
{
    // Starts as zeros, so a key shorter than its field is padded and terminated without further
    // work.
    Bytes area(records.size() * 64, 0);
    for (size_t i = 0; i < records.size(); ++i) {
        uint8_t* at = area.data() + i * 64;
        // Copies the key without a terminator and without cutting it, so it must be at most 52
        // characters; one of exactly 52 fills the field and ends right before the value.
        std::memcpy(at, records[i].key.data(), records[i].key.size());
        std::memcpy(at + 52, &records[i].value, 4);
        std::memcpy(at + 56, &records[i].min, 4);
        std::memcpy(at + 60, &records[i].max, 4);
    }
    return area;
}

// A chunk fixture: 48-byte header and the records, stored or zlib-compressed.
Bytes buildChunk(const std::vector<Record>& records, bool compressed, int32_t version = 0x1000)
{
    // The record area is built first because the header needs two sizes: the bytes that follow it
    // and the bytes they expand to.
    const Bytes area = recordArea(records);
    const Bytes data = compressed ? chunktest::zlibCompress(area) : area;
    Bytes chunk(48, 0);
    std::memcpy(chunk.data(), "ppCh", 4);
    // Offset 20 holds the header's own size, so it tells where the data begins.
    putInt(chunk, 20, 48);
    putInt(chunk, 24, version);
    putInt(chunk, 28, compressed ? 1 : 0);
    // For two stored records this field and the next are both 128. When compressed, this one is
    // the length of the stream and the next one stays 128.
    putInt(chunk, 32, static_cast<int32_t>(data.size()));
    putInt(chunk, 36, static_cast<int32_t>(area.size()));
    putInt(chunk, 40, 64);
    // Count times record size must give the expanded size at offset 36; several damage cases below
    // break just that relation.
    putInt(chunk, 44, static_cast<int32_t>(records.size()));
    chunk.insert(chunk.end(), data.begin(), data.end());
    return chunk;
}

// Runs getChunk and copies the bytes at once, so the result can be kept and compared while the
// manager goes on changing.
Bytes chunkOf(CPropertyManager& manager)
{
    void* data = nullptr;
    const int32_t size = manager.getChunk(&data);
    EXPECT_GT(size, 0);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return Bytes(bytes, bytes + size);
}

// A manager with three properties of known ranges, owned by the manager.
class CPropertyManagerFixture : public testing::Test {
protected:
    // Current values are 1, 250 and 2, while the defaults are 0, 5 and 0, so a reset shows on all
    // three. Mode is not automatable but still belongs in the chunk.
    void SetUp() override
    {
        gain = manager.getProperty(makeRow("Gain", 0.0f, 2.0f, 1.0f, 10));
        time = manager.getProperty(makeRow("Time", 5.0f, 5000.0f, 250.0f, 11));
        mode = manager.getProperty(makeRow("Mode", 0.0f, 3.0f, 2.0f, 12, false));
    }

    // The order matches creation order, so one vector comparison covers the whole state.
    std::vector<float> values() const { return {gain->getValue(), time->getValue(), mode->getValue()}; }

    CPropertyManager manager;
    ParameterProperty* gain = nullptr;
    ParameterProperty* time = nullptr;
    ParameterProperty* mode = nullptr;
};

TEST_F(CPropertyManagerFixture, StoredChunkMatchesTheLayoutByteForByte)
{
    // Stored form makes the bytes fully predictable; compressed output may differ between zlib
    // builds, so the next test expands it before comparing.
    manager.compress = false;
    const Bytes chunk = chunkOf(manager);
    Bytes expected = buildChunk({{"Gain", 1.0f, 0.0f, 2.0f}, {"Time", 250.0f, 5.0f, 5000.0f},
                                 {"Mode", 2.0f, 0.0f, 3.0f}},
                                false);
    EXPECT_EQ(chunk, expected);
    EXPECT_EQ(chunk.size(), 48u + 3 * 64);
}

TEST_F(CPropertyManagerFixture, CompressedChunkHoldsOneZlibStreamOfTheRecords)
{
    const Bytes chunk = chunkOf(manager);
    ASSERT_GE(chunk.size(), 48u);
    // The tag's four letters are followed by 16 zero bytes, up to the first number at offset 20.
    EXPECT_EQ(std::memcmp(chunk.data(), "ppCh\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20), 0);
    EXPECT_EQ(getInt(chunk, 20), 48);
    EXPECT_EQ(getInt(chunk, 24), 4096);
    EXPECT_EQ(getInt(chunk, 28), 1);
    EXPECT_EQ(getInt(chunk, 32), static_cast<int32_t>(chunk.size()) - 48);
    EXPECT_EQ(getInt(chunk, 36), 3 * 64);
    EXPECT_EQ(getInt(chunk, 40), 64);
    EXPECT_EQ(getInt(chunk, 44), 3);

    Bytes records(3 * 64);
    // Goes in as the room available and comes back as the bytes produced, so it has to be checked
    // again after the call.
    uLongf length = records.size();
    ASSERT_EQ(uncompress(records.data(), &length, chunk.data() + 48, chunk.size() - 48), Z_OK);
    EXPECT_EQ(length, records.size());
    EXPECT_EQ(records, recordArea({{"Gain", 1.0f, 0.0f, 2.0f}, {"Time", 250.0f, 5.0f, 5000.0f},
                                   {"Mode", 2.0f, 0.0f, 3.0f}}));
}

TEST(CPropertyManagerTest, EmptyManagerHasNoCompressedChunkButAStoredHeader)
{
    CPropertyManager manager;
    int marker = 0;
    // Pointing at a local marker gives a known non-null value, so an overwrite with null would be
    // noticed as well.
    void* out = &marker;
    EXPECT_EQ(manager.getChunk(&out), 0) << "zlib has no room for the stream of an empty input";
    EXPECT_EQ(out, &marker) << "the output stays untouched";

    manager.compress = false;
    EXPECT_EQ(manager.getChunk(&out), 48);
    // Header only: the chunk is 48 bytes long and both the data size and the record count are 0.
    const Bytes chunk(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + 48);
    EXPECT_EQ(getInt(chunk, 28), 0);
    EXPECT_EQ(getInt(chunk, 32), 0);
    EXPECT_EQ(getInt(chunk, 44), 0);
}

TEST_F(CPropertyManagerFixture, ChunkRestoresEveryValueInBothForms)
{
    for (bool compressed : {true, false}) {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        manager.compress = compressed;
        gain->setValue(1.5f);
        time->setValue(1234.5f);
        mode->setValue(3.0f);
        const Bytes chunk = chunkOf(manager);
        const std::vector<float> saved = values();
        manager.resetAllToDefault();
        // Makes sure the reset really moved the values; otherwise the comparison after setChunk
        // could pass without anything being restored.
        EXPECT_NE(values(), saved);
        manager.setChunk(chunk.data(), static_cast<int32_t>(chunk.size()), nullptr);
        EXPECT_EQ(values(), saved);
    }
}

TEST_F(CPropertyManagerFixture, LoadSequenceResetsMissingPropertiesAndNotifiesOncePerProperty)
{
    // Leaves out Gain and Mode and adds a key the manager does not have, so one chunk covers
    // missing and surplus records.
    const Bytes chunk = buildChunk({{"Time", 100.0f, 5.0f, 5000.0f}, {"Gone", 7.0f, 0.0f, 9.0f}}, true);
    gain->setValue(1.8f);
    std::string log;
    CountingListener first('a', &log), second('b', &log);
    gain->addListener(&first, false);
    gain->addListener(&second, false);
    time->addListener(&first, false);

    // Muting must come before the reset, or listeners would hear the defaults before the loaded
    // values arrive.
    manager.muteNotifications();
    manager.resetAllToDefault();
    manager.setChunk(chunk.data(), static_cast<int32_t>(chunk.size()), nullptr);
    EXPECT_EQ(log, "") << "nobody hears the intermediate values";
    manager.unmuteAndNotify();
    // Gain tells second and then first, giving "ba"; Time tells first, giving the last "a". Gain
    // and Time each report once although the muted phase may set them twice.
    EXPECT_EQ(log, "baa") << "per property in order, newest listener first";
    EXPECT_EQ(gain->getValue(), 0.0f) << "missing from the chunk: back to its default";
    EXPECT_EQ(time->getValue(), 100.0f);
    EXPECT_EQ(manager.getNumProperties(), 3) << "a record of an unknown key creates nothing";
    // The listeners are locals and die before the fixture's manager, so they are taken off while
    // they still exist.
    gain->removeListener(&first);
    gain->removeListener(&second);
    time->removeListener(&first);
}

// setChunk alone does not reset anything; only the explicit reset in the load sequence above
// brings missing properties back to their defaults.
TEST_F(CPropertyManagerFixture, PropertiesWithoutARecordKeepTheirValue)
{
    gain->setValue(1.25f);
    const Bytes chunk = buildChunk({{"Mode", 1.0f, 0.0f, 3.0f}}, false);
    manager.setChunk(chunk.data(), static_cast<int32_t>(chunk.size()), nullptr);
    EXPECT_EQ(gain->getValue(), 1.25f);
    EXPECT_EQ(mode->getValue(), 1.0f);
}

// The limits are the property's own, not those in the record: 9 lies inside the stored 0..10 but
// is cut to Gain's maximum of 2, and -3 is raised to Time's minimum of 5. Values are not rescaled
// between the two ranges.
TEST_F(CPropertyManagerFixture, StoredValuesOutsideTheRangeAreClamped)
{
    const Bytes chunk = buildChunk({{"Gain", 9.0f, 0.0f, 10.0f}, {"Time", -3.0f, -5.0f, 10.0f}}, true);
    manager.setChunk(chunk.data(), static_cast<int32_t>(chunk.size()), nullptr);
    EXPECT_EQ(gain->getValue(), 2.0f);
    EXPECT_EQ(time->getValue(), 5.0f);
}

TEST_F(CPropertyManagerFixture, FirstChunkInTheBytesIsApplied)
{
    // The two chunks hold different values, so the result tells which one was used, and that the
    // second did not overwrite it.
    const Bytes first = buildChunk({{"Gain", 0.5f, 0.0f, 2.0f}}, true);
    const Bytes second = buildChunk({{"Gain", 1.5f, 0.0f, 2.0f}}, false);
    // Other data before it, including a tag without its NUL, is skipped.
    Bytes joined = {'x', 'p', 'p', 'C', 'h', 'y', 0};
    joined.insert(joined.end(), first.begin(), first.end());
    joined.insert(joined.end(), second.begin(), second.end());
    manager.setChunk(joined.data(), static_cast<int32_t>(joined.size()), nullptr);
    EXPECT_EQ(gain->getValue(), 0.5f);
}

TEST_F(CPropertyManagerFixture, VersionOutsideTheAcceptedRangeIsIgnoredWhileChecking)
{
    // Only the version differs from a good chunk, so the same bytes are refused first and accepted
    // once the check is off.
    const Bytes chunk = buildChunk({{"Gain", 0.5f, 0.0f, 2.0f}}, true, 0x1000000);
    manager.setChunk(chunk.data(), static_cast<int32_t>(chunk.size()), nullptr);
    EXPECT_EQ(gain->getValue(), 1.0f);

    manager.versionCheck = false;
    manager.setChunk(chunk.data(), static_cast<int32_t>(chunk.size()), nullptr);
    EXPECT_EQ(gain->getValue(), 0.5f);

    manager.versionCheck = true;
    // The chunk carries the default version 0x1000, which is now below the minimum. Gain therefore
    // keeps the 0.5 from the previous step.
    manager.minVersion = 0x2000;
    const Bytes current = buildChunk({{"Gain", 1.5f, 0.0f, 2.0f}}, true);
    manager.setChunk(current.data(), static_cast<int32_t>(current.size()), nullptr);
    EXPECT_EQ(gain->getValue(), 0.5f) << "below minVersion";
}

// Maps the keys of an older version and halves values that were stored on a 0..4 scale.
class OldKeyConverter : public CPropertyManager::IIDConverter {
public:
    const char* convertName(const char* recordKey) override
    {
        // Recorded before any decision, so the list also contains keys that end up skipped.
        seenKeys.push_back(recordKey);
        if (std::strcmp(recordKey, "OldGain") == 0)
            return "Gain";
        // Null tells the manager to drop the record.
        if (std::strcmp(recordKey, "Skip") == 0)
            return nullptr;
        return recordKey;
    }
    float convertValue(ParameterProperty* property, float value, float storedMin, float storedMax) override
    {
        // Overwritten on each call. In the test the skipped record has range 0..1, so finding 0..4
        // at the end shows that convertValue was not called for it.
        seenRange = {storedMin, storedMax};
        seenProperty = property;
        // The stored maximum reveals the old scale: 3 on 0..4 becomes 1.5, while values with
        // another maximum pass through.
        return storedMax == 4.0f ? value / 2.0f : value;
    }
    std::vector<std::string> seenKeys;
    std::vector<float> seenRange;
    ParameterProperty* seenProperty = nullptr;
};

TEST_F(CPropertyManagerFixture, ConverterMapsKeysAndValues)
{
    const Bytes chunk = buildChunk({{"OldGain", 3.0f, 0.0f, 4.0f}, {"Skip", 1.0f, 0.0f, 1.0f}}, true);
    OldKeyConverter converter;
    manager.setChunk(chunk.data(), static_cast<int32_t>(chunk.size()), &converter);
    EXPECT_EQ(gain->getValue(), 1.5f);
    EXPECT_EQ(converter.seenKeys, (std::vector<std::string>{"OldGain", "Skip"}));
    EXPECT_EQ(converter.seenRange, (std::vector<float>{0.0f, 4.0f}));
    EXPECT_EQ(converter.seenProperty, gain);
}

// The lookup swaps a number in the key for the index and searches for the result; a key without
// such a number is searched as it is.
TEST(CPropertyManagerTest, IndexedLookupReplacesTheFirstNonZeroNumber)
{
    CPropertyManager manager;
    for (const char* key : {"Band5Gain", "Band3Q", "Gain", "Band0Gain", "Band7", "Mix"})
        manager.getProperty(makeRow(key, 0, 1, 0, 0));
    struct Row {
        const char* key;
        int32_t index;
        const char* found;  // null: nothing found
    };
    // Band12Q with 3 finds Band3Q, so the digits are replaced as one number. A blank or minus sign
    // in front goes with the number, as "Band 2" and "Band-1" both give Band7. Zero is not
    // replaced, so Band0Gain stays. Band2Gain with 6 becomes Band6Gain, which does not exist, and
    // there is no falling back to the key as given.
    const Row rows[] = {
        {"Band2Gain", 5, "Band5Gain"}, {"Band12Q", 3, "Band3Q"},     {"Gain", 4, "Gain"},
        {"Band0Gain", 5, "Band0Gain"}, {"Band 2", 7, "Band7"},       {"Band-1", 7, "Band7"},
        {"Band2Gain", 6, nullptr},     {"Mix", 0, "Mix"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " " + std::to_string(row.index));
        ParameterProperty* found = manager.findPropertyIndexed(row.key, row.index);
        if (!row.found) {
            // A null must be dealt with here, since the text comparison below would read through
            // it.
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->getInternalNameText(), row.found);
    }
    EXPECT_EQ(manager.findPropertyIndexed(std::string(400, '1').c_str(), 5), nullptr)
        << "a long key is cut, not overrun";
}

TEST(CPropertyManagerTest, IndexedReadAppliesRecordsToTheIndexedKeysAndSkipsExcludedIds)
{
    CPropertyManager manager;
    ParameterProperty* gain4 = manager.getProperty(makeRow("Band4Gain", 0, 10, 0, 1));
    ParameterProperty* q4 = manager.getProperty(makeRow("Band4Q", 0, 10, 0, 2));
    ParameterProperty* gain1 = manager.getProperty(makeRow("Band1Gain", 0, 10, 0, 3));
    const Bytes chunk = buildChunk({{"Band1Gain", 6.0f, 0, 10}, {"Band1Q", 7.0f, 0, 10}}, true);
    // With index 4 the record Band1Gain is applied to Band4Gain and Band1Q is aimed at Band4Q. The
    // latter has id 2, which is on the excluded list, so its 7 is dropped.
    manager.readChunk(chunk.data(), static_cast<int32_t>(chunk.size()), 4, {2}, nullptr);
    EXPECT_EQ(gain4->getValue(), 6.0f);
    EXPECT_EQ(q4->getValue(), 0.0f) << "excluded by its id";
    // The property whose key matches the record literally stays untouched; the index redirects the
    // value and does not duplicate it.
    EXPECT_EQ(gain1->getValue(), 0.0f);
}

TEST(CPropertyManagerTest, LookupsByPositionIdAndKey)
{
    CPropertyManager manager;
    ParameterProperty* a = manager.getProperty(makeRow("Alpha", 0, 1, 0, 7));
    ParameterProperty* b = manager.getProperty(makeRow("Beta", 0, 1, 0, 8));
    EXPECT_EQ(manager.getPropertyAt(0), a);
    EXPECT_EQ(manager.getPropertyAt(1), b);
    // Positions on both sides of the valid 0 to 1 are tried, because the index is signed.
    EXPECT_EQ(manager.getPropertyAt(-1), nullptr);
    EXPECT_EQ(manager.getPropertyAt(2), nullptr);
    EXPECT_EQ(manager.findPropertyById(8), b);
    EXPECT_EQ(manager.findPropertyById(9), nullptr);
    EXPECT_EQ(manager.findProperty("Beta"), b);
    // A prefix is not a match.
    EXPECT_EQ(manager.findProperty("Bet"), nullptr);
    EXPECT_EQ(manager.findProperty(nullptr), nullptr);

    // The new range and id are ignored for a known key, so the returned property keeps its maximum
    // of 1 and no second entry appears.
    EXPECT_EQ(manager.getProperty(makeRow("Alpha", 5, 6, 5, 99)), a) << "an existing key creates nothing";
    EXPECT_EQ(manager.getNumProperties(), 2);
    EXPECT_EQ(a->getMax(), 1.0f);
}

TEST(CPropertyManagerTest, KeysCompareOverSixtyThreeCharacters)
{
    CPropertyManager manager;
    const std::string key(63, 'k');
    ParameterProperty* property = manager.getProperty(makeRow(key, 0, 1, 0, 0));
    // Only the first 63 characters count, so the longer key still matches. With 62 characters the
    // difference lies inside the compared part and nothing is found.
    EXPECT_EQ(manager.findProperty((key + "tail").c_str()), property);
    EXPECT_EQ(manager.findProperty(key.substr(0, 62).c_str()), nullptr);
}

TEST(CPropertyManagerTest, AutomatablePropertiesAreNumberedInOrder)
{
    CPropertyManager manager;
    ParameterProperty added;
    added.setAutomatable(false);
    // A leftover number on purpose: adding a property that is not automatable has to set it to -1.
    added.automationIndex = 5;
    ParameterProperty* first = manager.getProperty(makeRow("First", 0, 1, 0, 0));
    manager.addProperty(&added);
    ParameterProperty* second = manager.getProperty(makeRow("Second", 0, 1, 0, 0));
    EXPECT_EQ(first->automationIndex, 0);
    EXPECT_EQ(added.automationIndex, -1);
    // Second gets 1, not 2, since the property added between the two takes no number although it
    // counts among the three.
    EXPECT_EQ(second->automationIndex, 1);
    EXPECT_EQ(manager.getAutomatableProperties(), (std::vector<ParameterProperty*>{first, second}));
    EXPECT_EQ(manager.getNumProperties(), 3);
}

TEST(CPropertyManagerTest, RemovedPropertiesLeaveBothListsAndSurvive)
{
    // Declared outside the block so that it outlives the manager and can be examined after the
    // manager is destroyed.
    ParameterProperty borrowed;
    borrowed.setInternalName("Borrowed");
    {
        CPropertyManager manager;
        ParameterProperty* owned = manager.getProperty(makeRow("Owned", 0, 1, 0, 0));
        manager.addProperty(&borrowed);
        manager.removeProperty("Borrowed");
        EXPECT_EQ(manager.getNumProperties(), 1);
        EXPECT_EQ(manager.getAutomatableProperties(), (std::vector<ParameterProperty*>{owned}));
        // Removal by pointer must take the property out of the list of automatable ones as well,
        // just as removal by key does above.
        manager.removeProperty(owned);
        EXPECT_EQ(manager.getNumProperties(), 0);
        EXPECT_TRUE(manager.getAutomatableProperties().empty());
        owned->setValue(0.5f);  // still alive: the manager deletes it only when it goes
        // An unknown key is accepted without effect.
        manager.removeProperty("NotThere");
    }
    EXPECT_STREQ(borrowed.getInternalNameText(), "Borrowed") << "an added property is never deleted";
}

TEST(CPropertyManagerTest, FixedTextRowsNeedNoTerminator)
{
    Ostra::FixedEffectParameterRow row{};
    // Fills the whole field, leaving no terminator, so the reader has to stop at the field's size
    // by itself.
    std::memset(row.key, 'K', sizeof row.key);
    // The lengths include the terminating NUL, 5 + 1 here and 3 + 1 below.
    std::memcpy(row.name, "Level", 6);
    std::memcpy(row.shortName, "Lvl", 4);
    row.min = -1.0f;
    row.max = 1.0f;
    row.value = 0.25f;
    row.automatable = true;
    row.unitKind = 4;
    row.id = 42;
    CPropertyManager manager;
    ParameterProperty* property = manager.getProperty(row);
    EXPECT_EQ(std::string(property->getInternalNameText()), std::string(63, 'K'));
    EXPECT_STREQ(property->getNameText(), "Level");
    EXPECT_EQ(property->getValue(), 0.25f);
    EXPECT_EQ(property->id, 42);
    EXPECT_STREQ(property->getUnitText(), "dB");
    // The same row has to find the property made from it, so the lookup must cut the key the same
    // way as creation did.
    EXPECT_EQ(manager.getProperty(row), property);
}

TEST(CPropertyManagerTest, KeysLongerThanARecordAreCutAtFiftyOneCharacters)
{
    CPropertyManager manager;
    manager.compress = false;
    manager.getProperty(makeRow(std::string(60, 'L'), 0, 1, 0.75f, 0));
    const Bytes chunk = chunkOf(manager);
    // Building the string stops at the first NUL, so a length of 51 also proves that the last of
    // the 52 key bytes is the terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk.data() + 48)), std::string(51, 'L'));
    float value = 0;
    // The header takes 48 bytes and the key field 52, so the first record's value sits at offset
    // 100.
    std::memcpy(&value, chunk.data() + 48 + 52, 4);
    EXPECT_EQ(value, 0.75f) << "the value field is not overwritten by the key";
}

// ---------------------------------------------------------------------------------------------
// Damaged chunks: each must leave every value as it was and read nothing outside the input
// (the address sanitizer sees reads past the exact-size copies made here).

struct Damage {
    // Becomes part of the test's name, which googletest limits to letters, digits and underscores
    // and requires to be unique.
    const char* name;
    bool compressed;
    // Changes a valid chunk of two records in place, so each case differs from good input only by
    // its own damage.
    std::function<void(Bytes&)> apply;
};

class CPropertyManagerDamageTest : public CPropertyManagerFixture,
                                   public testing::WithParamInterface<Damage> {};

TEST_P(CPropertyManagerDamageTest, LeavesEveryValueUnchanged)
{
    const Damage& damage = GetParam();
    Bytes chunk = buildChunk({{"Gain", 0.5f, 0, 2}, {"Time", 60.0f, 5, 5000}}, damage.compressed);
    damage.apply(chunk);
    // Taken before the call, and the record values differ from these, so a chunk applied only in
    // part would show.
    const std::vector<float> before = values();
    // A vector may own more memory than its size, which would hide a short overread; the exact
    // copy ends where the input ends.
    const auto exact = chunktest::exactCopy(chunk, chunk.size());
    // Created right before the call so that it measures the reading and not the building of the
    // chunk.
    testsupport::AllocationWatch watch;
    manager.setChunk(exact.get(), static_cast<int32_t>(chunk.size()), nullptr);
    EXPECT_EQ(values(), before);
    if (testsupport::AllocationWatch::available()) {
        // Two cases announce 64 * 0x1000000 bytes, which is 1 GiB. The limit shows whether such a
        // size is believed and allocated before it is compared with the real input.
        EXPECT_LT(watch.largestBlock(), 64 * 1024u) << "the chunk is " << chunk.size() << " bytes";
    }
}

// The valid input has 128 record bytes after the header, and many cases keep part of the
// arithmetic right so that one check alone has to catch them. Size 32 with count 4 still gives
// 128, and count -2 goes with a total of -128. Count 0x4000002 times 64 is 0x100000080, whose low
// 32 bits are again 128, so only a product computed in more than 32 bits shows the mismatch. A
// data size of 129 reaches just one byte past the end.
const Damage kDamages[] = {
    {"NoTag", true, [](Bytes& c) { c[1] = 'q'; }},
    {"TagWithoutNulAtTheEnd", true, [](Bytes& c) { c = {'x', 'p', 'p', 'C', 'h'}; }},
    {"HeaderCut", true, [](Bytes& c) { c.resize(47); }},
    {"HeaderSizeBelowTheHeader", true, [](Bytes& c) { putInt(c, 20, 8); }},
    {"HeaderSizeNegative", true, [](Bytes& c) { putInt(c, 20, -4000); }},
    {"HeaderSizePastTheEnd", true, [](Bytes& c) { putInt(c, 20, 0x7FFFFFF0); }},
    {"RecordSize63", false, [](Bytes& c) { putInt(c, 40, 63); }},
    {"RecordSize32WithMatchingTotals", false, [](Bytes& c) { putInt(c, 40, 32); putInt(c, 44, 4); }},
    {"CountNegative", false, [](Bytes& c) { putInt(c, 44, -2); putInt(c, 36, -128); }},
    {"CountTimesSizeDisagrees", false, [](Bytes& c) { putInt(c, 44, 3); }},
    {"CountOverflowsTheProduct", false, [](Bytes& c) { putInt(c, 44, 0x4000002); }},
    {"DataSizeNegative", false, [](Bytes& c) { putInt(c, 32, -1); }},
    {"DataPastTheEnd", false, [](Bytes& c) { putInt(c, 32, 129); }},
    {"DataSizeHuge", true, [](Bytes& c) { putInt(c, 32, 0x7FFFFFFF); }},
    {"StoredLongerThanRecords", false,
     [](Bytes& c) { c.resize(c.size() + 64); putInt(c, 32, 192); }},
    {"StoredShorterThanRecords", false, [](Bytes& c) { putInt(c, 32, 64); }},
    {"StoredRecordsFarBeyondTheData", false,
     [](Bytes& c) { putInt(c, 36, 64 * 0x1000000); putInt(c, 44, 0x1000000); }},
    {"RecordsSizeLargerThanTheStream", true, [](Bytes& c) { putInt(c, 36, 192); putInt(c, 44, 3); }},
    {"RecordsSizeSmallerThanTheStream", true, [](Bytes& c) { putInt(c, 36, 64); putInt(c, 44, 1); }},
    {"RecordsBeyondAnyInflateRatio", true,
     [](Bytes& c) { putInt(c, 36, 64 * 0x1000000); putInt(c, 44, 0x1000000); }},
    {"StreamCorrupted", true, [](Bytes& c) { for (size_t i = 50; i < c.size(); ++i) c[i] ^= 0x5A; }},
    {"StreamCut", true, [](Bytes& c) { c.erase(c.end() - 3, c.end()); }},
    {"Empty", true, [](Bytes& c) { c.clear(); }},
};

// The generator uses the case name instead of a number, so a failing case can be recognised from
// the test report.
INSTANTIATE_TEST_SUITE_P(Chunks, CPropertyManagerDamageTest, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) { return info.param.name; });

TEST_F(CPropertyManagerFixture, EveryTruncationOfAChunkReadsSafely)
{
    for (bool compressed : {true, false}) {
        const Bytes chunk = buildChunk({{"Gain", 0.5f, 0, 2}, {"Time", 60.0f, 5, 5000}}, compressed);
        // Stops one byte short of the full length, because the complete chunk is valid and would
        // change the values. Length 0 is included.
        for (size_t length = 0; length < chunk.size(); ++length) {
            SCOPED_TRACE(length);
            const std::vector<float> before = values();
            // A fresh copy of exactly this length lets the address sanitizer catch a read of even
            // one byte beyond the cut.
            const auto exact = chunktest::exactCopy(chunk, length);
            manager.setChunk(exact.get(), static_cast<int32_t>(length), nullptr);
            ASSERT_EQ(values(), before);
        }
    }
}

TEST_F(CPropertyManagerFixture, RecordKeysWithoutTerminatorAreCutAtTheField)
{
    Bytes chunk = buildChunk({{std::string(52, 'G'), 0.5f, 0, 2}}, false);
    // The property has to exist before the chunk is read, since records of unknown keys create
    // nothing.
    manager.getProperty(makeRow(std::string(52, 'G'), 0, 2, 0, 0));
    manager.setChunk(chunk.data(), static_cast<int32_t>(chunk.size()), nullptr);
    // The 52-character key matches the property's over its full length, not beyond the field.
    EXPECT_EQ(manager.findProperty(std::string(52, 'G').c_str())->getValue(), 0.5f);
}

}  // namespace
