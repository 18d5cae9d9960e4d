#include "libFX/CFixedTimeNPoint.h"

#include "CORE/Lock.h"

namespace libFX {

void CFixedTimeNPoint::updateAllPoints()
{
    Core::Threads::ScopedLock guard(lock);
    // Rates left from before a sample-rate change or an in-place edit would mis-measure the
    // shape, and trimming on that measure cuts points the user set. Measure it fresh.
    renumberAndUpdate();
    const double total = measureLength(0) / double(sampleRate) * 1000.0;
    if (total > fixedLength) {
        double excess = total - fixedLength;
        if (numPoints == 1) {
            firstPoint->point.timeMs -= excess;
        } else {
            for (NPointNode* node = lastPoint; node && node != firstPoint && excess > 0.0; node = node->prev) {
                const double take = excess < node->point.timeMs ? excess : node->point.timeMs;
                node->point.timeMs -= take;
                excess -= take;
            }
        }
    }
    CNPointEnvelope::updateAllPoints();
}

}  // namespace libFX
