/*
 * Adapts the 64-bit sizes and positions of the file object to the 32-bit stream interface. Both go
 * through to_stream_value, which turns whatever does not fit into -1.
 */
#include "CORE/CFileDataStream.h"

#include <limits>

namespace Core {

namespace {

int32_t to_stream_value(int64_t value)
{
    // A length of 3000000000 exceeds 2147483647 and so gives -1 instead of wrapping.
    return (value < 0 || value > std::numeric_limits<int32_t>::max()) ? -1 : static_cast<int32_t>(value);
}

}  // namespace

bool CFileDataStream::open(const char* path) { return file.open_path(path, CFastFile::kShareRead); }

int32_t CFileDataStream::read(void* buffer, int32_t count)
{
    // Must precede the cast below, where a negative count would become a huge unsigned length.
    if (count <= 0)
        return 0;
    return static_cast<int32_t>(file.read(buffer, static_cast<uint64_t>(count)));
}

int32_t CFileDataStream::seek(int32_t offset, int32_t origin)
{
    if (!file.is_open())
        return -1;
    const int fileOrigin = (origin == 1 || origin == 2) ? origin : 0;
    return to_stream_value(file.seek(offset, fileOrigin));
}

bool CFileDataStream::at_end() const { return file.size() - static_cast<int64_t>(file.get_position()) <= 0; }

int32_t CFileDataStream::size() const
{
    const int64_t length = file.size();
    return length < 0 ? -1 : to_stream_value(length);
}

}  // namespace Core
