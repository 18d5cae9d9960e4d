#include "CORE/CDataStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "DataStoreTestSupport.h"

namespace {

using Core::CDataStore;
using datastoretest::entryCount;
using datastoretest::valueOf;

TEST(CDataStore, HashIsDjb2OverSignedBytesOfFolderThenKey)
{
    EXPECT_EQ(CDataStore::hash_key("", ""), 5381u);
    EXPECT_EQ(CDataStore::hash_key(nullptr, nullptr), 5381u);
    EXPECT_EQ(CDataStore::hash_key("a", ""), 5381u * 33 + 'a');
    EXPECT_EQ(CDataStore::hash_key("ab", "c"), CDataStore::hash_key("a", "bc"));
    // A byte of 0x80 and above counts as negative.
    EXPECT_EQ(CDataStore::hash_key("", "\xFF"), 5381u * 33 - 1);
    // Long texts wrap in 64-bit arithmetic; the result is fixed by the stored forms.
    uint64_t h = 5381;
    for (char c : std::string("osc/osc1/parametersgain"))
        h = h * 33 + static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(c)));
    EXPECT_EQ(CDataStore::hash_key("osc/osc1/parameters", "gain"), h);
}

TEST(CDataStore, ValuesAreFoundInTheirFolder)
{
    CDataStore store;
    store.set_folder("osc/osc%i/parameters", 1);
    EXPECT_STREQ(store.get_folder(), "osc/osc1/parameters");
    const float gain = 0.5f;
    store.set_data("gain", &gain, sizeof gain);
    store.set_text("name", "Saw");
    store.set_folder("osc/osc%i/parameters", 2);
    store.set_text("name", "Square");

    EXPECT_EQ(valueOf(store, "name"), "Square");
    EXPECT_FALSE(store.has_key("gain"));
    store.set_folder("osc/osc1/parameters");
    EXPECT_EQ(store.folder_entry_count(), 2);
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data("gain", &data, &size);
    ASSERT_EQ(size, 4u);
    float read = 0.0f;
    std::memcpy(&read, data, 4);
    EXPECT_EQ(read, 0.5f);
    EXPECT_EQ(valueOf(store, "name"), "Saw");
}

TEST(CDataStore, SameKeyTwiceKeepsBothAndFindsTheFirst)
{
    CDataStore store;
    store.set_text("k", "first");
    store.set_text("k", "second");
    EXPECT_EQ(store.folder_entry_count(), 2);
    EXPECT_EQ(valueOf(store, "k"), "first");
}

TEST(CDataStore, EqualHashesAreTheSameKey)
{
    CDataStore store;
    store.set_data_in("ab", "c", "1", 1);
    store.set_data_in("a", "bc", "2", 1);
    // Both sit in the current-folder list (no set_folder since): the first one wins for both.
    EXPECT_EQ(store.find_entry_in("a", "bc", -1)->data()[0], '1');
    EXPECT_EQ(store.find_entry_in("ab", "c", -1)->data()[0], '1');
}

TEST(CDataStore, NewStoreSearchesEveryEntry)
{
    CDataStore store;
    store.set_data_in("x", "", "f", 1);
    EXPECT_TRUE(store.has_key("x"));  // folder x with an empty key hashes like key x
    CDataStore other;
    other.set_data_in("", "x", "k", 1);
    EXPECT_TRUE(other.has_key("x"));
}

TEST(CDataStore, FolderSwitchKeepsOnlyEqualNames)
{
    CDataStore store;
    store.set_data_in("", "a", "e", 1);
    store.set_data_in("f", "b", "f", 1);
    store.set_data_in("F", "c", "F", 1);

    store.set_folder("%s", "");  // a format yielding the empty text: only the empty folder
    EXPECT_EQ(store.folder_entry_count(), 1);
    EXPECT_TRUE(store.has_key("a"));
    store.set_folder("f");  // case-sensitive
    EXPECT_EQ(store.folder_entry_count(), 1);
    EXPECT_TRUE(store.has_key("b"));
    store.set_folder();  // no format: every entry
    EXPECT_EQ(store.folder_entry_count(), 3);

    // Folder names of equal hash are still told apart.
    ASSERT_EQ(CDataStore::hash_key("Aa", ""), CDataStore::hash_key("B@", ""));
    store.set_data_in("Aa", "d", "1", 1);
    store.set_data_in("B@", "d", "2", 1);
    store.set_folder("B@");
    EXPECT_EQ(store.folder_entry_count(), 1);
    EXPECT_EQ(valueOf(store, "d"), "2");

    // A folder's entries come in the order they were added, between other folders' entries.
    store.set_data_in("f", "b", "second", 6);
    store.set_data_in("Aa", "d", "3", 1);
    store.set_folder("f");
    EXPECT_EQ(store.folder_entry_count(), 2);
    EXPECT_EQ(valueOf(store, "b"), "f") << "the first one added";
}

