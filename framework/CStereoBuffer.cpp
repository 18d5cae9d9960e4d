#include "framework/CStereoBuffer.h"

#include <algorithm>
#include <climits>

#include "CORE/VectorOps.h"

namespace Ostra {

namespace {

constexpr float kSilenceEnergy = 1e-11f;

bool samplesSilent(const float* samples, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        if (samples[i] * samples[i] > kSilenceEnergy)
            return false;
    return true;
}

// frames x 4, held at the largest 32-bit size for lengths no channel could have.
int32_t byteSize(int32_t frames)
{
    return static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(frames) * 4, INT32_MAX));
}

}  // namespace

void CStereoBuffer::copyConstruct(const CStereoBuffer& other, int32_t viewFrames)
{
    if (&other == this)
        return;
    release();
    left = other.left;
    right = other.right;
    // Past the other buffer's end there is nothing to view.
    frames = std::clamp(viewFrames, 0, std::max(other.frames, 0));
    bytes = byteSize(frames);
    ownership = kBorrowed;
}

void CStereoBuffer::release()
{
    if (ownership == kOwned) {
        Core::vec_free(left);
        Core::vec_free(right);
    }
    left = nullptr;
    right = nullptr;
    frames = 0;
    bytes = 0;
    ownership = kEmpty;
}

void CStereoBuffer::clear(int32_t n)
{
    const int32_t count = n == 0 ? frames : std::min(n, frames);
    if (count <= 0)
        return;
    if (left)
        Core::vec_zero(left, count);
    if (right)
        Core::vec_zero(right, count);
}

void CStereoBuffer::resize(int32_t n)
{
    release();
    left = Core::vec_alloc_zeroed(n);
    right = Core::vec_alloc_zeroed(n);
    frames = n;
    bytes = byteSize(n);
    ownership = kOwned;
}

bool CStereoBuffer::isChannelSilent(int32_t channel, int32_t n) const
{
    if ((channel != 0 && channel != 1) || n > frames)
        return false;
    const float* samples = channel == 0 ? left : right;
    if (!samples)
        return false;
    return samplesSilent(samples, n);
}

bool CStereoBuffer::isSilent(int32_t n) const
{
    if (n > frames || !left || !right)
        return false;
    return samplesSilent(left, n) && samplesSilent(right, n);
}

}  // namespace Ostra
