#pragma once

#include <cstddef>
#include <cstdint>

namespace Core {

constexpr size_t kDataStoreScrambleTableLength = 3945;

// The data store form's scramble table: 3945 fixed bytes shared by writer and reader.
const uint8_t* data_store_scramble_table();

}  // namespace Core
