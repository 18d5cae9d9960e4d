/*
 * Checks that module parameters kept in a data store load as normalised values from 0 to 1, and
 * that unusable stored data gives the descriptor's default or the nearer end of the range. Stored
 * data takes three forms: named records, a bare list of floats read by position, and a list of
 * names that gives those floats their order. Small helpers lay these forms out by hand, while
 * other tests go through the saver. Each test then loads into a small array whose slots follow the
 * descriptor table handed to the loader.
 */
#include "source/presets/ModuleParameterBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "source/presets/StoredValue.h"

namespace {

// The limits and the default are plain values in the parameter's own range, while loaded results
// are normalised: a default of 25 in 0..100 under the square law loads as 0.5.
param_descriptor_t descriptor(const char* id, float minValue, float maxValue, float defaultValue, int32_t law = 0)
{
    param_descriptor_t d;
    initParamDescriptor(&d, id, id, id, id, minValue, maxValue, defaultValue, defaultValue, 6, 0, true, nullptr,
                        nullptr, law);
    return d;
}

// Appends one record: three little-endian floats at offsets 0, 4 and 8, then the name from offset
// 12. Call order becomes the stored order.
void putRecord(std::vector<uint8_t>& bytes, float minValue, float maxValue, float value, const char* name)
{
    uint8_t record[kParamRecordSize] = {};
    const float fields[3] = {minValue, maxValue, value};
    for (int i = 0; i < 3; ++i) {
        // The float's bits pass through an integer so that write_le32 can fix the byte order,
        // whatever the machine's own is.
        uint32_t word;
        std::memcpy(&word, &fields[i], 4);
        Core::write_le32(record + 4 * i, word);
    }
    std::strncpy(reinterpret_cast<char*>(record + 12), name, 63);
    bytes.insert(bytes.end(), record, record + kParamRecordSize);
}

// The count is stored as given and not checked against the bytes, so a test can claim far more
// records than it supplies.
void putRecords(Core::CDataStore& store, const std::vector<uint8_t>& bytes, int32_t count)
{
    putStoredInt(&store, "num_params", count);
    store.set_data("param_data", bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// No count goes with the values; it follows from the byte size, so ten floats make 40 bytes.
void putQuickLoad(Core::CDataStore& store, const std::vector<float>& values)
{
    std::vector<uint8_t> bytes(values.size() * 4);
    for (size_t i = 0; i < values.size(); ++i) {
        uint32_t word;
        std::memcpy(&word, &values[i], 4);
        Core::write_le32(bytes.data() + 4 * i, word);
    }
    store.set_data("quick_load", bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Adds each form it is given to the int32_t behind user, so after a load the counter holds their
// sum. user must point to an int32_t.
float halve(const param_descriptor_t*, float value, float, float, int32_t form, void* user)
{
    *static_cast<int32_t*>(user) += form;
    return value * 0.5f;
}

}  // namespace

TEST(ModuleParameterBlock, RecordsMatchByNameWhereverTheyStand)
{
    const param_descriptor_t written[] = {descriptor("A_%i", 0, 1, 0), descriptor("B_%i", 0, 1, 0),
                                          descriptor("C_%i", 0, 1, 0)};
    const float values[] = {0.1f, 0.2f, 0.3f};
    Core::CDataStore store;
    store.set_folder("mod/parameters");
    saveModuleParameters(&store, values, written, 3, 2, 0, -1);

    // A and C stand in other slots than when written, and D was not stored. Slot 0 must take the
    // third value, slot 1 the first, and slot 2 the default.
    const param_descriptor_t reading[] = {descriptor("C_%i", 0, 1, 0), descriptor("A_%i", 0, 1, 0),
                                          descriptor("D_%i", 0, 1, 0.75f)};
    float out[3] = {};
    loadModuleParameters(out, &store, 3, reading, 3, 2, 0, -1, nullptr, nullptr);
    EXPECT_FLOAT_EQ(out[0], 0.3f);
    EXPECT_FLOAT_EQ(out[1], 0.1f);
    EXPECT_FLOAT_EQ(out[2], 0.75f);
}

TEST(ModuleParameterBlock, WriterLayoutUsesRangeLawAndPaddedNames)
{
    const param_descriptor_t table[] = {descriptor("OSC_%2i_Volume", 0, 100, 0, kParamLawSquare),
                                        descriptor("OSC_%2i_Cubic", 0, 100, 0, kParamLawCubic)};
    // The square law stores 0.5 * 0.5 * 100 = 25, the cubic law 0.5 * 0.5 * 0.5 * 100 = 12.5.
    const float values[] = {0.5f, 0.5f};
    Core::CDataStore store;
    saveModuleParameters(&store, values, table, 2, 3, 0, -1);
    int32_t count = 0;
    ASSERT_TRUE(getStoredInt(&store, "num_params", &count));
    EXPECT_EQ(count, 2);
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data("param_data", &data, &size);
    ASSERT_EQ(size, 2u * kParamRecordSize);
    const auto* bytes = static_cast<const uint8_t*>(data);
    float plain;
    // Offset 8 skips the record's minimum and maximum and lands on the value, which is kept in
    // plain units.
    uint32_t word = Core::read_le32(bytes + 8);
    std::memcpy(&plain, &word, 4);
    EXPECT_FLOAT_EQ(plain, 25.0f);
    word = Core::read_le32(bytes + kParamRecordSize + 8);
    std::memcpy(&plain, &word, 4);
    EXPECT_FLOAT_EQ(plain, 12.5f);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 12), "OSC_ 3_Volume");
    // The name has 13 characters, as %2i pads the 3 with a space. Its terminator is at 12 + 13 =
    // 25, and from there to the record's end the bytes must be 0.
    for (int i = 12 + 13; i < kParamRecordSize; ++i)
        EXPECT_EQ(bytes[i], 0) << i;

    float out[2] = {};
    loadModuleParameters(out, &store, 2, table, 2, 3, 0, -1, nullptr, nullptr);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_NEAR(out[1], 0.5f, 1e-6);
}

TEST(ModuleParameterBlock, NoteNamingAndRangeLimits)
{
    const param_descriptor_t drum[] = {descriptor("DRUM_%s_volume", 0, 5, 0)};
    const float values[] = {1.0f};
    Core::CDataStore store;
    // Under note naming the number 1 fills %s as C#; with -1, as in the test above, the number
    // itself is printed.
    saveModuleParameters(&store, values, drum, 1, 1, 0, kParamNamingNotes);
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data("param_data", &data, &size);
    ASSERT_EQ(size, static_cast<uint32_t>(kParamRecordSize));
    EXPECT_STREQ(static_cast<const char*>(data) + 12, "DRUM_C#_volume");

    // Stored with range 0..10 at 10, read into 0..5: the top.
    Core::CDataStore wider;
    std::vector<uint8_t> bytes;
    putRecord(bytes, 0, 10, 10, "DRUM_C#_volume");
    putRecord(bytes, 0, 10, 30, "DRUM_C#_volume");  // above its own maximum; the later one wins
    putRecords(wider, bytes, 2);
    float out[1] = {0.0f};
    loadModuleParameters(out, &wider, 1, drum, 1, 1, 0, kParamNamingNotes, nullptr, nullptr);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
}

TEST(ModuleParameterBlock, QuickLoadReadsByPositionWithinTheStoredCount)
{
    std::vector<param_descriptor_t> table;
    for (int i = 0; i < 12; ++i)
        table.push_back(descriptor("P%i", 0, 1, 0.5f));
    Core::CDataStore store;
    putQuickLoad(store, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f});
    float out[12] = {};
    // The store holds ten floats but the count passed is 8, so slots 8 and 9 keep the default
    // although values for them exist.
    loadModuleParameters(out, &store, 8, table.data(), 12, 0, 0, -1, nullptr, nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(out[i], 0.1f * (i + 1)) << i;
    for (int i = 8; i < 12; ++i)
        EXPECT_FLOAT_EQ(out[i], 0.5f) << i;
}

TEST(ModuleParameterBlock, OlderNamesFormTakesQuickLoadInItsOrder)
{
    const param_descriptor_t table[] = {descriptor("zero", 0, 1, 0), descriptor("one", 0, 1, 0.4f),
                                        descriptor("two", 0, 1, 0)};
    Core::CDataStore store;
    // A length byte precedes each name: 3 for two, 4 for zero. The stored size leaves out the
    // literal's closing zero.
    const char names[] = "\x03two\x04zero";
    store.set_data("param_names", names, sizeof names - 1);
    putQuickLoad(store, {0.3f, 0.7f});
    float out[3] = {};
    int32_t forms = 0;
    loadModuleParameters(out, &store, 3, table, 3, 0, 0, -1, nullptr, nullptr);
    // Values follow the order of the names: 0.3 goes to two in slot 2 and 0.7 to zero in slot 0.
    // The name one is not listed, so slot 1 has its default.
    EXPECT_FLOAT_EQ(out[2], 0.3f);
    EXPECT_FLOAT_EQ(out[0], 0.7f);
    EXPECT_FLOAT_EQ(out[1], 0.4f);
    loadModuleParameters(out, &store, 3, table, 3, 0, 0, -1, halve, &forms);
    EXPECT_FLOAT_EQ(out[2], 0.15f);
    EXPECT_EQ(forms, 0);  // form 0 for every name

    Core::CDataStore withoutValues;
    withoutValues.set_data("param_names", names, sizeof names - 1);
    // Slot 2 still holds 0.15 from the load before; names without values must bring it back to its
    // default of 0.
    loadModuleParameters(out, &withoutValues, 3, table, 3, 0, 0, -1, nullptr, nullptr);
    EXPECT_FLOAT_EQ(out[2], 0.0f);
    EXPECT_FLOAT_EQ(out[1], 0.4f);
}

TEST(ModuleParameterBlock, ConverterSeesRecordValuesWithTheirRange)
{
    const param_descriptor_t table[] = {descriptor("A", 0, 10, 0)};
    Core::CDataStore store;
    std::vector<uint8_t> bytes;
    putRecord(bytes, 0, 10, 8, "A");
    putRecords(store, bytes, 1);
    float out[1] = {};
    int32_t forms = 0;
    loadModuleParameters(out, &store, 1, table, 1, 0, 0, -1, halve, &forms);
    // Half of 8 is 4, which lies at 0.4 in 0..10. The single record passes form 1, unlike the
    // names form above.
    EXPECT_FLOAT_EQ(out[0], 0.4f);
    EXPECT_EQ(forms, 1);
}

TEST(ModuleParameterBlock, HostileValuesLeaveDefaultsOrAreLimited)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The default 0.25 differs from both ends of the range, so a refused value (not finite, or
    // with such a range) can be told from a finite one that was limited to 0 or 1.
    const param_descriptor_t table[] = {descriptor("A", 0, 1, 0.25f), descriptor("B", 0, 1, 0.25f),
                                        descriptor("C", 0, 1, 0.25f), descriptor("D", 0, 1, 0.25f)};
    {
        SCOPED_TRACE("records");
        Core::CDataStore store;
        std::vector<uint8_t> bytes;
        putRecord(bytes, 0, 1, nan, "A");
        putRecord(bytes, nan, 1, 0.5f, "B");
        putRecord(bytes, -inf, inf, 5.0f, "C");
        putRecord(bytes, 0, 2, 2.0f, "D");  // inside its own range, above the descriptor's
        putRecords(store, bytes, 4);
        float out[4] = {};
        loadModuleParameters(out, &store, 4, table, 4, 0, 0, -1, nullptr, nullptr);
        EXPECT_FLOAT_EQ(out[0], 0.25f);
        EXPECT_FLOAT_EQ(out[1], 0.25f);
        EXPECT_FLOAT_EQ(out[2], 0.25f);
        EXPECT_FLOAT_EQ(out[3], 1.0f);
    }
    {
        SCOPED_TRACE("quick load");
        Core::CDataStore store;
        putQuickLoad(store, {nan, 7.0f, -3.0f, inf});
        float out[4] = {};
        loadModuleParameters(out, &store, 4, table, 4, 0, 0, -1, nullptr, nullptr);
        EXPECT_FLOAT_EQ(out[0], 0.25f);
        EXPECT_FLOAT_EQ(out[1], 1.0f);
        EXPECT_FLOAT_EQ(out[2], 0.0f);
        EXPECT_FLOAT_EQ(out[3], 0.25f);
    }
    {
        SCOPED_TRACE("older names");
        Core::CDataStore store;
        // The literal is split because A and B are hex digits: joined up, \x01A would be read as
        // one character.
        const char names[] = "\x01" "A\x01" "B";
        store.set_data("param_names", names, sizeof names - 1);
        putQuickLoad(store, {nan, 9.0f});
        float out[4] = {};
        loadModuleParameters(out, &store, 4, table, 4, 0, 0, -1, nullptr, nullptr);
        EXPECT_FLOAT_EQ(out[0], 0.25f);
        EXPECT_FLOAT_EQ(out[1], 1.0f);
    }
    {
        SCOPED_TRACE("truncated and lying counts");
        Core::CDataStore store;
        std::vector<uint8_t> bytes;
        putRecord(bytes, 0, 1, 0.9f, "A");
        bytes.resize(bytes.size() + 30, 0xFF);  // a cut-off second record
        putRecords(store, bytes, 100000);
        const char names[] = "\x7f" "A";  // claims more than it holds
        store.set_data("param_names", names, sizeof names - 1);
        float out[4] = {};
        loadModuleParameters(out, &store, 4, table, 4, 0, 0, -1, nullptr, nullptr);
        // The one whole record still counts. Neither the 30 stray bytes nor the name length of 127
        // may change B.
        EXPECT_FLOAT_EQ(out[0], 0.9f);
        EXPECT_FLOAT_EQ(out[1], 0.25f);
    }
}

TEST(ModuleParameterBlock, EmptyFolderLeavesDefaults)
{
    const param_descriptor_t table[] = {descriptor("A", -1, 1, 0), descriptor("B", 0, 100, 25, kParamLawSquare)};
    Core::CDataStore store;
    store.set_folder("nothing/here");
    // The 9s would show up if a slot were left unwritten. Both defaults sit at 0.5: (0 + 1) / 2
    // for A, and the square root of 25 / 100 for B.
    float out[2] = {9, 9};
    loadModuleParameters(out, &store, 2, table, 2, 0, 0, -1, nullptr, nullptr);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
}
