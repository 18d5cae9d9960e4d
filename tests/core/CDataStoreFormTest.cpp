#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/DataStoreScrambleTable.h"
#include "DataStoreTestSupport.h"

namespace {

using Core::CDataStore;
using coretest::Bytes;
using coretest::putWord;
using coretest::wordAt;
using datastoretest::entryCount;
using datastoretest::loadExact;
using datastoretest::saved;
using datastoretest::valueOf;

// Entries k0..k{n-1} of the folder "f", value "v<i>".
void fill(CDataStore& store, int n)
{
    store.set_folder("f");
    for (int i = 0; i < n; ++i)
        store.set_text(("k" + std::to_string(i)).c_str(), ("v" + std::to_string(i)).c_str());
}

// ---------------------------------------------------------------------------------------------
// Exact bytes

TEST(CDataStoreForm, EmptyStoreSavesTheBareHeader)
{
    CDataStore store;
    const Bytes form = saved(store);
    const Bytes expected{'c', 'o', 'r', 'e', 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(form, expected);
    CDataStore reader;
    reader.set_text("old", "x");
    loadExact(reader, form);
    EXPECT_EQ(entryCount(reader), 0);
}

TEST(CDataStoreForm, OneEntryGivesTheDocumented37Bytes)
{
    CDataStore store;
    store.set_folder("osc");
    const uint8_t value[4] = {1, 2, 3, 4};
    store.set_data("gain", value, 4);
    const Bytes form = saved(store);
    const Bytes expected{'c', 'o', 'r', 'e', 8, 0, 0, 0, 0, 0, 0, 0, 21, 0, 0, 0,
                         's', 'u', 'b', 'c', 3, 'o', 's', 'c', 4, 'g', 'a', 'i', 'n', 4, 0, 0, 0, 1, 2, 3, 4};
    EXPECT_EQ(form, expected);
}

TEST(CDataStoreForm, RecordsFollowCreationOrderWithDuplicates)
{
    CDataStore store;
    store.set_folder("b");
    store.set_text("k", "first");
    store.set_folder("a");
    store.set_text("z", "1");
    store.set_folder("b");
    store.set_text("k", "second");
    const Bytes form = saved(store);
    EXPECT_EQ(wordAt(form, 12), 3u * 10 + (1 + 1 + 5) + (1 + 1 + 1) + (1 + 1 + 6));

    CDataStore reader;
    loadExact(reader, form);
    EXPECT_EQ(entryCount(reader), 3);
    reader.set_folder("b");
    EXPECT_EQ(reader.folder_entry_count(), 2);
    EXPECT_EQ(valueOf(reader, "k"), "first");
    EXPECT_EQ(saved(reader), form);  // saving the loaded store gives the same bytes
}

// ---------------------------------------------------------------------------------------------
// Scrambling

TEST(CDataStoreForm, ScrambledFormKeepsItsMagicAndRoundTrips)
{
    CDataStore plain;
    CDataStore scrambled(CDataStore::kFlagScramble);
    for (CDataStore* store : {&plain, &scrambled}) {
        store->set_folder("mod/env1");
        store->set_string("curve", std::string(5000, 'c'));  // longer than the table
        store->set_text("name", "Pluck");
    }
    const Bytes plainForm = saved(plain);
    const Bytes scrambledForm = saved(scrambled);
    ASSERT_EQ(plainForm.size(), scrambledForm.size());
    EXPECT_EQ(std::memcmp(scrambledForm.data(), "core", 4), 0);
    for (size_t j = 4; j < plainForm.size(); ++j)
        ASSERT_EQ(scrambledForm[j], plainForm[j] ^ Core::data_store_scramble_table()[(j - 4) % 3945]) << j;

    CDataStore reader(CDataStore::kFlagScramble);
    loadExact(reader, scrambledForm);
    reader.set_folder("mod/env1");
    EXPECT_EQ(valueOf(reader, "name"), "Pluck");
    EXPECT_EQ(valueOf(reader, "curve"), std::string(5000, 'c'));

    CDataStore unscrambledReader;
    loadExact(unscrambledReader, scrambledForm);  // header words come out wrong: nothing loads
    EXPECT_EQ(entryCount(unscrambledReader), 0);
}

TEST(CDataStoreForm, ScramblingReaderOfTinyInputsStaysInside)
{
    for (size_t length : {1, 3, 4, 5, 15}) {
        SCOPED_TRACE(length);
        CDataStore reader(CDataStore::kFlagScramble);
        loadExact(reader, Bytes{'c', 'o', 'r', 'e', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, length);
        EXPECT_EQ(entryCount(reader), 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Loading

// Key a in folder one, then key b in folder two.
Bytes twoFolderForm()
{
    CDataStore writer;
    writer.set_folder("one");
    writer.set_text("a", "1");
    writer.set_folder("two");
    writer.set_text("b", "2");
    return saved(writer);
}

TEST(CDataStoreForm, LoadedEntriesAreAllVisibleUntilAFolderIsChosen)
{
    const Bytes form = twoFolderForm();

    CDataStore reader;
    reader.set_text("stale", "s");
    loadExact(reader, form);
    // With the empty current folder the hash of a key equals that of folder plus key.
    EXPECT_TRUE(reader.has_key("onea"));
    EXPECT_TRUE(reader.has_key("twob"));
    EXPECT_FALSE(reader.has_key("stale"));
    reader.set_folder("two");
    EXPECT_FALSE(reader.has_key("a"));
    EXPECT_EQ(valueOf(reader, "b"), "2");
}

TEST(CDataStoreForm, LoadKeepsTheCurrentFolderName)
{
    const Bytes form = twoFolderForm();

    CDataStore reader;
    reader.set_folder("two");
    loadExact(reader, form);
    EXPECT_STREQ(reader.get_folder(), "two");
    EXPECT_EQ(reader.folder_entry_count(), 2);  // every loaded entry until the next switch
    EXPECT_EQ(valueOf(reader, "b"), "2");
    EXPECT_FALSE(reader.has_key("a"));  // the hash takes the current folder "two"
}

TEST(CDataStoreForm, EverySaveIsADistinctBufferValidUntilTheStoreChanges)
{
    CDataStore store;
    fill(store, 3);
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstLength = 0, secondLength = 0;
    store.save_to_memory(&first, &firstLength);
    store.save_to_memory(&second, &secondLength);
    EXPECT_NE(first, second);
    ASSERT_EQ(firstLength, secondLength);
    EXPECT_EQ(std::memcmp(first, second, firstLength), 0);
    // Saving leaves the entries alone, and the form is not among them.
    EXPECT_EQ(entryCount(store), 3);
}

TEST(CDataStoreForm, LoadingFromItsOwnSavedBufferWorks)
{
    // The saved buffer lives in the pool that the load discards: the reader works on a copy.
    CDataStore store;
    fill(store, 4);
    void* data = nullptr;
    uint32_t length = 0;
    store.save_to_memory(&data, &length);
    store.load_from_memory(data, length);
    EXPECT_EQ(entryCount(store), 4);
    store.set_folder("f");
    EXPECT_EQ(valueOf(store, "k3"), "v3");
}

TEST(CDataStoreForm, EmptyInputEmptiesTheStore)
{
    CDataStore store;
    fill(store, 2);
    store.load_from_memory(nullptr, 0);
    EXPECT_EQ(entryCount(store), 0);
}

// ---------------------------------------------------------------------------------------------
// Damaged forms: read as far as they are sound, never outside the input

struct DamageCase {
    const char* name;
    void (*damage)(Bytes& form);
    int expectedEntries;  // of the six in the form
};

// The form of fill(6): records of 10 + 1 + 2 + 2 = 15 bytes from offset 16.
constexpr size_t kRecordLength = 15;
constexpr size_t record(int i) { return 16 + kRecordLength * static_cast<size_t>(i); }

const DamageCase kDamageCases[] = {
    {"intact", [](Bytes&) {}, 6},
    {"unknown_magic", [](Bytes& f) { f[0] = 'C'; }, 0},
    {"wrong_version_word", [](Bytes& f) { putWord(f, 4, 9); }, 0},
    {"wrong_zero_word", [](Bytes& f) { putWord(f, 8, 1); }, 0},
    {"payload_length_zero", [](Bytes& f) { putWord(f, 12, 0); }, 0},
    {"payload_length_short", [](Bytes& f) { putWord(f, 12, 2 * kRecordLength + 3); }, 2},
    {"payload_length_past_input", [](Bytes& f) { putWord(f, 12, 0xFFFFFFF0u); }, 6},
    {"sixth_tag_wrong", [](Bytes& f) { std::memcpy(f.data() + record(5), "subd", 4); }, 5},
    {"folder_length_above_64", [](Bytes& f) { f[record(2) + 4] = 65; }, 2},
    {"folder_length_past_input", [](Bytes& f) { f[record(5) + 4] = 60; }, 5},
    {"key_length_above_64", [](Bytes& f) { f[record(1) + 6] = 200; }, 1},
    {"data_size_past_input", [](Bytes& f) { putWord(f, record(5) + 9, 100); }, 5},
    {"data_size_huge", [](Bytes& f) { putWord(f, record(3) + 9, 0xFFFFFFFFu); }, 3},
    {"trailing_bytes_ignored", [](Bytes& f) { f.insert(f.end(), {'j', 'u', 'n', 'k'}); }, 6},
};

TEST(CDataStoreForm, DamagedFormsOnTableOfCases)
{
    CDataStore writer;
    fill(writer, 6);
    const Bytes form = saved(writer);
    ASSERT_EQ(form.size(), record(6));
    for (const DamageCase& row : kDamageCases) {
        SCOPED_TRACE(row.name);
        Bytes damaged = form;
        row.damage(damaged);
        CDataStore reader;
        loadExact(reader, damaged);
        EXPECT_EQ(entryCount(reader), row.expectedEntries);
        reader.set_folder("f");
        for (int i = 0; i < row.expectedEntries; ++i)
            EXPECT_EQ(valueOf(reader, ("k" + std::to_string(i)).c_str()), "v" + std::to_string(i));
    }
}

TEST(CDataStoreForm, EveryTruncationLoadsOnlyWholeRecords)
{
    CDataStore writer;
    fill(writer, 6);
    const Bytes form = saved(writer);
    for (bool scrambled : {false, true}) {
        Bytes input = form;
        if (scrambled)
            for (size_t j = 4; j < input.size(); ++j)
                input[j] ^= Core::data_store_scramble_table()[(j - 4) % 3945];
        for (size_t cut = 0; cut <= input.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << (scrambled ? "scrambled " : "plain ") << cut);
            CDataStore reader(scrambled ? CDataStore::kFlagScramble : 0);
            loadExact(reader, input, cut);
            const int expected = cut < 16 ? 0 : static_cast<int>((cut - 16) / kRecordLength);
            EXPECT_EQ(entryCount(reader), expected);
        }
    }
}

}  // namespace