TEST(CDataStore, EntriesAddedInOtherFoldersStayVisibleUntilTheNextSwitch)
{
    CDataStore store;
    store.set_folder("main");
    Core::CDataStore::Entry* entry = store.set_data_in("side", "k", "abcd", 4);
    EXPECT_STREQ(entry->folder(), "side");
    EXPECT_STREQ(entry->key(), "k");
    EXPECT_STREQ(store.get_folder(), "main");
    EXPECT_EQ(store.find_entry_in("side", "k", 4), entry);
    store.set_folder("main");
    EXPECT_EQ(store.find_entry_in("side", "k", 4), nullptr);
    store.set_folder("side");
    EXPECT_EQ(store.find_entry_in("side", "k", 4), entry);
    EXPECT_EQ(store.find_entry_in(nullptr, "k", -1), nullptr);
}

TEST(CDataStore, TextAndStringEntries)
{
    CDataStore store;
    store.set_text("empty", "");
    EXPECT_FALSE(store.has_key("empty"));
    store.set_string("emptyString", std::string());
    EXPECT_TRUE(store.has_key("emptyString"));

    store.set_string("abc", "abc");
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data("abc", &data, &size);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(static_cast<char*>(data)[3], 0);  // terminator not stored, yet a zero follows

    store.set_string("withZero", std::string("a\0b", 3));
    EXPECT_EQ(valueOf(store, "withZero"), std::string("a\0b", 3));

    std::string untouched = "keep";
    store.get_string("missing", &untouched);
    EXPECT_EQ(untouched, "");
    store.get_string("abc", nullptr);  // nothing happens
}

TEST(CDataStore, FindEntryChecksTheFirstMatchOnly)
{
    CDataStore store;
    store.set_data("k", "12345678", 8);
    store.set_data("k", "1234", 4);
    EXPECT_EQ(store.find_entry_in("", "k", 4), nullptr);
    ASSERT_NE(store.find_entry_in("", "k", 8), nullptr);
    EXPECT_EQ(store.find_entry_in("", "k", -1)->size, 8u);
}

TEST(CDataStore, ReservedDataIsZeroAndFollowedByZero)
{
    CDataStore store;
    auto* none = static_cast<uint8_t*>(store.reserve_data("none", 0));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none[0], 0);
    auto* some = static_cast<uint8_t*>(store.reserve_data("some", 33));
    for (int i = 0; i <= 33; ++i)
        EXPECT_EQ(some[i], 0) << i;
    some[0] = 7;
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data("some", &data, &size);
    EXPECT_EQ(data, some);
    EXPECT_EQ(size, 33u);
}

TEST(CDataStore, LargeEntryGetsABlockOfItsOwn)
{
    CDataStore store;
    std::string big(1024000, 'z');
    store.set_string("big", big);
    store.set_text("small", "s");
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data("big", &data, &size);
    ASSERT_EQ(size, 1024000u);
    EXPECT_EQ(static_cast<char*>(data)[size - 1], 'z');
    EXPECT_EQ(static_cast<char*>(data)[size], 0);  // the carved length covers the terminator
    EXPECT_EQ(valueOf(store, "small"), "s");
}

