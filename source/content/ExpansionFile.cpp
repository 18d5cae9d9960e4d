#include "source/content/ExpansionFile.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "CORE/CFastFile.h"
#include "source/content/CExpansion.h"

ExpansionFile::ExpansionFile(CExpansion* expansion, std::string absolutePath, std::string contentReference)
    : expansion(expansion), absolutePath(std::move(absolutePath)), contentReference(std::move(contentReference)) {}

int ExpansionFile::getKind() const
{
    return expansion != nullptr && expansion->getKind() == CExpansion::kContainer ? kInContainer : kOnDisk;
}

void* ExpansionFile::readData(uint32_t* size) {
    if (size != nullptr) {
        *size = 0;
    }
    if (getKind() == kInContainer) {
        const std::string name = !absolutePath.empty() && absolutePath[0] == '/' ? absolutePath.substr(1) : absolutePath;
        const std::string* entry = expansion->findContainerEntry(name);
        if (entry == nullptr || entry->size() > std::numeric_limits<uint32_t>::max() - 1) {
            return nullptr;
        }
        void* data = std::malloc(entry->size() + 1);
        if (data == nullptr) {
            return nullptr;
        }
        std::memcpy(data, entry->data(), entry->size());
        static_cast<char*>(data)[entry->size()] = 0;
        if (size != nullptr) {
            *size = static_cast<uint32_t>(entry->size());
        }
        return data;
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
