#pragma once

#include <cstdint>

// Memory a voice start is expected to reach, to be made present beforehand by a thread that is
// not the audio thread: written (the pages get memory of their own) or only read (they map the
// shared zero page).
struct VoicePageRange {
    const void* start = nullptr;
    uint32_t bytes = 0;
    bool forWriting = false;
};