// Values of many sizes across the growing blocks and past the largest: each keeps the place it
// was given, its bytes and its terminator, and a copy and a saved form hold them all.
TEST(CDataStore, ValuesAcrossManyBlocksStayWhereTheyWereCarved)
{
    CDataStore store;
    std::vector<std::pair<std::string, void*>> placed;
    for (int i = 0; i < 900; ++i) {
        const std::string key = "k" + std::to_string(i);
        const std::string value(static_cast<size_t>((i * 37) % 5000 + (i % 97 == 0 ? 70000 : 0)), char('a' + i % 26));
        store.set_string(key.c_str(), value);
        void* data = nullptr;
        uint32_t size = 0;
        store.get_data(key.c_str(), &data, &size);
        ASSERT_EQ(size, value.size());
        placed.emplace_back(value, data);
    }
    for (size_t i = 0; i < placed.size(); ++i) {
        const std::string key = "k" + std::to_string(i);
        void* data = nullptr;
        uint32_t size = 0;
        store.get_data(key.c_str(), &data, &size);
        ASSERT_EQ(data, placed[i].second) << key;
        ASSERT_EQ(std::string(static_cast<const char*>(data), size), placed[i].first) << key;
        ASSERT_EQ(static_cast<const char*>(data)[size], 0) << key;
    }
    CDataStore copy;
    copy.copy_from(store);
    CDataStore reloaded;
    const datastoretest::Bytes form = datastoretest::saved(store);
    datastoretest::loadExact(reloaded, form);
    for (size_t i = 0; i < placed.size(); i += 7) {
        const std::string key = "k" + std::to_string(i);
        EXPECT_EQ(valueOf(copy, key.c_str()), placed[i].first) << key;
        EXPECT_EQ(valueOf(reloaded, key.c_str()), placed[i].first) << key;
    }
    EXPECT_EQ(datastoretest::saved(copy), form);
}

TEST(CDataStore, LongNamesAreCutTo64Characters)
{
    CDataStore store;
    const std::string seventy(70, 'f');
    store.set_folder("%s", seventy.c_str());
    EXPECT_EQ(std::string(store.get_folder()), seventy.substr(0, 64));
    store.set_text("k", "v");
    store.set_folder();
    Core::CDataStore::Entry* entry = store.find_entry_in(seventy.substr(0, 64).c_str(), "k", -1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::string(entry->folder()), seventy.substr(0, 64));

    // A key beyond 64 characters is the same key as its first 64.
    const std::string longKey(80, 'k');
    store.set_text(longKey.c_str(), "long");
    EXPECT_EQ(valueOf(store, longKey.substr(0, 64).c_str()), "long");
}

TEST(CDataStore, UpdateInPlaceOrByReplacement)
{
    CDataStore store;
    EXPECT_FALSE(store.update_data("k", "xx", 2));
    store.set_data("k", "ab", 2);
    store.set_data("other", "o", 1);
    void* before = nullptr;
    uint32_t size = 0;
    store.get_data("k", &before, &size);

    EXPECT_TRUE(store.update_data("k", "cd", 2));
    void* after = nullptr;
    store.get_data("k", &after, &size);
    EXPECT_EQ(after, before);  // same size: overwritten in place
    EXPECT_EQ(valueOf(store, "k"), "cd");

    EXPECT_TRUE(store.update_data("k", "longer", 6));
    EXPECT_EQ(valueOf(store, "k"), "longer");
    EXPECT_EQ(store.folder_entry_count(), 2);  // the old entry left the lists
    store.set_folder();
    EXPECT_EQ(store.folder_entry_count(), 2);
    store.set_folder("%s", "");
    EXPECT_EQ(store.folder_entry_count(), 2) << "the replaced entry left its folder's list too";
    EXPECT_EQ(valueOf(store, "k"), "longer");
}

TEST(CDataStore, ClearKeepsTheFolderName)
{
    CDataStore store;
    store.set_folder("kept");
    store.set_text("a", "1");
    store.clear();
    EXPECT_FALSE(store.has_key("a"));
    EXPECT_EQ(store.folder_entry_count(), 0);
    EXPECT_STREQ(store.get_folder(), "kept");
    store.set_text("b", "2");  // usable again after clearing
    EXPECT_EQ(valueOf(store, "b"), "2");
    store.set_folder("kept");
    EXPECT_EQ(store.folder_entry_count(), 1) << "only what was added after clearing";
}

