#include "source/fx/FXDelayLine.h"

#include <algorithm>
#include <cstring>

void FXDelayLine::setDelay(int32_t samples)
{
    wrapLimit = std::clamp(samples, 0, kMaxDelay);
    readIndex = 0;
    writeIndex = wrapLimit;
    clear();
}

void FXDelayLine::clear()
{
    // A line without delay never reads its ring: its first sample would cost a page of each
    // channel (most of the 36 lines never delay).
    if (wrapLimit == 0)
        return;
    const size_t used = sizeof(float) * size_t(wrapLimit + 1);
    std::memset(left, 0, used);
    std::memset(right, 0, used);
}

void FXDelayLine::process(float* leftChannel, float* rightChannel, int32_t frames)
{
    if (wrapLimit == 0)
        return;
    for (int32_t i = 0; i < frames; ++i) {
        const float outLeft = left[readIndex];
        const float outRight = right[readIndex];
        left[writeIndex] = leftChannel[i];
        right[writeIndex] = rightChannel[i];
        leftChannel[i] = outLeft;
        rightChannel[i] = outRight;
        readIndex = readIndex >= wrapLimit ? 0 : readIndex + 1;
        writeIndex = writeIndex >= wrapLimit ? 0 : writeIndex + 1;
    }
}
