#pragma once

#include <cstdint>

#include "CORE/IStreamInterface.h"

namespace Core {

// A readable and writable stream over a fixed block of memory, which it may own.
class CMemoryDataStream : public IStreamInterface {
public:
    enum Ownership : int32_t {
        kBorrowed = 0,     // the block stays the caller's
        kOwnedMalloc = 1,  // released with free
        kOwnedVector = 2,  // released with Core::vec_free
    };

    CMemoryDataStream(void* buffer, int32_t size, int32_t ownership);
    ~CMemoryDataStream() override;
    CMemoryDataStream(const CMemoryDataStream&) = delete;
    CMemoryDataStream& operator=(const CMemoryDataStream&) = delete;

    // Points the stream at another block from its start. The earlier block is not released (the
    // caller answers for it); the new one is released by the same ownership kind.
    void reset(void* buffer, int32_t size);

    bool supports_write() const override { return true; }
    int32_t read(void* buffer, int32_t count) override;
    // Never grows the block: stores what fits.
    int32_t write(const void* buffer, int32_t count) override;
    // 0 on success; -1 for a target outside the block (the position then stays).
    int32_t seek(int32_t offset, int32_t origin) override;
    bool at_end() const override { return remaining <= 0; }
    int32_t size() const override { return block_size; }

private:
    // Copies what fits of count bytes and advances past them.
    int32_t transfer(void* to, const void* from, int32_t count);

    uint8_t* base;
    uint8_t* current;
    int32_t block_size;
    int32_t remaining;
    int32_t ownership;
};

}  // namespace Core
