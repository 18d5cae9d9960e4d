#pragma once

// The inputs a bitmap decodes PNG data from: a file, a module resource, an entry of the
// built-in resource archive, a memory block. Each is made on the stack for one load.

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace Merra {

// A source of PNG bytes.
class IMerraPNGStream {
public:
    // Fills the buffer with the next count bytes; the bytes delivered, fewer at the end.
    virtual size_t read(uint8_t* buffer, size_t count) = 0;
    virtual bool isOpen() const = 0;

protected:
    ~IMerraPNGStream() = default;
};

// A file on disk.
class PNGFileStream : public IMerraPNGStream {
public:
    explicit PNGFileStream(const char* path);
    ~PNGFileStream();
    PNGFileStream(const PNGFileStream&) = delete;
    PNGFileStream& operator=(const PNGFileStream&) = delete;

    size_t read(uint8_t* buffer, size_t count) override;
    bool isOpen() const override { return file_ != nullptr; }

private:
    FILE* file_ = nullptr;
};

// Bytes in memory that the stream does not own. A read past the end delivers nothing and
// leaves the position.
class PNGMemoryStream : public IMerraPNGStream {
public:
    PNGMemoryStream(const void* data, size_t size);

    size_t read(uint8_t* buffer, size_t count) override;
    bool isOpen() const override { return data_ != nullptr; }

protected:
    PNGMemoryStream() = default;
    void setData(const void* data, size_t size);

private:
    const uint8_t* data_ = nullptr;
    uint32_t position_ = 0;
    uint32_t size_ = 0;
};

// Where a module resource is found: by name, or by a 16-bit id.
struct CResourceDescription {
    int32_t byName = 0;
    union {
        uint16_t id;
        const char16_t* name;
    };
    explicit CResourceDescription(uint16_t resourceId) : byName(0), id(resourceId) {}
    explicit CResourceDescription(const char16_t* resourceName) : byName(1), name(resourceName) {}
};

// A resource of type "PNG" in the module.
class PNGResourceStream : public PNGMemoryStream {
public:
    explicit PNGResourceStream(const CResourceDescription& resource);
};

// An entry of the calling thread's built-in resource archive, given back when the stream goes.
class PNGNewResourceStream : public PNGMemoryStream {
public:
    explicit PNGNewResourceStream(const char* name);
    ~PNGNewResourceStream();
    PNGNewResourceStream(const PNGNewResourceStream&) = delete;
    PNGNewResourceStream& operator=(const PNGNewResourceStream&) = delete;

private:
    void* resource_ = nullptr;
};

}  // namespace Merra
