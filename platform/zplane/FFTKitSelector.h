#pragma once

// The FFT kit's processor-dependent implementation selector. Our kit's routines are the plain
// ones of platform/ipp, so the selector has nothing to choose: it keeps the choice it was given,
// which is all the system relies on (one call before the first instance processes audio).

#include <cstdint>

namespace zplane {

// The choice before the selector was ever called.
inline constexpr int32_t kNoImplementationSelected = -2;

// Chooses the kit's routines for this processor; -1 is the automatic choice.
void selectImplementation(int32_t choice);

// The latest choice, or kNoImplementationSelected.
int32_t selectedImplementation();

}  // namespace zplane