TEST(CDataStore, ACopyHoldsTheSameEntriesFolderAndFormAndStaysApart)
{
    CDataStore source(CDataStore::kFlagCompress | CDataStore::kFlagScramble);
    source.set_folder("a");
    source.set_text("k", "first");
    source.set_text("k", "second");  // the copy must find the first as well
    source.set_string("big", std::string(1024000, 'z'));  // a second pool block
    source.set_folder("b");
    source.set_text("k", "b value");
    source.update_data("k", "a value that replaces", 21);  // leaves a dead entry in the pool
    source.set_folder("a");

    CDataStore copy;
    copy.set_text("stale", "gone after the copy");
    copy.copy_from(source);
    EXPECT_STREQ(copy.get_folder(), "a");
    EXPECT_EQ(copy.folder_entry_count(), 3);
    EXPECT_EQ(valueOf(copy, "k"), "first");
    EXPECT_EQ(valueOf(copy, "big"), std::string(1024000, 'z'));
    copy.set_folder("b");
    EXPECT_EQ(valueOf(copy, "k"), "a value that replaces");
    EXPECT_EQ(entryCount(copy), 4);
    EXPECT_EQ(datastoretest::saved(copy), datastoretest::saved(source)) << "same entries, order and flags";

    // Neither store sees the other's later changes, and the copy grows like any store.
    copy.set_folder("a");
    ASSERT_TRUE(copy.update_data("k", "fresh", 5));
    copy.set_text("added", std::string(2000, 'x').c_str());
    source.set_folder("a");
    EXPECT_EQ(valueOf(source, "k"), "first");
    EXPECT_FALSE(source.has_key("added"));
    EXPECT_EQ(valueOf(copy, "k"), "fresh");
    EXPECT_EQ(valueOf(copy, "added"), std::string(2000, 'x'));
    source.clear();
    EXPECT_EQ(valueOf(copy, "big"), std::string(1024000, 'z')) << "the copy owns its blocks";

    CDataStore empty;
    copy.copy_from(empty);
    EXPECT_EQ(entryCount(copy), 0);
}

TEST(CDataStore, AnAppendedFolderHoldsThatFolderEntriesInTheirOrderAndNothingElse)
{
    CDataStore source;
    source.set_folder("osc/OSC0/granular");
    source.set_text("k", "first");
    source.set_text("k", "second");  // the appended folder must find the first as well
    source.set_folder("osc/OSC0/granular/envelope");
    source.set_text("k", "deeper");
    source.set_folder("osc/OSC0/granular");
    source.set_text("late", "after the other folder");
    source.set_folder("osc/OSC0/granular");
    ASSERT_TRUE(source.update_data("late", "replaced", 8));  // leaves a dead entry behind

    CDataStore part;
    part.set_folder("own");
    part.set_text("kept", "was here before");
    part.append_folder_from(source, "osc/OSC0/granular");
    part.append_folder_from(source, "no such folder");
    part.append_folder_from(part, "own");  // from itself: nothing
    EXPECT_EQ(entryCount(part), 4);
    part.set_folder("osc/OSC0/granular");
    EXPECT_EQ(part.folder_entry_count(), 3);
    EXPECT_EQ(valueOf(part, "k"), "first");
    EXPECT_EQ(valueOf(part, "late"), "replaced");
    part.set_folder("osc/OSC0/granular/envelope");
    EXPECT_EQ(part.folder_entry_count(), 0) << "a folder below is a folder of its own";
    part.set_folder("own");
    EXPECT_EQ(valueOf(part, "kept"), "was here before");

    // A store whose folders lie one after the other, appended folder by folder, saves as it does.
    CDataStore whole(CDataStore::kFlagCompress | CDataStore::kFlagScramble);
    whole.set_folder("b");
    whole.set_data("bytes", "\0\1\2", 3);
    whole.set_string("big", std::string(1024000, 'z'));  // a block of its own
    whole.set_folder("a");
    whole.set_text("k", "a value");
    CDataStore rebuilt(CDataStore::kFlagCompress | CDataStore::kFlagScramble);
    for (const std::string& folder : whole.folder_names())
        rebuilt.append_folder_from(whole, folder.c_str());
    EXPECT_EQ(datastoretest::saved(rebuilt), datastoretest::saved(whole));
    rebuilt.set_folder("b");
    EXPECT_EQ(valueOf(rebuilt, "big"), std::string(1024000, 'z'));
    EXPECT_EQ(rebuilt.folder_entry_count(), 2);
}

}  // namespace
