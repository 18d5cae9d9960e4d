#pragma once

// Helpers of the envelope, amplifier and pitch tests: a stand-alone block counter, per-sample
// levels of an envelope voice, and normalised values of a descriptor table.

#include <cstdint>
#include <vector>

#include "source/engine/envelopes/CAnalogEnvelope.h"
#include "source/engine/parameters/param_descriptor_t.h"

namespace enginetest {

// The level of each sample, rendered one sample per block.
inline std::vector<float> envelopeLevels(CAnalogEnvelopeBase& envelope, uint64_t& counter, int32_t voice,
                                         int32_t samples)
{
    std::vector<float> levels;
    levels.reserve(static_cast<size_t>(samples));
    for (int32_t i = 0; i < samples; ++i) {
        ++counter;
        levels.push_back(envelope.tickVoice(voice, 1, true));
    }
    return levels;
}

// Samples until the voice's stage becomes `stage`, at most `limit`; -1 when it never does.
inline int32_t samplesUntilStage(CAnalogEnvelopeBase& envelope, uint64_t& counter, int32_t voice, int32_t stage,
                                 int32_t limit)
{
    for (int32_t i = 1; i <= limit; ++i) {
        ++counter;
        envelope.tickVoice(voice, 1, true);
        if (envelope.getVoice(voice).stage == stage)
            return i;
    }
    return -1;
}

inline float normalizedOf(const param_descriptor_t& d, float plain) { return d.toNormalized(plain); }

}  // namespace enginetest
