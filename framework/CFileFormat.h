#pragma once

#include <cstdint>

namespace Ostra {

// Base of the framework's whole-file readers and writers.
class CFileFormat {
public:
    virtual ~CFileFormat() = default;

    // Reads the whole file into a new array for the caller (free it with freeBuffer). When the
    // file cannot be opened, or is too large for a 32-bit size, both outputs stay untouched.
    virtual void readFile(const char* path, uint8_t** data, int32_t* size);
    // True when the file was created and every byte written.
    virtual bool writeFile(const char* path, const void* data, int32_t size);
    virtual const char* getExtension() { return ".none"; }
    // Frees an array from readFile; null is allowed.
    virtual void freeBuffer(void* data);
};

// The C-header form of a resource archive: written by the archive itself, never read back.
class CFileFormatCppHeader : public CFileFormat {
public:
    void readFile(const char*, uint8_t**, int32_t*) override {}
    bool writeFile(const char*, const void*, int32_t) override { return false; }
    const char* getExtension() override { return ".h"; }
};

}  // namespace Ostra
