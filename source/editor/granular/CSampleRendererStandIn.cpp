/*
 * Turns a borrowed float buffer into a min/max outline and paints it. Setting the data fixes the
 * display gain, drawing reduces the visible time window to one low and one high offset per pixel
 * column, and the polygon is built from those offsets. Because the offsets persist between draws,
 * a held renderer can repaint without touching the buffer.
 */
#include "source/editor/granular/CSampleRendererStandIn.h"

#include <algorithm>
#include <cmath>

#include "lib/Merra_CDrawContext.h"

namespace Merra {

void CSampleRenderer::setWaveData(const float* data, int32_t frames, int32_t /*unused*/)
{
    data_ = frames > 0 ? data : nullptr;
    frames_ = data_ ? frames : 0;
    gain_ = 1.0f;
    // The peak is scanned only here, so normalising must be switched on before the data is set. A
    // silent buffer keeps gain 1, which avoids a division by zero.
    if (normalize_ && data_) {
        float peak = 0.0f;
        for (int32_t i = 0; i < frames_; ++i)
            peak = std::max(peak, std::fabs(data_[i]));
        if (peak > 0.0f)
            gain_ = kNormalizedPeak / peak;
    }
}

void CSampleRenderer::setSamplePack(CMultiSample* /*sample*/)
{
    data_ = nullptr;
    frames_ = 0;
    gain_ = 1.0f;
}

void CSampleRenderer::computeColumns(const CRect& rect, float startMs, float spanMs)
{
    const auto w = size_t(std::max(0.0, std::floor(rect.getWidth())));
    lower_.assign(w, 0.0f);
    upper_.assign(w, 0.0f);
    if (!data_ || frames_ <= 0 || w == 0)
        return;
    const double g = kEngineRate * 0.001;
    const double first = std::max(0.0, double(startMs) * g);
    const double count = spanMs < 0.0f ? double(frames_) : double(spanMs) * g;
    // The factor is negative because y grows downwards: at height 100 with scale and gain 1 it is
    // -50, so a sample of 1 lies 50 above the centre.
    const double k = double(verticalScale_) * gain_ * -(rect.getHeight() / 2.0);
    for (size_t i = 0; i < w; ++i) {
        const double from = first + count * double(i) / double(w);
        const double to = first + count * double(i + 1) / double(w);
        auto a = int64_t(std::floor(from));
        // At least one frame is read per column, even when zoomed in: 10.2 to 10.4 reads frame 10.
        // Columns past the end of the buffer stay at zero.
        auto b = std::max(a + 1, int64_t(std::ceil(to)));
        a = std::clamp<int64_t>(a, 0, frames_);
        b = std::clamp<int64_t>(b, 0, frames_);
        float low = 0.0f, high = 0.0f;
        if (a < b) {
            low = 2.0f, high = -2.0f;
            for (int64_t j = a; j < b; ++j) {
                low = std::min(low, data_[j]);
                high = std::max(high, data_[j]);
            }
        }
        lower_[i] = float(std::clamp(low, -1.0f, 1.0f) * k);
        upper_[i] = float(std::clamp(high, -1.0f, 1.0f) * k);
    }
}

void CSampleRenderer::draw(CDrawContext* context, const CRect& rect, float startMs, float spanMs, float /*leadInMs*/)
{
    if (!context)
        return;
    if (!hold_)
        computeColumns(rect, startMs, spanMs);
    const double centre = rect.top + rect.getHeight() / 2.0;
    // A held envelope may have been computed for another width, so the smaller count bounds the
    // loops.
    const size_t w = std::min(lower_.size(), size_t(std::max(0.0, std::floor(rect.getWidth()))));
    if (w > 1) {
        std::vector<CPoint> outline;
        outline.reserve(2 * w);
        for (size_t i = 0; i < w; ++i)
            outline.emplace_back(rect.left + 0.5 + double(i), centre + lower_[i]);
        // Runs back from right to left, so the two edges close into one polygon.
        for (size_t i = w; i-- > 0;)
            outline.emplace_back(rect.left + 0.5 + double(i), centre + upper_[i]);
        context->setFrameColor(frameColour_);
        context->setFillColor(fillColour_);
        context->setLineWidth(lineWidth_);
        const auto count = int32_t(outline.size());
        context->drawPolygon(outline.data(), count, kDrawFilledAndStroked, true, false);
    }
    context->setFrameColor(fillColour_.scaled(1.2f));
    context->setLineWidth(0.5);
    const double y = rect.top + std::floor(rect.getHeight() / 2.0) + 0.5;
    context->drawLine(rect.left, y, rect.right, y);
}

}  // namespace Merra
