#pragma once

// djb2 over a name with A-Z folded to lower case: names that differ only in the case of letters
// share a hash. The width (32 or 64 bits) sets the modulus.

#include <cstdint>

template <typename Hash>
Hash caseFoldedDjb2(const char* name)
{
    Hash hash = 5381;
    for (; *name; ++name) {
        const auto byte = static_cast<unsigned char>(*name);
        hash = hash * 33 + static_cast<Hash>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
    }
    return hash;
}
