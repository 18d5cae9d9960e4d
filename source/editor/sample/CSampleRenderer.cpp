/*
 * Turns sample data into a cached row of vertical pixel offsets and paints them as a filled
 * outline. The setters choose one source (a multisample, a stack or a float buffer), work out its
 * rate and gain, and mark the cache stale. The next draw then has computeColumns read the source
 * through sampleAt and fill the two edge vectors; later draws reuse them while the time window and
 * pixel width stay the same. Only raw pointers into the sample data are held, so that data must
 * outlive its use here.
 */
#include "source/editor/sample/CSampleRenderer.h"

#include <algorithm>
#include <cmath>

#include "CORE/VectorOps.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/files/CMultiSample.h"

namespace Merra {

namespace {

// Maps 32767 to exactly 1.0; -32768 lands just below -1.0.
constexpr float kInt16Scale = 1.0f / 32767.0f;

// A peak of 0.5 gives 0.8912509 / 0.5, about 1.78. Silence gets gain 1, which avoids dividing by
// zero.
float gainForPeak(float peak)
{
    return peak > 0.0f ? CSampleRenderer::kNormalizedPeak / peak : 1.0f;
}

}  // namespace

CSampleRenderer::CSampleRenderer()
{
    const CColor text = getSkinFile()->getColor("kDisplayTextColor");
    frameColour_ = text;
    fillColour_ = text;
}

// Leaves source_ and gain_ alone; both callers reset them straight afterwards.
void CSampleRenderer::clearLayers()
{
    for (Layer& layer : layers_)
        layer = Layer();
    stackFrames_ = 0;
    sampleRate_ = kEngineRate;
    dataChanged_ = true;
}

// On false the layer is left untouched, so setSamplePacks can offer the same slot to the next
// sample. A zone with neither float nor 16-bit data still succeeds, but with 0 frames, and so
// draws as silence.
bool CSampleRenderer::takeLayer(Layer& layer, CMultiSample* sample)
{
    const sample_zone_t* zone = sample ? sample->getZone(60, 1.0f, 0.0f) : nullptr;
    if (!zone)
        return false;
    layer.sample = sample;
    layer.data = zone->left;
    // The 16-bit pointer is kept only when there is no float data, so at most one of the two is
    // set and layerSample can choose by testing data alone.
    layer.data16 = zone->left ? nullptr : zone->left16;
    layer.frames = (layer.data || layer.data16) ? int32_t(zone->numFrames) : 0;
    return true;
}

float CSampleRenderer::layerSample(const Layer& layer, int64_t i)
{
    // This check also protects the data16 read below: a layer without data has 0 frames, so no
    // index passes.
    if (i < 0 || i >= layer.frames)
        return 0.0f;
    return layer.data ? layer.data[i] : float(layer.data16[i]) * kInt16Scale;
}

float CSampleRenderer::layerPeak(const Layer& layer)
{
    if (layer.frames <= 0)
        return 0.0f;
    if (layer.data) {
        float peak = 0.0f;
        Core::vec_max_abs(layer.data, layer.frames, &peak);
        return peak;
    }
    int16_t peak = 0;
    Core::vec_max_abs_int16(layer.data16, layer.frames, &peak);
    return std::fabs(float(peak)) * kInt16Scale;
}

void CSampleRenderer::setSamplePack(CMultiSample* sample)
{
    clearLayers();
    source_ = Source::kNone;
    gain_ = 1.0f;
    if (sample && takeLayer(layers_[0], sample)) {
        // takeLayer doesn't keep the zone's rate, so the zone is looked up again with the same
        // arguments.
        const sample_zone_t* zone = sample->getZone(60, 1.0f, 0.0f);
        sampleRate_ = zone->sampleRate > 0.0f ? zone->sampleRate : kEngineRate;
        stackFrames_ = layers_[0].frames;
        source_ = Source::kSingle;
        if (normalize_)
            gain_ = gainForPeak(layerPeak(layers_[0]));
    }
}

void CSampleRenderer::setSamplePacks(CMultiSample* const* samples)
{
    clearLayers();
    source_ = Source::kNone;
    gain_ = 1.0f;
    if (!samples)
        return;
    // Negative means no gain has been measured yet; real gains are positive.
    float smallest = -1.0f;
    int32_t held = 0;
    for (int32_t n = 0; n < kMaxLayers && samples[n]; ++n) {
        Layer& layer = layers_[held];
        // A sample without a zone is skipped and held stays put, so filled layers remain
        // contiguous. getLayerCount and the stack loop in sampleAt stop at the first empty layer
        // and depend on this.
        if (!takeLayer(layer, samples[n]))
            continue;
        // The first layer held sets the time scale for the whole stack; layers are summed index by
        // index without resampling.
        if (held == 0) {
            const sample_zone_t* zone = samples[n]->getZone(60, 1.0f, 0.0f);
            sampleRate_ = zone->sampleRate > 0.0f ? zone->sampleRate : kEngineRate;
        }
        stackFrames_ = std::max(stackFrames_, layer.frames);
        if (normalize_) {
            const float gain = gainForPeak(layerPeak(layer));
            // One gain serves the whole stack, the smallest, set by the loudest layer. Layer peaks
            // of 0.5 and 0.25 ask for about 1.78 and 3.57, and 1.78 is used.
            smallest = smallest < 0.0f ? gain : std::min(smallest, gain);
        }
        ++held;
    }
    if (held > 0)
        source_ = Source::kStack;
    if (smallest > 0.0f)
        gain_ = smallest;
}

void CSampleRenderer::setWaveData(const float* data, int32_t frames, int32_t /*unused*/)
{
    wave_ = frames > 0 ? data : nullptr;
    waveFrames_ = wave_ ? frames : 0;
    source_ = wave_ ? Source::kWave : Source::kNone;
    dataChanged_ = true;
    // The rate of a held multisample stays; a buffer alone plays at the engine rate.
    if (!layers_[0].sample)
        sampleRate_ = kEngineRate;
    gain_ = 1.0f;
    if (normalize_ && wave_) {
        float peak = 0.0f;
        Core::vec_max_abs(wave_, waveFrames_, &peak);
        gain_ = gainForPeak(peak);
    }
}

int32_t CSampleRenderer::getFrameCount() const
{
    switch (source_) {
    case Source::kWave:
        return waveFrames_;
    case Source::kSingle:
    case Source::kStack:
        return stackFrames_;
    case Source::kNone:
        break;
    }
    return 0;
}

int32_t CSampleRenderer::getLayerCount() const
{
    int32_t count = 0;
    while (count < kMaxLayers && layers_[count].sample)
        ++count;
    return count;
}

float CSampleRenderer::sampleAt(int64_t i) const
{
    switch (source_) {
    case Source::kWave:
        return i >= 0 && i < waveFrames_ ? wave_[i] : 0.0f;
    case Source::kSingle:
        return layerSample(layers_[0], i);
    case Source::kStack: {
        float sum = 0.0f;
        for (const Layer& layer : layers_) {
            if (!layer.sample)
                break;
            // A layer shorter than the stack adds 0 past its end.
            sum += layerSample(layer, i);
        }
        return sum;
    }
    case Source::kNone:
        break;
    }
    return 0.0f;
}

void CSampleRenderer::computeColumns(const CRect& rect, float startMs, float spanMs, float leadInMs)
{
    ++recomputeCount_;
    // The 0.02 keeps rounding from costing a column: a width of 99.99 counts as 100. draw must use
    // the same expression, or its width test could fail each time and force a recompute.
    const int32_t w = std::max(0, int32_t(rect.getWidth() + 0.02));
    // The vectors grow but never shrink, so only the first cachedWidth_ entries belong to the
    // current envelope.
    if (size_t(w) > lower_.size()) {
        lower_.resize(size_t(w), 0.0f);
        upper_.resize(size_t(w), 0.0f);
    }
    // The window is recorded before the early return below, so an empty source isn't recomputed on
    // each draw either.
    cachedRect_ = rect;
    cachedStart_ = startMs;
    cachedSpan_ = spanMs;
    cachedLeadIn_ = leadInMs;
    cachedWidth_ = w;
    dataChanged_ = false;

    const int32_t frames = getFrameCount();
    if (source_ == Source::kNone || frames <= 0 || w == 0) {
        std::fill(lower_.begin(), lower_.end(), 0.0f);
        std::fill(upper_.begin(), upper_.end(), 0.0f);
        return;
    }
    const double g = double(sampleRate_) * 0.001;
    // At 44100 Hz g is 44.1 frames per ms, so a start of 10 ms with a 2 ms lead-in begins at 441 -
    // 88.2 = 352.8. The start is clamped to 0 before the lead-in is subtracted, so first can go
    // negative; those positions read as silence.
    const double first = std::max(0.0, double(startMs) * g) - double(leadInMs) * g;
    const double n = spanMs < 0.0f ? double(frames) : double(spanMs) * g;
    // Negative because y grows downwards: with height 100 and both scales 1, k is -50 and a sample
    // of 0.5 sits 25 px above the centre.
    const double k = double(verticalScale_) * double(gain_) * -(rect.getHeight() / 2.0);

    // With no more frames than pixels, each column interpolates between two neighbouring frames
    // and both edges get the same value. For 50 frames over 200 px, p advances 0.25 frame per
    // column.
    if (n <= double(w)) {
        for (int32_t i = 0; i < w; ++i) {
            const double p = first + double(i) * n / double(w);
            const double base = std::floor(p);
            const auto a = int64_t(base);
            const float s0 = sampleAt(a);
            const bool secondInside = a + 1 >= 0 && a + 1 < frames;
            const bool firstInside = a >= 0 && a < frames;
            // Past the last frame its value is held rather than sloping to 0; positions wholly
            // outside the data stay at 0.
            const float s1 = secondInside ? sampleAt(a + 1) : (firstInside ? s0 : 0.0f);
            const double value = (double(s0) + (double(s1) - double(s0)) * (p - base)) * k;
            lower_[size_t(i)] = float(value);
            upper_[size_t(i)] = float(value);
        }
        return;
    }

    const auto count = int64_t(n);
    const int64_t from = int64_t(std::floor(first));
    const double perColumn = n / double(w);
    int32_t column = 0;
    // Starting values outside -1..1, so the first in-range sample of a column replaces both.
    float low = 2.0f, high = -2.0f;
    auto store = [&](int32_t c) {
        // A summed stack can exceed full scale; it is clamped here, before gain and height are
        // applied.
        lower_[size_t(c)] = float(double(std::clamp(low, -1.0f, 1.0f)) * k);
        upper_[size_t(c)] = float(double(std::clamp(high, -1.0f, 1.0f)) * k);
    };
    for (int64_t j = 0; j < count; ++j) {
        const auto c = int32_t(std::min<double>(double(j) / perColumn, double(w - 1)));
        if (c != column) {
            store(column);
            column = c;
            low = 2.0f, high = -2.0f;
        }
        const float s = sampleAt(from + j);
        low = std::min(low, s);
        high = std::max(high, s);
    }
    if (w >= 2) {
        lower_[size_t(w - 1)] = lower_[size_t(w - 2)];
        upper_[size_t(w - 1)] = upper_[size_t(w - 2)];
    } else {
        store(0);
    }
}

void CSampleRenderer::draw(CDrawContext* context, const CRect& rect, float startMs, float spanMs, float leadInMs)
{
    if (!enabled_ || !context)
        return;
    const int32_t width = std::max(0, int32_t(rect.getWidth() + 0.02));
    if (!hold_ && (dataChanged_ || spanMs != cachedSpan_ || startMs != cachedStart_ || leadInMs != cachedLeadIn_ ||
                   width != cachedWidth_))
        computeColumns(rect, startMs, spanMs, leadInMs);

    const double centre = rect.top + rect.getHeight() / 2.0;
    // While held, the view may be wider than the cached envelope; the smaller width keeps the
    // loops on computed columns.
    const auto w = int32_t(std::min<size_t>(size_t(std::min(width, cachedWidth_)), lower_.size()));
    if (w >= 1) {
        std::vector<CPoint> outline;
        outline.reserve(size_t(2 * w));
        // The outline runs left to right along one edge, then back along the other, which makes a
        // single closed shape. The half pixel puts each point in the middle of its column.
        for (int32_t i = 0; i < std::max(1, w - 1); ++i)
            outline.emplace_back(rect.left + 0.5 + double(i), centre + lower_[size_t(i)]);
        for (int32_t i = w; i-- > 0;)
            outline.emplace_back(rect.left + 0.5 + double(i), centre + upper_[size_t(i)]);
        context->setFrameColor(frameColour_);
        context->setFillColor(fillColour_);
        context->setLineWidth(lineWidth_);
        const auto count = int32_t(outline.size());
        context->drawPolygon(outline.data(), count, kDrawFilledAndStroked, true, false);
    }
    context->setFrameColor(fillColour_.scaled(1.2f));
    context->setLineWidth(0.5);
    // Centres the line on a pixel row: a height of 101 gives an offset of 50.5. It is drawn last,
    // over the waveform, and also when there are no columns.
    const double y = rect.top + std::floor(rect.getHeight() / 2.0) + 0.5;
    context->drawLine(rect.left, y, rect.right, y);
}

}  // namespace Merra
