#pragma once

#include <cstdint>
#include <string>

// A file that a path or content reference stands for, as the file readers see it: an entry of
// an expansion's container or a file on disk.
class IContentFile {
public:
    virtual ~IContentFile() = default;

    // All of the file's bytes in a new buffer (a 0 byte follows them), or null with size 0.
    virtual void* readData(uint64_t* size) = 0;
    // The same for callers that count in 32 bits: a larger file is refused rather than cut.
    void* readData(uint32_t* size);
    static void freeData(void* data);

    // A container's file: its path relative to the container.
    virtual const std::string& getAbsolutePath() const = 0;
    virtual const std::string& getContentReference() const = 0;
};
