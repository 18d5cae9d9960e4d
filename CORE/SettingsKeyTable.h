#pragma once

#include <cstddef>
#include <cstdint>

namespace Core {

constexpr size_t kSettingsKeyTableLength = 3945;

// The settings blob's payload key: 3945 fixed bytes shared by writer and reader.
const uint8_t* settings_key_table();

}  // namespace Core
