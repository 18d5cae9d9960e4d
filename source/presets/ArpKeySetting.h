#pragma once

#include <cstdint>

// The key range an arpeggiator plays and its trigger settings.
struct ArpKeySetting {
    int32_t lowestKey = 0;
    int32_t highestKey = 128;
    int32_t playMode = 0;
    int32_t syncTrigger = 0x67626C;  // FirstNote
};
