#pragma once

// The FFT kit's processor-dependent implementation selector. Our kit's routines are the plain
// ones of platform/ipp, so the selector has nothing to choose: it records its calls, which is
// all the system relies on (one call before the first instance processes audio).

#include <cstdint>
#include <vector>

namespace zplane {

// Chooses the kit's routines for this processor; -1 is the automatic choice.
void selectImplementation(int32_t choice);

// Every argument the selector was called with, oldest first.
std::vector<int32_t> recordedSelections();

}  // namespace zplane
