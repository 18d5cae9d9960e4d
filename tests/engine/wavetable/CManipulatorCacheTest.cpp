/*
 * Checks the slot, search-range and key rules of a fixed-capacity cache that maps three-word keys
 * to float tables. The helpers turn small numbers into distinct keys and constant-valued tables,
 * so the samples find returns show which insert wrote them. Slots fill upward until the capacity
 * is reached; after that a refill invalidates the lowest block and walks down through it, while a
 * search limit sets how far up find looks. A clear is a request that the next find carries out, so
 * the tests call find before they inspect cleared entries. Two tests pin the bit layout of keys,
 * and the last one compares find with a plain walk over long pseudo-random runs.
 */
#include "source/engine/wavetable/CManipulatorCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "support/PageWriteCounter.h"

namespace {

// Short tables keep the 2,500-entry walks quick; the slot logic does not depend on the length.
constexpr int kShortTable = 8;

// Keys made here differ in word 2 alone. The offset of one keeps that word nonzero even for number
// 0.
ManipulatorCacheKey keyNumber(uint64_t n)
{
    ManipulatorCacheKey key;
    key.words[2] = n + 1;
    return key;
}

// The vector is a temporary that dies at the end of the insert statement, so the tests depend on
// insert copying the samples.
std::vector<float> tableOf(float value) { return std::vector<float>(kShortTable, value); }

// Entry i ends up with key number i and a table filled with i, which lets later checks name a slot
// by its key number. The next insert is the first one past the capacity.
std::unique_ptr<CManipulatorCache> fullCache()
{
    auto cache = std::make_unique<CManipulatorCache>(kShortTable);
    for (uint64_t i = 0; i < CManipulatorCache::kCapacity; ++i)
        cache->insert(keyNumber(i), tableOf(float(i)).data(), kShortTable);
    return cache;
}

// Invalidation shows in the key: all three words become all ones. The other fields of the entry
// are not looked at.
bool isInvalidated(const ManipulatorCacheEntry& entry)
{
    return entry.key[0] == ~0ull && entry.key[1] == ~0ull && entry.key[2] == ~0ull;
}

}  // namespace

TEST(CManipulatorCache, EmptyCacheFindsNothingAndFilledEntriesAreFound)
{
    CManipulatorCache cache(kShortTable);
    ASSERT_TRUE(cache.hasStorage());
    EXPECT_EQ(cache.find(keyNumber(0)), nullptr);

    cache.insert(keyNumber(0), tableOf(3.0f).data(), kShortTable);
    cache.insert(keyNumber(1), tableOf(4.0f).data(), kShortTable);
    const float* table = cache.find(keyNumber(1));
    ASSERT_NE(table, nullptr);
    // The last sample shows that the whole length was copied, not just the start.
    EXPECT_EQ(table[kShortTable - 1], 4.0f);
    // One insert and one find of this key bring the count to 2.
    EXPECT_EQ(cache.getEntry(1).hits, 2u);
    EXPECT_EQ(cache.getEntry(1).valid, 1u);
    EXPECT_EQ(cache.getEntry(1).stamp, 1u);
    EXPECT_EQ(cache.find(keyNumber(7)), nullptr);
}

// Eight oscillators carry a cache each and most never fill theirs: one that is made, cleared and
// searched writes none of its pages, the key index's included; its first insert and a clear
// after it work as ever.
TEST(CManipulatorCache, AnUnusedCacheWritesNoPageAndItsFirstInsertIsFound)
{
    QV_SKIP_UNLESS_PAGE_WRITES_COUNT();
    long unused = 0;
    long used = 0;
    {
        // The counter has to exist before the cache, otherwise pages written during construction
        // would go uncounted.
        testsupport::PageWriteCounter counter;
        CManipulatorCache cache(kShortTable);
        cache.clear();
        EXPECT_EQ(cache.find(keyNumber(0)), nullptr);
        cache.clear();
        EXPECT_EQ(cache.find(keyNumber(1)), nullptr);
        // Read before the first insert, so it covers construction, two clears and two failed
        // searches.
        unused = counter.pagesWritten();

        cache.insert(keyNumber(1), tableOf(5.0f).data(), kShortTable);
        const float* table = cache.find(keyNumber(1));
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table[0], 5.0f);
        used = counter.pagesWritten();
        cache.clear();
        EXPECT_EQ(cache.find(keyNumber(1)), nullptr);
        cache.insert(keyNumber(2), tableOf(6.0f).data(), kShortTable);
        ASSERT_NE(cache.find(keyNumber(2)), nullptr);
        EXPECT_EQ(cache.find(keyNumber(2))[0], 6.0f);
    }
    EXPECT_EQ(unused, 0);
    EXPECT_GT(used, 0) << "the entry, its table and the index's bucket are written";

    // Nor does making them grow the resident set: sixteen indexes of arrays filled at
    // construction would hold about 830 KiB.
    std::vector<std::unique_ptr<CManipulatorCache>> caches;
    // One cache is made before the baseline is read, so costs that arise only once are not charged
    // to the sixteen that follow.
    caches.push_back(std::make_unique<CManipulatorCache>(kShortTable));
    const long before = testsupport::residentAnonKiB();
    ASSERT_GE(before, 0);
    for (int i = 0; i < 16; ++i)
        caches.push_back(std::make_unique<CManipulatorCache>(kShortTable));
    // The bound allows about 10 KiB per cache, against roughly 52 KiB each if the index arrays
    // were filled.
    EXPECT_LT(testsupport::residentAnonKiB() - before, 160);
}

