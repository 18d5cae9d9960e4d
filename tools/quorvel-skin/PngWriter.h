#pragma once

// Writes a bitmap's pixels as an 8-bit RGBA PNG with fixed settings and no time stamp, so the
// same pixels always give the same bytes.

#include <string>

namespace Merra {
class CBitmap;
}

namespace skintool {

// False, with the reason in `error`, when the file cannot be written.
bool writePng(Merra::CBitmap& bitmap, const std::string& path, std::string& error);

}  // namespace skintool
