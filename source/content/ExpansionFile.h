#pragma once

#include <cstdint>
#include <string>

class CExpansion;

// A file that a path or content reference stands for, inside an expansion or on disk.
class ExpansionFile {
public:
    // Null expansion: a plain file at the absolute path.
    ExpansionFile(CExpansion* expansion, std::string absolutePath, std::string contentReference);

    CExpansion* getExpansion() const { return expansion; }
    const std::string& getAbsolutePath() const { return absolutePath; }
    const std::string& getContentReference() const { return contentReference; }

    // All of the file's bytes in a new buffer (a 0 byte follows them), or null with size 0.
    void* readData(uint32_t* size);
    static void freeData(void* data);

private:
    CExpansion* expansion;
    std::string absolutePath;
    std::string contentReference;
};
