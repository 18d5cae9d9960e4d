#pragma once

#include <cstdint>

namespace Merra {

class CGraphicsPath;

// The path of a wave over the span from x = left: from (left - 1, centre) through one point for
// each of the span's n whole pixels, each interpolated between two neighbouring samples (the last pixel with the last
// sample itself, never past the buffer), to (left + n + 1, centre). Up is positive; halfHeight
// pixels are 1.0.
void addFreeformWavePath(CGraphicsPath& path, const float* samples, int32_t length, double left, double span,
                         double centre, double halfHeight);

}  // namespace Merra
