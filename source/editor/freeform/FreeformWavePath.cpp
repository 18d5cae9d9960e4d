/*
 * Traces a sample buffer as a polyline, resampled to one interpolated point per pixel and anchored
 * on the centre line at both ends.
 */
#include "source/editor/freeform/FreeformWavePath.h"

#include <algorithm>

#include "lib/Merra_CGraphicsPath.h"

namespace Merra {

void addFreeformWavePath(CGraphicsPath& path, const float* samples, int32_t length, double left, double span,
                         double centre, double halfHeight)
{
    const auto n = static_cast<int32_t>(span);
    path.moveTo(static_cast<float>(left - 1), static_cast<float>(centre));
    if (length > 0 && n > 0) {
        const auto step = static_cast<float>(length / span);
        float p = 0.0f;
        for (int32_t i = 0; i < n; ++i, p += step) {
            // p is a running float sum, so rounding could carry it up to length: the minimum keeps
            // k on the last sample, where next equals a and the fraction has no effect.
            const int32_t k = std::min(static_cast<int32_t>(p), length - 1);
            const float a = samples[k];
            const float next = k + 1 < length ? samples[k + 1] : a;
            const float v = a + (p - static_cast<float>(k)) * (next - a);
            path.lineTo(static_cast<float>(static_cast<int32_t>(i + left)), static_cast<float>(centre - v * halfHeight));
        }
    }
    path.lineTo(static_cast<float>(left + n + 1), static_cast<float>(centre));
}

}  // namespace Merra