TEST(CManipulatorCache, FullCacheInvalidatesFiveHundredAndWalksItsSlotDownward)
{
    auto cache = fullCache();
    EXPECT_EQ(cache->getSearchLimit(), 2500);

    cache->insert(keyNumber(5000), tableOf(-1.0f).data(), kShortTable);
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(isInvalidated(cache->getEntry(i))) << i;
    // The new entry takes slot 500, just above the invalidated block; the following insert goes to
    // 499.
    EXPECT_EQ(cache->getEntry(500).key[2], keyNumber(5000).words[2]);
    // 2500 less the 500 invalidated, plus one for this insert.
    EXPECT_EQ(cache->getSearchLimit(), 2001);

    cache->insert(keyNumber(5001), tableOf(-2.0f).data(), kShortTable);
    EXPECT_EQ(cache->getEntry(499).key[2], keyNumber(5001).words[2]);
    ASSERT_NE(cache->find(keyNumber(5001)), nullptr);
    EXPECT_EQ(cache->find(keyNumber(5001))[0], -2.0f);
    // Entries above the searched range wait until it climbs past them.
    EXPECT_EQ(cache->find(keyNumber(2400)), nullptr);
    EXPECT_NE(cache->find(keyNumber(1500)), nullptr);
    // Refilling reuses slots, so the count stays at the capacity.
    EXPECT_EQ(cache->getCount(), 2500u);
}

TEST(CManipulatorCache, ClearInvalidatesEverythingAndAFullCacheDropsItsNextInsert)
{
    auto cache = fullCache();
    cache->clear();
    EXPECT_EQ(cache->find(keyNumber(10)), nullptr);
    EXPECT_TRUE(isInvalidated(cache->getEntry(2499)));
    EXPECT_EQ(cache->getSearchLimit(), 0);
    // An all-ones key can match an invalidated entry.
    ManipulatorCacheKey ones;
    ones.words[0] = ones.words[1] = ones.words[2] = ~0ull;
    // The range includes the slot at the limit, so with a limit of 0 slot 0 is still compared, and
    // its key is now all ones.
    EXPECT_NE(cache->find(ones), nullptr);

    // This insert stores nothing but moves the limit from 0 to 2000, which starts the refill that
    // the next insert continues at slot 500.
    cache->insert(keyNumber(9000), tableOf(1.0f).data(), kShortTable);
    EXPECT_EQ(cache->find(keyNumber(9000)), nullptr);
    EXPECT_EQ(cache->getSearchLimit(), 2000);
    cache->insert(keyNumber(9001), tableOf(2.0f).data(), kShortTable);
    EXPECT_EQ(cache->getEntry(500).key[2], keyNumber(9001).words[2]);
    EXPECT_NE(cache->find(keyNumber(9001)), nullptr);
}

TEST(CManipulatorCache, ClearOfAPartlyFilledCacheDropsItsEntriesAndFillsOnFromTheNextSlot)
{
    CManipulatorCache cache(kShortTable);
    for (uint64_t i = 0; i < 10; ++i)
        cache.insert(keyNumber(i), tableOf(float(i)).data(), kShortTable);
    cache.clear();
    for (uint64_t i = 0; i < 10; ++i)
        EXPECT_EQ(cache.find(keyNumber(i)), nullptr) << i;
    for (uint64_t i = 0; i < 10; ++i)
        EXPECT_TRUE(isInvalidated(cache.getEntry(i))) << i;
    EXPECT_EQ(cache.getSearchLimit(), 0);

    cache.insert(keyNumber(3), tableOf(30.0f).data(), kShortTable);
    // A clear does not give slots back: ten cleared entries plus one new one make 11, and the new
    // one sits in slot 10.
    EXPECT_EQ(cache.getCount(), 11u);
    EXPECT_EQ(cache.getEntry(10).key[2], keyNumber(3).words[2]);
    const float* table = cache.find(keyNumber(3));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0], 30.0f);
    // A second clear reaches the entry filled after the first.
    cache.clear();
    EXPECT_EQ(cache.find(keyNumber(3)), nullptr);
    EXPECT_TRUE(isInvalidated(cache.getEntry(10)));
}

