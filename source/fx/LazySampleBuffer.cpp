/*
 * Reserves and releases a buffer's zeroed pages, and clears just the part below the written mark.
 */
#include "source/fx/LazySampleBuffer.h"

#include "platform/os/OsVirtualMemory.h"

LazySampleBuffer::LazySampleBuffer(int32_t capacity)
{
    if (capacity <= 0)
        return;
    samples_ = static_cast<float*>(os::reserveZeroPages(size_t(capacity) * sizeof(float)));
    if (samples_)
        capacity_ = capacity;
}

LazySampleBuffer::~LazySampleBuffer()
{
    os::releaseZeroPages(samples_, size_t(capacity_) * sizeof(float));
}

void LazySampleBuffer::clearFrom(int32_t start)
{
    start = std::max(0, start);
    if (written_ <= start)
        return;
    // With written_ at 500 and start at 200, samples 200..499 are zeroed and the mark drops to
    // 200.
    std::fill(samples_ + start, samples_ + written_, 0.0f);
    written_ = start;
}
