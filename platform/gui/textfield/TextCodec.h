#pragma once

// Bounded conversions between the framework's UTF-8 texts and the UTF-16 texts of native
// fields and menus. Both cut at a character boundary, never inside one, and turn bytes or
// units that encode no character into U+FFFD.

#include <cstddef>
#include <string>

namespace gui {

// At most maxUnits UTF-16 units.
std::u16string toUtf16(const std::string& utf8, size_t maxUnits);
// At most maxBytes bytes.
std::string toUtf8(const std::u16string& utf16, size_t maxBytes);

}  // namespace gui
