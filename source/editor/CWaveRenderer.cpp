/*
 * Reduces one channel of samples to a min/max record per pixel and paints those records. The
 * setters only store pointer and length; buildPeaks compares a key of the settings with the last
 * one built and calls rebuild when they differ, while setWidth goes there directly. rebuild fills
 * the back list without the lock and swaps it to the front under it; drawing reads the front list
 * under the same lock. The samples must stay valid while a build can read them.
 */
#include "source/editor/CWaveRenderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CGraphicsPath.h"

namespace Merra {

const CColor CWaveRenderer::kAccentColour(214, 145, 70, 255);

namespace {

// The marker's trail, one to four pixels behind the line.
constexpr uint8_t kTrailAlphas[] = {160, 125, 90, 55};

void resizeZeroed(std::vector<CWaveRenderer::peak_t>& data, int32_t& count, int32_t width)
{
    count = std::max(0, width);
    data.assign(size_t(count), CWaveRenderer::peak_t{});
}

}  // namespace

CWaveRenderer::CWaveRenderer(int32_t width, int32_t drawMode) : drawMode_(drawMode)
{
    for (PeakArray& array : arrays_)
        resizeZeroed(array.data, array.count, width);
    Core::Threads::create_lock(lock_);
}

CWaveRenderer::~CWaveRenderer() { Core::Threads::destroy_lock(lock_); }

void CWaveRenderer::zeroFront()
{
    Core::Threads::ScopedLock guard(&lock_);
    std::fill(front_->data.begin(), front_->data.end(), peak_t{});
}

void CWaveRenderer::setSampleData(const float* samples, int32_t frames)
{
    floats_ = samples;
    shorts_ = nullptr;
    frames_ = std::max(0, frames);
    if (!samples)
        zeroFront();
}

void CWaveRenderer::setShortData(const int16_t* samples, int32_t frames)
{
    shorts_ = samples;
    // sample() looks at floats_ first, so a float pointer left here would hide the new 16-bit
    // data.
    floats_ = nullptr;
    frames_ = std::max(0, frames);
    if (!samples)
        zeroFront();
}

void CWaveRenderer::clear()
{
    floats_ = nullptr;
    shorts_ = nullptr;
    frames_ = 0;
    zeroFront();
}

// Needs one of the two pointers set, as shorts_ is read unchecked without floats_; rebuild returns
// early for that reason.
float CWaveRenderer::sample(int32_t index) const
{
    // Positions outside the data read as silence.
    if (index < 0 || index >= frames_)
        return 0.0f;
    const float value = floats_ ? floats_[index] : float(shorts_[index]) * kShortScale;
    return inverted_ ? -value : value;
}

int64_t CWaveRenderer::changeKey() const
{
    const auto address = int64_t(reinterpret_cast<intptr_t>(floats_ ? static_cast<const void*>(floats_) : shorts_));
    return address + offsetMs_ + 10 * int64_t(frames_) + 10 * int64_t(drawMode_);
}

void CWaveRenderer::buildPeaks()
{
    // An empty builtKey_ compares unequal to any key, so the first call and the one after
    // markContentChanged reach rebuild.
    if (!hasData() || builtKey_ == changeKey())
        return;
    rebuild();
}

void CWaveRenderer::rebuild()
{
    if (!hasData())
        return;
    ++builds_;
    const int32_t n = back_->count;
    peak_t* out = back_->data.data();
    // The offset as a shift in samples: 10 ms gives b = 441, so positions 0 to 440 are silent and
    // sample 0 lands at 441. A negative offset skips the start of the data.
    const double b = double(offsetMs_) * kSamplesPerMs;
    const auto total = int32_t(double(frames_) + b);
    // The extra 1 avoids a zero divisor for an empty list and leaves a spare span whose first
    // sample closes the last record. With 10 frames, 4 records and no offset, step is 2: record 0
    // spans samples 0 to 2, record 3 spans 6 to 8, and sample 9 reaches no record.
    const double step = double(total) / double(n + 1);
    if (step >= 1.0) {
        float low = 0.0f, high = 0.0f;
        if (offsetMs_ == 0)
            low = high = sample(0);
        int32_t i = 0;
        for (int32_t j = 0; j < total; ++j) {
            const auto k = int32_t(double(j) - b);
            const float v = k < 0 ? 0.0f : sample(k);
            low = std::min(low, v);
            high = std::max(high, v);
            // The sample at which the record changes counts for both records.
            if (int32_t(double(j) / step) != i) {
                if (i < n)
                    out[i] = {low, high};
                ++i;
                low = high = v;
            }
        }
    } else {
        for (int32_t i = 0; i < n; ++i) {
            // With 4 frames, 7 records and no offset, step is 0.5, so record 3 sits at p = 1.5 and
            // takes the midpoint of samples 1 and 2. The last sample has no successor and is held.
            const double p = double(i) * step - b;
            float v = 0.0f;
            if (p >= 0.0) {
                const auto k = int32_t(p);
                const float a = sample(k);
                const float c = k + 1 < frames_ ? sample(k + 1) : a;
                v = a + float(p - double(k)) * (c - a);
            }
            out[i] = {v, v};
        }
    }
    // Drawing waits only for this exchange, not for the scan. The list that was in front is
    // overwritten by the next build.
    Core::Threads::ScopedLock guard(&lock_);
    std::swap(front_, back_);
    builtKey_ = changeKey();
}

void CWaveRenderer::setWidth(int32_t width)
{
    if (width == front_->count)
        return;
    {
        // The scope ends before rebuild, which takes the lock itself. Without data, rebuild
        // returns at once and the zeroed records stay.
        Core::Threads::ScopedLock guard(&lock_);
        for (PeakArray& array : arrays_)
            resizeZeroed(array.data, array.count, width);
    }
    rebuild();
}

void CWaveRenderer::setOffsetMs(float milliseconds, bool rebuildNow)
{
    // The stored value is whole: 10.7 stores 10, and passing 10.7 again gets past this test, but
    // the unchanged key then lets buildPeaks skip the work.
    if (milliseconds == float(offsetMs_))
        return;
    offsetMs_ = int32_t(milliseconds);
    if (rebuildNow)
        buildPeaks();
}

// Scales in place, so a later rebuild brings back unscaled records and the call has to be
// repeated. A peak of 0.25 gives a factor of 4; the threshold keeps near silence from being blown
// up.
void CWaveRenderer::normalizePeaks()
{
    Core::Threads::ScopedLock guard(&lock_);
    float m = 0.0f;
    for (const peak_t& peak : front_->data)
        m = std::max({m, std::fabs(peak.min), std::fabs(peak.max)});
    if (m <= 0.01f)
        return;
    const float scale = 1.0f / m;
    for (peak_t& peak : front_->data) {
        peak.min *= scale;
        peak.max *= scale;
    }
}

float CWaveRenderer::sampleToPixel(float samplePosition)
{
    Core::Threads::ScopedLock guard(&lock_);
    const int32_t count = front_->count;
    const auto total = int32_t(double(frames_) + double(offsetMs_) * kSamplesPerMs);
    // The same scale as step in rebuild: 44100 samples without offset over 440 records make 100
    // per pixel, so position 5000 gives 50.
    const double samplesPerPixel = double(total) / double(count + 1);
    if (count <= 0 || samplesPerPixel <= 0.0)
        return 0.0f;
    return float(double(samplePosition) / samplesPerPixel);
}

std::vector<CWaveRenderer::peak_t> CWaveRenderer::getPeaks()
{
    Core::Threads::ScopedLock guard(&lock_);
    return front_->data;
}

// The caller must hold the lock and pass a record inside the front list. The square root lifts
// quiet records: a peak of 0.25 in a rect 100 high gives h = 2 * 0.5 * 45 = 45 pixels on each side
// of the centre.
void CWaveRenderer::drawBar(CDrawContext* context, const CRect& rect, int32_t record)
{
    const float centre = float(rect.top + rect.getHeight() / 2.0);
    const float amplitude = float(rect.getHeight() / 2.0 - 5.0);
    const peak_t& peak = front_->data[size_t(record)];
    const float m = std::min(1.0f, std::max(std::fabs(peak.min), std::fabs(peak.max)));
    const float h = 2.0f * std::sqrt(m) * amplitude;
    const double x = std::trunc(rect.left + record) + 0.5;
    const double y1 = double(centre - h);
    double y2 = double(centre + h);
    if (std::fabs(y1 - y2) < 1.0)
        y2 = y1 + 0.5;
    context->drawLine(x, y1, x, y2);
}

void CWaveRenderer::draw(CDrawContext* context, const CRect& rect)
{
    if (!context)
        return;
    Core::Threads::ScopedLock guard(&lock_);
    const int32_t count = front_->count;
    if (count <= 0)
        return;
    const std::vector<peak_t>& peaks = front_->data;
    const float centre = float(rect.top + rect.getHeight() / 2.0);
    const float amplitude = float(rect.getHeight() / 2.0 - 5.0);
    const auto left = float(rect.left);
    if (drawMode_ == kOutline) {
        const auto y = [&](float value) { return centre - value * amplitude; };
        CGraphicsPath path(context, true);
        // The path follows the maxima to the right and comes back along the minima, so both edges
        // bound one fillable shape.
        path.moveTo(left - 2.0f, y(peaks[0].max));
        for (int32_t i = 0; i < count; ++i)
            path.lineTo(left + float(i), y(peaks[size_t(i)].max));
        const peak_t& last = peaks[size_t(count - 1)];
        path.lineTo(left + float(count + 2), y(last.max));
        path.lineTo(left + float(count + 2), y(last.min));
        for (int32_t i = count - 1; i >= 0; --i)
            path.lineTo(left + float(i), y(peaks[size_t(i)].min));
        path.lineTo(left + 2.0f, y(peaks[0].min));
        path.setLineWidth(outlineWidth);
        path.setColor(colour);
        CColor fill = colour;
        fill.alpha = uint8_t(double(colour.alpha) * 0.5);
        context->setFillColor(fill);
        path.drawPath(2, true, false);
        return;
    }
    if (drawMode_ != kBars)
        return;
    CColor opaque = colour;
    opaque.alpha = 255;
    context->setFrameColor(opaque);
    context->setFillColor(opaque);
    context->setLineWidth(thickBars ? 1.0 : 0.5);
    for (int32_t k = 0; k < count; k += 2)
        drawBar(context, rect, k);
}

void CWaveRenderer::drawPosition(CDrawContext* context, const CRect& rect, float position, int32_t style)
{
    if (!context)
        return;
    if (style == 0) {
        const double x0 = std::trunc(rect.left + double(position) * rect.getWidth());
        context->setLineWidth(1.0);
        context->setFrameColor(kAccentColour);
        context->drawLine(x0 + 0.5, rect.top, x0 + 0.5, rect.bottom);
        for (int32_t i = 0; i < 4; ++i) {
            CColor trail = kAccentColour;
            trail.alpha = kTrailAlphas[i];
            context->setFrameColor(trail);
            const double x = x0 - double(i + 1) + 0.5;
            context->drawLine(x, rect.top, x, rect.bottom);
        }
        return;
    }
    if (style != 1 || drawMode_ != kBars)
        return;
    Core::Threads::ScopedLock guard(&lock_);
    const int32_t count = front_->count;
    // An empty list, or a position at or past the end, has no bar to light.
    const int32_t record = 2 * int32_t(double(position) * double(count) / 2.0);
    if (record < 0 || record >= count)
        return;
    context->setDrawMode(kAdditiveDrawMode);
    context->setLineWidth(1.0);
    context->setFrameColor(kAccentColour);
    context->setFillColor(kAccentColour);
    drawBar(context, rect, record);
    // Without this, later drawing on the context would stay additive.
    context->setDrawMode(kNormalDrawMode);
}

}  // namespace Merra
