#pragma once

#include <cstdint>

#include "CORE/CFastFile.h"
#include "CORE/IStreamInterface.h"

namespace Core {

// A read-only stream over a file, through the file object (never scrambled).
class CFileDataStream : public IStreamInterface {
public:
    CFileDataStream() = default;
    ~CFileDataStream() override = default;

    // Opens the file for reading (others may read too); the path is literal text. A second open
    // closes the first file.
    bool open(const char* path);

    bool supports_write() const override { return false; }
    int32_t read(void* buffer, int32_t count) override;
    int32_t write(const void*, int32_t) override { return 0; }
    // Origin 1 from the current position, 2 from the end, anything else from the start. The new
    // position, or -1 when not open or when the position lies beyond 32 bits.
    int32_t seek(int32_t offset, int32_t origin) override;
    // Also true when not open.
    bool at_end() const override;
    // -1 when not open or when the file is larger than 32 bits can count.
    int32_t size() const override;

private:
    CFastFile file;
};

}  // namespace Core