TEST(CManipulatorCache, DisabledCacheIgnoresInsertsButStillFinds)
{
    CManipulatorCache cache(kShortTable);
    cache.insert(keyNumber(0), tableOf(1.0f).data(), kShortTable);
    cache.setDisabled(true);
    cache.insert(keyNumber(1), tableOf(2.0f).data(), kShortTable);
    EXPECT_EQ(cache.getCount(), 1u);
    EXPECT_NE(cache.find(keyNumber(0)), nullptr);
    EXPECT_EQ(cache.find(keyNumber(1)), nullptr);
    cache.setDisabled(false);
    cache.insert(keyNumber(1), tableOf(2.0f).data(), kShortTable);
    EXPECT_NE(cache.find(keyNumber(1)), nullptr);
}

TEST(CManipulatorCache, LongerSourcesAreCutToTheTableLength)
{
    CManipulatorCache cache(kShortTable);
    std::vector<float> longer(kShortTable * 4, 7.0f);
    // The source holds 32 floats and the table 8, so only the first 8 may be copied.
    cache.insert(keyNumber(0), longer.data(), int(longer.size()));
    ASSERT_NE(cache.find(keyNumber(0)), nullptr);
    EXPECT_EQ(cache.find(keyNumber(0))[kShortTable - 1], 7.0f);
    // The next slot's table was not touched.
    cache.insert(keyNumber(1), tableOf(1.0f).data(), 1);
    // Just one float was copied into this table, so sample 1 still shows what was there before: 7
    // if the earlier 32-float source had spilled over.
    EXPECT_EQ(cache.find(keyNumber(1))[1], 0.0f);
}

TEST(CManipulatorCache, SpectrumSizedTablesFillTheReservedBlock)
{
    CManipulatorCache cache;
    std::vector<float> spectrum(CManipulatorCache::kTableLength);
    for (uint64_t i = 0; i < CManipulatorCache::kCapacity + 3; ++i) {
        // Marking both ends makes a table that is cut short or overlapped by its neighbour show up
        // in the last sample.
        spectrum.front() = spectrum.back() = float(i);
        cache.insert(keyNumber(i), spectrum.data(), int(spectrum.size()));
    }
    // The final three inserts run past the capacity, so this key lives in a refilled slot.
    const float* last = cache.find(keyNumber(CManipulatorCache::kCapacity + 2));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last[CManipulatorCache::kTableLength - 1], float(CManipulatorCache::kCapacity + 2));
}

TEST(CManipulatorCache, KeysSeparateEveryModeAndAmountPair)
{
    // As once quantised, formant +0.5 in "FORMANT FADE" and -0.5019 in "FORMANT CUT" shared a key.
    ManipulatorCacheKey fade;
    ManipulatorCacheKey cut;
    makeManipulatorKey(&fade, 0.0f, 0, 0.5f, 0, 1.0f, 0, 0.0f, 0, 9);
    makeManipulatorKey(&cut, 0.0f, 0, -0.5019f, 1, 1.0f, 0, 0.0f, 0, 9);
    // The formant field is 768 for the first key, (0.5 + 1) * 512, and 255 + 1025 = 1280 for the
    // second.
    EXPECT_NE(fade.words[0], cut.words[0]);

    struct Field {
        const char* name;
        int shift;
        int modes;
    };
    const Field fields[] = {{"xcite", 0, 2}, {"formant", 16, 4}};
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        std::vector<uint64_t> seen;
        for (int mode = 0; mode < f.modes; ++mode) {
            for (int step = -512; step <= 512; ++step) {
                // Dividing by 512 is exact in float, so each step is a distinct amount: 1025 per
                // mode.
                const float amount = step / 512.0f;
                ManipulatorCacheKey key;
                if (f.shift == 0)
                    makeManipulatorKey(&key, amount, mode, 0.0f, 0, 1.0f, 0, 0.0f, 0, 0);
                else
                    makeManipulatorKey(&key, 0.0f, 0, amount, mode, 1.0f, 0, 0.0f, 0, 0);
                seen.push_back((key.words[0] >> f.shift) & 0xFFFF);
            }
        }
        // Sorting puts equal values side by side, so adjacent_find reports any two mode and amount
        // pairs that share a field value.
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    }
}

