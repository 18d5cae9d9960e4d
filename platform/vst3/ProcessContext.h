#pragma once

#include <cstdint>

namespace vst3 {

// The host's transport for one block. Fields without their valid bit set are not to be read.
struct ProcessContext {
    enum StatesAndFlags : uint32_t {
        kPlaying = 1u << 0,
        kTempoValid = 1u << 1,
    };

    uint32_t state = 0;
    double sampleRate = 0.0;
    int64_t projectTimeSamples = 0;
    double projectTimeMusic = 0.0;  // quarter notes
    double tempo = 0.0;             // beats per minute
};

}  // namespace vst3
