#pragma once

#include <cstdint>

namespace libFX {

// Read-only byte stream of the DSP library, reference counted like its other shared objects.
class IDataStream {
public:
    enum Origin : int32_t { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };

    virtual ~IDataStream() = default;

    virtual void addRef() = 0;
    // 1 when this release deleted the stream, else 0.
    virtual int32_t release() = 0;
    // Copies min(n, bytes left) bytes and returns that count (0 for n <= 0).
    virtual int32_t read(void* buffer, int32_t n) = 0;
    // kFromEnd counts backwards from the end. The position stays within 0..size; the new position
    // is returned, or -1 for an unknown origin (the position then stays).
    virtual int32_t seek(int32_t offset, int32_t origin) = 0;
    // True when the position equals the size.
    virtual bool atEnd() = 0;
};

}  // namespace libFX
