#include "source/engine/wavetable/SharedSpectra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kStoredFloats = 2050;

std::vector<float> storedSpectrum(float value)
{
    std::vector<float> spectrum(kStoredFloats);
    for (int32_t i = 0; i < kStoredFloats; ++i)
        spectrum[size_t(i)] = value + 0.001f * float(i % 97);
    return spectrum;
}

bool holdsSpectrum(const float* stored, const std::vector<float>& spectrum)
{
    return std::memcmp(stored, spectrum.data(), spectrum.size() * sizeof(float)) == 0 &&
           std::all_of(stored + spectrum.size(), stored + SharedSpectra::kFloats, [](float x) { return x == 0.0f; });
}

}  // namespace

// Equal spectra share one stored copy, other ones take free places; with every place held there
// is none, and a place is rewritten only once its holders let go.
TEST(SharedSpectra, EqualSpectraShareOnePlaceAndAHeldPlaceIsNeverRewritten)
{
    SharedSpectra store;
    const std::vector<float> first = storedSpectrum(1.0f);
    float* a = store.hold(first.data(), kStoredFloats);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(store.stores(a));
    EXPECT_EQ(store.hold(first.data(), kStoredFloats), a);
    EXPECT_TRUE(holdsSpectrum(a, first));

    std::vector<float*> others;
    for (int32_t i = 1; i < SharedSpectra::kSpectra; ++i) {
        const std::vector<float> other = storedSpectrum(2.0f + float(i));
        others.push_back(store.hold(other.data(), kStoredFloats));
        ASSERT_NE(others.back(), nullptr);
        EXPECT_NE(others.back(), a);
        EXPECT_TRUE(holdsSpectrum(others.back(), other));
    }
    const std::vector<float> more = storedSpectrum(9.0f);
    EXPECT_EQ(store.hold(more.data(), kStoredFloats), nullptr) << "every place is held";

    store.letGo(a);
    EXPECT_EQ(store.hold(more.data(), kStoredFloats), nullptr) << "one holder is left";
    EXPECT_TRUE(holdsSpectrum(a, first));
    store.letGo(a);
    EXPECT_EQ(store.hold(first.data(), kStoredFloats), a) << "an unheld place keeps its spectrum for the next hold";
    store.letGo(a);
    EXPECT_EQ(store.hold(more.data(), kStoredFloats), a);
    EXPECT_TRUE(holdsSpectrum(a, more));

    // A pointer of its own is left alone.
    std::vector<float> own = first;
    store.letGo(own.data());
    EXPECT_FALSE(store.stores(own.data()));
    EXPECT_EQ(store.hold(more.data(), kStoredFloats), a);
}

// A stored spectrum's identity names its values: it stands while the place is held or merely
// kept, and a place written again takes a new one; a pointer of another owner has none.
TEST(SharedSpectra, AnIdentityStandsUntilItsPlaceIsWrittenAgain)
{
    SharedSpectra store;
    const std::vector<float> first = storedSpectrum(1.0f);
    const std::vector<float> second = storedSpectrum(2.0f);
    float* a = store.hold(first.data(), kStoredFloats);
    const uint64_t identity = store.identityOf(a);
    EXPECT_NE(identity, 0u);
    EXPECT_EQ(store.identityOf(store.hold(first.data(), kStoredFloats)), identity) << "shared again";
    float* b = store.hold(second.data(), kStoredFloats);
    EXPECT_NE(store.identityOf(b), identity);
    store.letGo(a);
    store.letGo(a);
    EXPECT_EQ(store.identityOf(a), identity) << "let go but not written";
    EXPECT_EQ(store.hold(first.data(), kStoredFloats), a);
    EXPECT_EQ(store.identityOf(a), identity);
    store.letGo(a);
    store.letGo(b);
    // Both places free: the first one found is written with a third spectrum.
    const std::vector<float> third = storedSpectrum(3.0f);
    float* c = store.hold(third.data(), kStoredFloats);
    ASSERT_TRUE(c == a || c == b);
    EXPECT_NE(store.identityOf(c), identity);
    EXPECT_NE(store.identityOf(c), store.identityOf(c == a ? b : a));
    EXPECT_EQ(store.identityOf(first.data()), 0u);
}
