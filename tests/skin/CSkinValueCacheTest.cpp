// The value cache: its keys, and byte copies that never run past what was stored.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "source/skin/CSkinValueCache.h"

namespace skincachetest {

using Merra::CSkinValueCache;

TEST(CSkinValueCache, KeysAreFoldedFnv1aOfNameAndSuffix)
{
    // The folded key is the 64-bit FNV-1a hash with its upper half XORed into its lower half. The
    // upper 32 bits stay as they were, which is why this number and the unfolded one below share
    // their leading digits.
    EXPECT_EQ(CSkinValueCache::cacheKey("abc", nullptr), 16654208179095139666ull);
    // 16654208175385433931 is the hash before folding.
    EXPECT_EQ(CSkinValueCache::cacheKey("abc", nullptr), 16654208175385433931ull ^ (16654208175385433931ull >> 32));
    // The suffix is hashed straight on after the name, so different splits of the same text share
    // one key. Names and suffixes must be chosen so that the joined texts differ.
    EXPECT_EQ(CSkinValueCache::cacheKey("ab", "c"), CSkinValueCache::cacheKey("abc", nullptr)) << "no separator";
    EXPECT_EQ(CSkinValueCache::cacheKey("abc", ""), CSkinValueCache::cacheKey("abc", nullptr));
    EXPECT_NE(CSkinValueCache::cacheKey("abc", "font"), CSkinValueCache::cacheKey("abc", nullptr));
    // The empty name is the offset basis, folded.
    EXPECT_EQ(CSkinValueCache::cacheKey("", nullptr), 14695981039346656037ull ^ (14695981039346656037ull >> 32));
}

TEST(CSkinValueCache, AnEntryServesOnlyItsOwnTypeAndTheFirstStoreOfATypeStays)
{
    CSkinValueCache cache;
    int32_t out = 5;
    EXPECT_FALSE(cache.lookup("k", nullptr, out));
    EXPECT_EQ(out, 5);

    const std::array<uint8_t, 4> colour = {1, 2, 3, 4};
    cache.store("k", nullptr, colour);
    cache.store("k", nullptr, std::array<uint8_t, 4>{9, 9, 9, 9});
    std::array<uint8_t, 4> found{};
    EXPECT_TRUE(cache.lookup("k", nullptr, found));
    EXPECT_EQ(found, colour) << "the first store stays";

    // Types of the same size under the key miss until stored, and keep their own values.
    EXPECT_FALSE(cache.lookup("k", nullptr, out));
    EXPECT_EQ(out, 5) << "untouched";
    float number = 1.5f;
    EXPECT_FALSE(cache.lookup("k", nullptr, number));
    cache.store("k", nullptr, int32_t(-3));
    cache.store("k", nullptr, 2.25f);
    EXPECT_TRUE(cache.lookup("k", nullptr, out));
    EXPECT_EQ(out, -3);
    EXPECT_TRUE(cache.lookup("k", nullptr, number));
    EXPECT_EQ(number, 2.25f);
    EXPECT_TRUE(cache.lookup("k", nullptr, found));
    EXPECT_EQ(found, colour);

    // A larger kind under the same key is a miss until its own store.
    std::array<double, 4> rect = {7, 7, 7, 7};
    EXPECT_FALSE(cache.lookup("k", nullptr, rect));
    EXPECT_EQ(rect, (std::array<double, 4>{7, 7, 7, 7})) << "untouched";
    cache.store("k", nullptr, std::array<double, 4>{1, 2, 3, 4});
    EXPECT_TRUE(cache.lookup("k", nullptr, rect));
    EXPECT_EQ(rect, (std::array<double, 4>{1, 2, 3, 4}));
    // A smaller type misses too: the stored entry is not cut down to fit.
    std::array<uint8_t, 2> smaller{};
    EXPECT_FALSE(cache.lookup("k", nullptr, smaller));
    // The byte array, the int32_t, the float and the rectangle of doubles. The repeated store and
    // the failed lookups added nothing.
    EXPECT_EQ(cache.size(), 4u);

    cache.store("k", "item", std::array<double, 4>{5, 6, 7, 8});
    EXPECT_TRUE(cache.lookup("k", "item", rect));
    EXPECT_EQ(rect, (std::array<double, 4>{5, 6, 7, 8}));
    EXPECT_EQ(cache.size(), 5u);
}

// Holds a std::string, which must not be copied as raw bytes, so it goes through storeRecord and
// lookupRecord.
struct Named {
    std::string name;
    int32_t value = 0;
};
// Begins with the same member as Named, so only the type sets the two apart.
struct OtherNamed {
    std::string name;
};

TEST(CSkinValueCache, RecordsWithTextsAreKeptWholeAndServeOnlyTheirOwnType)
{
    CSkinValueCache cache;
    // Too long for the buffer inside a std::string, so the text lives on the heap and a copy of
    // the object's bytes alone would not keep it.
    const std::string longName(5000, 'n');
    cache.storeRecord("k", "item", Named{longName, 3});
    cache.storeRecord("k", "item", Named{"second", 4});
    Named found{"untouched", 9};
    ASSERT_TRUE(cache.lookupRecord("k", "item", found));
    EXPECT_EQ(found.name, longName) << "the first store stays";
    EXPECT_EQ(found.value, 3);

    OtherNamed other{"untouched"};
    EXPECT_FALSE(cache.lookupRecord("k", "item", other));
    EXPECT_EQ(other.name, "untouched");
    std::array<uint8_t, 4> bytes{7, 7, 7, 7};
    EXPECT_FALSE(cache.lookup("k", "item", bytes)) << "a record entry has no bytes";
    // Even the record's own type gets no bytes out of a record entry.
    EXPECT_FALSE(cache.lookupBytes("k", "item", typeid(Named), bytes.data(), -1));
    EXPECT_EQ(bytes, (std::array<uint8_t, 4>{7, 7, 7, 7}));

    // A key held as bytes keeps them beside a record of the same key.
    cache.store("b", nullptr, bytes);
    cache.storeRecord("b", nullptr, Named{"late", 1});
    EXPECT_TRUE(cache.lookupRecord("b", nullptr, found));
    EXPECT_EQ(found.name, "late");
    EXPECT_TRUE(cache.lookup("b", nullptr, bytes));
    EXPECT_EQ(bytes, (std::array<uint8_t, 4>{7, 7, 7, 7}));
    // The Named under k and item, the bytes under b and the Named under b.
    EXPECT_EQ(cache.size(), 3u);
}

}  // namespace skincachetest
