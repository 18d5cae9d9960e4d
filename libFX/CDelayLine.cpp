#include "libFX/CDelayLine.h"

#include "CORE/VectorOps.h"

namespace DSP::DELAY {

void CDelayLine::init(int32_t newLength)
{
    release();
    currentDelay = 0.0f;
    writePos = 0;
    length = newLength > 0 ? newLength : 1;  // a ring needs one element to read and write
    buffer = Core::vec_alloc_zeroed(length + 2);
}

void CDelayLine::release()
{
    Core::vec_free(buffer);
    buffer = nullptr;
}

void CDelayLine::clear()
{
    if (buffer)
        Core::vec_zero(buffer, length + 2);
    writePos = 0;
}

void CDelayLine::processBlock(const float* in, float* out, float distance, uint32_t count)
{
    if (!buffer)
        return;
    if (distance > float(length))
        distance = float(length - 1);
    if (!(distance >= 0.0f))
        distance = 0.0f;  // also NaN: a negative distance would read past the write position
    for (uint32_t n = 0; n < count; ++n)
        out[n] = step(in[n], distance);
}

}  // namespace DSP::DELAY
