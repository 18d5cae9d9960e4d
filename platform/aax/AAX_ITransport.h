#pragma once

#include <cstdint>

#include "platform/aax/AAX_Types.h"

// The host's transport: each query answers kAAX_Success when it gives a value.
class AAX_ITransport {
public:
    virtual ~AAX_ITransport() = default;
    virtual AAX_Result GetCurrentTempo(double* beatsPerMinute) const = 0;
    virtual AAX_Result IsTransportPlaying(bool* playing) const = 0;
    // Position of the block's first frame, in samples at the host's native rate.
    virtual AAX_Result GetCurrentNativeSampleLocation(int64_t* location) const = 0;
};
