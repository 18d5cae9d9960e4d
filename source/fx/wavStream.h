#pragma once

#include <cstdint>
#include <memory>

#include "libFX/CReference.h"
#include "libFX/IDataStream.h"

// A read-only stream over a copy of some bytes that it owns, reference counted like the
// library's other shareable objects.
class wavStream : public libFX::IDataStream, public libFX::CReference {
public:
    // A copy of size bytes (none for a null pointer or a size <= 0).
    wavStream(const void* bytes, int32_t size);

    void addRef() override { CReference::addRef(); }
    int32_t release() override { return CReference::release(); }
    int32_t read(void* buffer, int32_t length) override;
    int32_t seek(int32_t offset, int32_t origin) override;
    bool atEnd() override { return position_ == size_; }

    int32_t getSize() const { return size_; }

private:
    std::unique_ptr<uint8_t[]> data_;
    int32_t size_ = 0;
    int32_t position_ = 0;
};
