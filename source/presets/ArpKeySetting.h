#pragma once

#include <cstdint>

#include "CORE/RelaxedAtomic.h"

// The key range an arpeggiator plays and its trigger settings: the editor writes them while the
// render reads them.
struct ArpKeySetting {
    Core::RelaxedAtomic<int32_t> lowestKey = 0;
    Core::RelaxedAtomic<int32_t> highestKey = 128;
    Core::RelaxedAtomic<int32_t> playMode = 0;
    Core::RelaxedAtomic<int32_t> syncTrigger = 0x67626C;  // FirstNote
};
