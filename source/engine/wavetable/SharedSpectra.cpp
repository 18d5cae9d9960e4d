/*
 * A fixed pool of reference-counted spectra, shared by content. hold() looks for an equal stored
 * spectrum and otherwise copies into an unheld place; letGo() drops the count by pointer. Places
 * keep their contents at count 0, so a later hold can find them again without copying.
 */
#include "source/engine/wavetable/SharedSpectra.h"

#include <cstring>

namespace {

// The cast lets const methods read the count atomically.
std::atomic_ref<int32_t> countOf(const int32_t& holders) { return std::atomic_ref<int32_t>(const_cast<int32_t&>(holders)); }

}  // namespace

int32_t SharedSpectra::indexOf(const float* spectrum) const
{
    for (int32_t i = 0; i < kSpectra; ++i)
        if (spectrum == spectra_[size_t(i)].values)
            return i;
    return -1;
}

bool SharedSpectra::stores(const float* spectrum) const { return indexOf(spectrum) >= 0; }

uint64_t SharedSpectra::identityOf(const float* spectrum) const
{
    const int32_t index = indexOf(spectrum);
    if (index < 0)
        return 0;
    return std::atomic_ref<uint64_t>(const_cast<uint64_t&>(identities_[index])).load(std::memory_order_relaxed);
}

// Acquire pairs with the release in letGo(), so a former holder's reads are finished before the
// place is rewritten.
bool SharedSpectra::held(int32_t index) const { return countOf(holders_[index]).load(std::memory_order_acquire) > 0; }

float* SharedSpectra::holdAt(int32_t index)
{
    countOf(holders_[index]).fetch_add(1, std::memory_order_relaxed);
    return spectra_[size_t(index)].values;
}

float* SharedSpectra::hold(const float* spectrum, int32_t floats)
{
    // Never waits: a hold already running elsewhere gives nullptr, as does an oversized spectrum,
    // which is refused before the claim is taken. A full pool without a match gives nullptr too.
    if (floats > kFloats || claimed_.exchange(true, std::memory_order_acquire))
        return nullptr;
    const size_t bytes = size_t(floats) * sizeof(float);
    float* found = nullptr;
    int32_t unheld = -1;
    for (int32_t i = 0; i < kSpectra && !found; ++i) {
        // Compares bytes, so 0.0 and -0.0 count as different.
        if (filled_[i] && std::memcmp(spectra_[size_t(i)].values, spectrum, bytes) == 0)
            found = holdAt(i);
        else if (unheld < 0 && !held(i))
            unheld = i;
    }
    if (!found && unheld >= 0) {
        std::memcpy(spectra_[size_t(unheld)].values, spectrum, bytes);
        filled_[unheld] = true;
        // A new number per fill tells apart successive contents at the same address.
        std::atomic_ref<uint64_t>(identities_[unheld]).store(++fills_, std::memory_order_relaxed);
        found = holdAt(unheld);
    }
    claimed_.store(false, std::memory_order_release);
    return found;
}

// Release order: a later hold may rewrite the spectrum once its count reaches 0.
void SharedSpectra::letGo(const float* spectrum)
{
    // Pointers from outside the pool, null included, are ignored.
    const int32_t index = indexOf(spectrum);
    if (index >= 0)
        countOf(holders_[index]).fetch_sub(1, std::memory_order_release);
}
