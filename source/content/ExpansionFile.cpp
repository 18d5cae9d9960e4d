#include "source/content/ExpansionFile.h"

#include <cstdlib>
#include <limits>

#include "CORE/CFastFile.h"

ExpansionFile::ExpansionFile(CExpansion* expansion, std::string absolutePath, std::string contentReference)
    : expansion(expansion), absolutePath(std::move(absolutePath)), contentReference(std::move(contentReference)) {}

void* ExpansionFile::readData(uint32_t* size) {
    if (size != nullptr) {
        *size = 0;
    }
    Core::CFastFile file;
    uint64_t bytes = 0;
    void* data = file.read_all_path(absolutePath.c_str(), &bytes);
    // Callers count in 32 bits; a larger file is refused rather than cut.
    if (data != nullptr && bytes > std::numeric_limits<uint32_t>::max()) {
        std::free(data);
        return nullptr;
    }
    if (data != nullptr && size != nullptr) {
        *size = static_cast<uint32_t>(bytes);
    }
    return data;
}

void ExpansionFile::freeData(void* data) { std::free(data); }
