#pragma once

#include <cstring>

// The matrix compares record and group names as C strings over their first 64 characters.
constexpr size_t kModNameCompareLength = 64;

inline bool modNamesEqual(const char* a, const char* b) { return std::strncmp(a, b, kModNameCompareLength) == 0; }

// A record matches by its name, or by its alias when that is not empty.
template <typename Record>
bool modRecordHasName(const Record* record, const char* name)
{
    return modNamesEqual(record->name, name) || (record->aliasName[0] && modNamesEqual(record->aliasName, name));
}
