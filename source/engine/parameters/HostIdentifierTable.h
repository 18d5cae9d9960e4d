#pragma once

#include <cstdint>

// The fixed, ordered list of the identifiers that give the host their automatable parameters'
// indexes: position = host index. Hosts keep automation by these indexes, so the list never
// changes order.
constexpr int32_t kNumHostIdentifiers = 1511;

// Entry i; null outside the list.
const char* getHostIdentifier(int32_t index);
// The position of an identifier (compared byte for byte); -1 when it is not listed.
int32_t findHostIdentifier(const char* identifier);
