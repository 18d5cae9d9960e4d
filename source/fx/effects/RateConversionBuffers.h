#pragma once

#include <cstdint>

#include "framework/CNChannelBuffer.h"
#include "libFX/CSampleRateConvert_32.h"

// Not real-time: sizes the converters around an engine that runs at its own rate, for host
// blocks of up to `frames` that take up to `internal` engine frames (two converters each way),
// and the two 2-channel work buffers of `internal` frames, then enables the converters. False
// when memory ran out: the converters stay disabled and the work buffers empty.
bool sizeRateConversion(libFX::CSampleRateConvert_32 (&toEngine)[2], libFX::CSampleRateConvert_32 (&fromEngine)[2],
                        Ostra::CNChannelBuffer& input, Ostra::CNChannelBuffer& output, int32_t frames,
                        int32_t internal);
