#pragma once

#include <cstdint>
#include <vector>

#include "source/engine/arpeggiator/ArpPatternEvent.h"

// What the editor's arp preset list shows of one arpeggiator preset: which banks are enabled,
// the mode, and the events of each bank.
struct ArpPresetSummary {
    int32_t enabledCount = 0;
    bool enabled[4] = {};
    int32_t mode = 0;
    std::vector<ArpPatternEvent> banks[4];
};
