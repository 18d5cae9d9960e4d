#include "source/content/ContentMask.h"

#include <cstring>

#include "CORE/XorTable.h"
#include "source/content/CExpansion.h"

namespace {

// Seed 0x51564354: the plain container magic "QVCT" read as a big-endian word. Changing it makes
// every masked container unreadable.
constexpr auto kMaskTable = Core::make_xor_table<kContentMaskLength>(0x51564354u);

}  // namespace

void fillContentMask(uint8_t* table) { std::memcpy(table, kMaskTable.data(), kContentMaskLength); }

void xorWithContentMask(const uint8_t* table, uint8_t* bytes, uint64_t count, uint64_t start)
{
    size_t t = static_cast<size_t>(start % kContentMaskLength);
    for (uint64_t k = 0; k < count; ++k) {
        bytes[k] ^= table[t];
        if (++t == kContentMaskLength)
            t = 0;
    }
}

void applyContentMask(const CExpansion& expansion, uint8_t* bytes, uint64_t count, uint64_t start)
{
    if (count == 0 || expansion.contentMaskOn == 0)
        return;
    xorWithContentMask(expansion.contentMask, bytes, count, start);
}

bool isMaskedEntryName(const char* entryName)
{
    return std::strcmp(entryName, ".info") != 0 && std::strstr(entryName, ".settingsimport") == nullptr;
}
