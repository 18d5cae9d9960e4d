#include "source/fx/effects/RateConversionBuffers.h"

#include <new>

bool sizeRateConversion(libFX::CSampleRateConvert_32 (&toEngine)[2], libFX::CSampleRateConvert_32 (&fromEngine)[2],
                        Ostra::CNChannelBuffer& input, Ostra::CNChannelBuffer& output, int32_t frames,
                        int32_t internal)
{
    bool sized = true;
    for (libFX::CSampleRateConvert_32& c : toEngine)
        sized = c.allocate(frames, internal) && sized;
    for (libFX::CSampleRateConvert_32& c : fromEngine)
        sized = c.allocate(internal, frames) && sized;
    try {
        input.allocate(size_t(internal), 2);
        output.allocate(size_t(internal), 2);
    } catch (const std::bad_alloc&) {
        input.release();
        output.release();
        sized = false;
    }
    if (!sized)
        return false;
    for (libFX::CSampleRateConvert_32& c : toEngine)
        c.enable();
    for (libFX::CSampleRateConvert_32& c : fromEngine)
        c.enable();
    return true;
}
