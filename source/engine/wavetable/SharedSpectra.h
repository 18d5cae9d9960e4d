#pragma once

#include <atomic>
#include <cstdint>

#include "platform/os/OsVirtualMemory.h"

// Spectra that the table manipulator's rows share when their renders come out the same (the
// rows of voices playing one table without spectral variation), instead of each row writing its
// own buffer: each stored one is counted by its holders and never rewritten while held.
//
// One thread at a time holds a spectrum: a caller that finds the store in use by another thread,
// or no stored spectrum equal and none free, gets none and keeps its own, so nobody waits. Held
// ones are let go from any thread. Storage is reserved at construction (zero pages).
class SharedSpectra {
public:
    static constexpr int32_t kSpectra = 4;
    // A row's spectrum buffer: floats past those stored stay 0.
    static constexpr int32_t kFloats = 4160;

    SharedSpectra() = default;
    SharedSpectra(const SharedSpectra&) = delete;
    SharedSpectra& operator=(const SharedSpectra&) = delete;

    // A stored spectrum whose first floats equal these (at most kFloats, the same count on every
    // call), held for the caller, or none.
    float* hold(const float* spectrum, int32_t floats);
    // Lets go of a spectrum hold gave; any other pointer is left alone.
    void letGo(const float* spectrum);
    bool stores(const float* spectrum) const;
    // A number that names a stored spectrum's values as they are (each fill takes a new one),
    // 0 for a pointer the store did not give; asked by a holder, whose spectrum stays as it is.
    uint64_t identityOf(const float* spectrum) const;

private:
    struct Stored {
        float values[kFloats];
    };
    int32_t indexOf(const float* spectrum) const;
    bool held(int32_t index) const;
    float* holdAt(int32_t index);

    os::ZeroPageArray<Stored> spectra_{kSpectra};
    // Raised only while the store is claimed, lowered by holders on any thread.
    int32_t holders_[kSpectra] = {};
    bool filled_[kSpectra] = {};
    // Written only while the store is claimed, read by holders on any thread.
    uint64_t identities_[kSpectra] = {};
    uint64_t fills_ = 0;
    std::atomic<bool> claimed_{false};
};
