#include "source/fx/wavStream.h"

#include <algorithm>
#include <cstring>

wavStream::wavStream(const void* bytes, int32_t size)
{
    if (!bytes || size <= 0)
        return;
    data_ = std::make_unique<uint8_t[]>(size_t(size));
    std::memcpy(data_.get(), bytes, size_t(size));
    size_ = size;
}

int32_t wavStream::read(void* buffer, int32_t length)
{
    const int32_t count = std::max(0, std::min(length, size_ - position_));
    if (count > 0)
        std::memcpy(buffer, data_.get() + position_, size_t(count));
    position_ += count;
    return count;
}

int32_t wavStream::seek(int32_t offset, int32_t origin)
{
    int64_t target = 0;
    switch (origin) {
    case kFromStart:
        target = offset;
        break;
    case kFromCurrent:
        target = int64_t(position_) + offset;
        break;
    case kFromEnd:
        target = int64_t(size_) - offset;
        break;
    default:
        return -1;
    }
    position_ = int32_t(std::clamp<int64_t>(target, 0, size_));
    return position_;
}
