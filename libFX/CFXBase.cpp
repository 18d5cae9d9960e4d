/*
 * Supplies the default behaviour of an effect block: empty processing hooks, a count of silent
 * output frames that isTailRunning compares with the tail length, and the copy used in bypass.
 */
#include "libFX/CFXBase.h"

#include <cstdint>
#include <cstring>

namespace libFX {

namespace {

constexpr float kSilenceThreshold = 1e-10f;

inline bool isSound(float sample)
{
    return sample > kSilenceThreshold || sample < -kSilenceThreshold;
}

}  // namespace

void CFXBase::process(float** /*input*/, float** /*output*/, int32_t /*frames*/, double /*value*/) {}

void CFXBase::setParameter(int32_t /*id*/, float /*value*/) {}

int32_t CFXBase::reset()
{
    m_SilenceCounter = 0;
    return 0;
}

void CFXBase::trackSilence(float** output, int32_t frames)
{
    if (frames <= 0)
        return;
    const float* left = output[0];
    const float* right = output[1];
    for (int32_t i = 0; i < frames; ++i) {
        // One sounding frame in either channel ends the scan, so silent frames after it in the
        // same block are not counted. The tail can be judged too long by part of a block, but not
        // too short.
        if (isSound(left[i]) || isSound(right[i])) {
            m_SilenceCounter = 0;
            return;
        }
        // Saturates: a block left silent for hours must not wrap round to "tail running".
        if (m_SilenceCounter < INT32_MAX)
            ++m_SilenceCounter;
    }
}

int32_t CFXBase::resetTail()
{
    m_SilenceCounter = 0;
    return 0;
}

bool CFXBase::passThroughWhenBypassed(float** input, float** output, int32_t frames) const
{
    if (m_Mode == 0)
        return false;
    if (frames > 0) {
        for (int32_t channel = 0; channel < 2; ++channel) {
            // In-place channels need no copy; memmove also copes with buffers that partly overlap.
            if (output[channel] != input[channel])
                std::memmove(output[channel], input[channel], size_t(frames) * sizeof(float));
        }
    }
    return true;
}

}  // namespace libFX
