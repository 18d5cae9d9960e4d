#pragma once

#include <cstdint>

namespace Ostra {

// Base of the small file readers and writers: whole files in, whole files out.
class CFileFormat {
public:
    virtual ~CFileFormat() = default;

    // Reads the whole file into a new array (release it with freeBuffer). When the file cannot
    // be opened both outputs stay untouched. True when the file was read whole.
    virtual bool readFile(const char* path, uint8_t** data, int64_t* size);
    // Creates or replaces the file with the bytes; true when all of them were written.
    virtual bool writeFile(const char* path, const uint8_t* data, int64_t size);
    virtual const char* getExtension() const { return ".none"; }
    virtual void freeBuffer(uint8_t* data) { delete[] data; }
};

// The C-header form of a resource archive: written by the archive itself, never read back.
class CFileFormatCppHeader : public CFileFormat {
public:
    bool readFile(const char*, uint8_t**, int64_t*) override { return false; }
    bool writeFile(const char*, const uint8_t*, int64_t) override { return false; }
    const char* getExtension() const override { return ".h"; }
};

}  // namespace Ostra
