#pragma once

#include <cstdint>

namespace Core {

// A byte stream that readers use alike over files and memory. Counts, offsets and sizes are
// 32-bit; -1 always means failure.
class IStreamInterface {
public:
    virtual ~IStreamInterface() = default;
    // True when write stores bytes.
    virtual bool supports_write() const = 0;
    // Bytes moved: what fits, 0 at the end.
    virtual int32_t read(void* buffer, int32_t count) = 0;
    virtual int32_t write(const void* buffer, int32_t count) = 0;
    // Origin 0 start, 1 current position, 2 end; the result's meaning depends on the stream.
    virtual int32_t seek(int32_t offset, int32_t origin) = 0;
    virtual bool at_end() const = 0;
    virtual int32_t size() const = 0;
};

}  // namespace Core
