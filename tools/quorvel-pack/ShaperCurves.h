#pragma once

// The ten waveshaper transfer curves of the built-in archive, generated from a few knots each
// so that every build writes the same bytes.

#include <cstdint>
#include <vector>

namespace pack {

constexpr int32_t kShaperCurveCount = 10;
constexpr int32_t kShaperCurvePoints = 16384;

// The curve of table `table` (0..9) at input x (-1..1); 0 at 0 and the sign of x kept.
double shaperCurveValue(int32_t table, double x);
// 16384 points, index 8192 standing for input 0 and 8192 + i for i / 8191.
std::vector<float> makeShaperCurve(int32_t table);

}  // namespace pack