TEST(CManipulatorCache, KeyLayoutPlacesEachFieldInItsBits)
{
    ManipulatorCacheKey key;
    makeManipulatorKey(&key, 0.5f, 1, -1.0f, 2, 0.5f, 1, 1.0f, 3, 0xABCDull);
    // Amounts from -1 to 1 map to 0..1024, so a mode step of 1025 keeps modes apart: 0.5 gives
    // 768, and mode 1 adds 1025.
    EXPECT_EQ(key.words[0] & 0xFFFF, 768u + 1025u);
    EXPECT_EQ((key.words[0] >> 16) & 0xFFFF, 0u + 2050u);
    // The cast drops the fraction: 1535.5 becomes 1535.
    EXPECT_EQ((key.words[0] >> 32) & 0xFFFF, uint64_t(511.5 + 1024));
    // 4023 + 24144 = 28167, which fits the top sixteen bits.
    EXPECT_EQ(key.words[0] >> 48, uint64_t(4023 + 3 * 8048));
    EXPECT_EQ(key.words[1], 0u);
    EXPECT_EQ(key.words[2], 0xABCDull);

    ManipulatorCacheKey full;
    makeManipulatorKeyFull(&full, 0.5f, 1, -1.0f, 2, 0.5f, 1, 1.0f, 3, 2, 0.25f, 0.5f, 1.0f, 0xABCDull);
    // The same leading arguments must give the same first word in both forms; the extra ones go
    // into word 1, which the short form leaves at zero.
    EXPECT_EQ(full.words[0], key.words[0]);
    EXPECT_EQ(full.words[1] & 0xFFFF, 256u + 2050u);
    EXPECT_EQ((full.words[1] >> 16) & 0xFFFF, 512u);
    EXPECT_EQ((full.words[1] >> 32) & 0xFFFF, 1024u);
    EXPECT_EQ(full.words[1] >> 48, 0u);
}

namespace {

// What a walk of the searched range from slot 0 finds first: the table find must hand out.
const float* firstInSearchedRange(const CManipulatorCache& cache, const ManipulatorCacheKey& key)
{
    // Without this return, count - 1 would wrap to the largest uint64_t.
    if (cache.getCount() == 0)
        return nullptr;
    // The last slot is included. A full cache with limit 2001 is walked through slot 2001, and one
    // with limit 2500 stops at 2499. A negative limit is raised to 0 before the cast, which would
    // otherwise make it huge.
    const uint64_t last =
        std::min<uint64_t>(cache.getCount() - 1, uint64_t(std::max(cache.getSearchLimit(), 0)));
    for (uint64_t i = 0; i <= last; ++i) {
        const ManipulatorCacheEntry& entry = cache.getEntry(i);
        if (entry.key[0] == key.words[0] && entry.key[1] == key.words[1] && entry.key[2] == key.words[2])
            return entry.table;
    }
    return nullptr;
}

}  // namespace

TEST(CManipulatorCache, FindsTheFirstEntryOfTheSearchedRangeThroughRefillsClearsAndRepeatedKeys)
{
    struct Case {
        const char* name;
        uint64_t distinctKeys;  // few: one key fills many slots
        int inserts;
        int clearEvery;  // 0: never
    };
    const Case cases[] = {
        {"repeated keys, three refill rounds", 40, 9000, 0},
        {"mostly new keys, past the capacity twice", 20000, 6000, 0},
        {"clears between fills", 300, 7000, 1700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CManipulatorCache cache(kShortTable);
        // A fixed seed makes each case repeat the same draws on every run.
        uint64_t state = 12345;
        auto draw = [&state](uint64_t range) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            // The low bits of such a generator repeat quickly, so the upper 31 are used.
            return (state >> 33) % range;
        };
        int mismatches = 0;
        for (int step = 0; step < c.inserts; ++step) {
            // Testing clearEvery first avoids a modulo by zero. With 1700 the first clear comes at
            // step 1699, on a partly filled cache, and the second at 3399, on a full one.
            if (c.clearEvery && step % c.clearEvery == c.clearEvery - 1) {
                // The walk below reads entries directly, so the clear must have been carried out
                // by then. The key searched for lies outside the drawn range and was never
                // inserted.
                cache.clear();
                (void)cache.find(keyNumber(c.distinctKeys + 1));  // takes the request
            }
            const ManipulatorCacheKey key = keyNumber(draw(c.distinctKeys));
            const float* expected = firstInSearchedRange(cache, key);
            // Comparing pointers rather than samples also proves that the lowest matching slot
            // wins when a key fills several.
            if (cache.find(key) != expected)
                ++mismatches;
            cache.insert(key, tableOf(float(step)).data(), kShortTable);
            const ManipulatorCacheKey probe = keyNumber(draw(c.distinctKeys));
            if (cache.find(probe) != firstInSearchedRange(cache, probe))
                ++mismatches;
        }
        EXPECT_EQ(mismatches, 0);
        // Repeated keys take slots of their own: 40 distinct keys over 9000 inserts still fill all
        // 2500.
        EXPECT_EQ(cache.getCount(), std::min<uint64_t>(uint64_t(c.inserts), CManipulatorCache::kCapacity));
    }
}
