#include "Controls/Merra_CFFTRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CGraphicsPath.h"
#include "lib/Merra_CView.h"
#include "platform/ipp/IppFFTComplex.h"
#include "platform/ipp/IppMemory.h"
#include "platform/ipp/IppVectorOps.h"

namespace Merra {

namespace {

constexpr float kLn102 = 0.01980261f;  // ln 1.02: one axis step is 2 %
constexpr int32_t kTableSize = 65535;

const char* const kBandLabels[31] = {" 20", " 25", " 31", " 40", " 50", " 63", " 80", "100", "125", "160", "200",
                                     "250", "315", "400", "500", "630", "800", " 1K", "1.25", "1.6K", " 2K", "2.5K",
                                     "3.15", " 4K", " 5K", "6.3K", " 8K", "10K", "12.5", "16K", "20K"};

uint8_t clampByte(int v) { return uint8_t(std::clamp(v, 0, 255)); }

}  // namespace

const float* cosineCrossfadeTable()
{
    // A function-local static is built exactly once even when threads race for it.
    static const std::array<float, kTableSize> table = [] {
        std::array<float, kTableSize> t{};
        for (int32_t k = 0; k < kTableSize; ++k)
            t[size_t(k)] = float((1.0 - std::cos(std::numbers::pi * k / double(kTableSize))) / 2.0);
        return t;
    }();
    return table.data();
}

float cosineCrossfade(float a, float b, float x)
{
    const int index = int(x * float(kTableSize)) % kTableSize;
    return a + (b - a) * cosineCrossfadeTable()[index < 0 ? index + kTableSize : index];
}

// Sample stream ------------------------------------------------------------------------------

void CSampleStream::pushStereo(const float* first, const float* second, int count)
{
    if (!ringStart || length <= 0)
        return;
    for (int i = 0; i < count; ++i) {
        *writePosition = (first[i] + second[i]) * 0.5f;
        ++writePosition;
        ++ringPosition;
        if (writePosition >= ringEnd) {
            writePosition = ringStart;
            ringPosition = 0;
        }
        if (++sinceDelivery < blockSize)
            continue;
        if (mode == 0) {
            std::copy(ringStart, ringStart + length, output);
        } else if (mode == 1) {
            float* out = std::copy(ringStart + ringPosition, ringStart + length, output);
            std::copy(ringStart, ringStart + ringPosition, out);
        }
        if (callback)
            callback->onStreamData(this, output, length);
        sinceDelivery = 0;
    }
}

// Set-up -------------------------------------------------------------------------------------

CFFTRenderer::CFFTRenderer(int lowestFrequency, int highestFrequency)
    : display(2048, -200.0f),
      current(2048, -90.0f),
      peaks(2048, -200.0f),
      holds(2048, 0),
      lowest(float(lowestFrequency)),
      highest(float(highestFrequency))
{
    Core::Threads::create_lock(spectrogramLock);
    createFFT(11);
    for (Ostra::CNChannelBuffer* buffer : {&workBuffer, &magnitudeBuffer, &inputBuffer, &analysisFrame})
        buffer->allocate(size_t(2 * fftSize), 1);
    reset();
}

CFFTRenderer::~CFFTRenderer()
{
    {
        Core::Threads::ScopedLock guard(&spectrogramLock);
        spectrogramEnabled = false;
        deleteRing();
    }
    freeFFT();
    Core::Threads::destroy_lock(spectrogramLock);
}

void CFFTRenderer::createFFT(int32_t order)
{
    int specSize = 0, initSize = 0, workSize = 0;
    if (ipp::ippsFFTGetSize_C_32fc(order, ipp::IPP_FFT_DIV_FWD_BY_N, ipp::ippFFTHintFast, &specSize, &initSize,
                                   &workSize) != ipp::ippStsNoErr)
        return;
    fftSpecMemory = ipp::ippsMalloc_8u(specSize);
    fftWork = ipp::ippsMalloc_8u(workSize);
    uint8_t* init = initSize > 0 ? ipp::ippsMalloc_8u(initSize) : nullptr;
    if (!fftSpecMemory || !fftWork ||
        ipp::ippsFFTInit_C_32fc(&fftSpec, order, ipp::IPP_FFT_DIV_FWD_BY_N, ipp::ippFFTHintFast, fftSpecMemory,
                                init) != ipp::ippStsNoErr)
        fftSpec = nullptr;
    ipp::ippsFree(init);
}

void CFFTRenderer::freeFFT()
{
    ipp::ippsFree(fftSpecMemory);
    ipp::ippsFree(fftWork);
    fftSpecMemory = fftWork = nullptr;
    fftSpec = nullptr;
}

void CFFTRenderer::setFFTSize(int32_t size)
{
    if (size < 2)
        return;
    fftSize = size;
    display.assign(size_t(size), -200.0f);
    current.assign(size_t(size), -range);
    peaks.assign(size_t(size), -200.0f);
    holds.assign(size_t(size), 0);
    freeFFT();
    createFFT(int32_t(std::log(double(size)) / std::log(2.0)));
    analysisFrame.lock();
    for (Ostra::CNChannelBuffer* buffer : {&workBuffer, &magnitudeBuffer, &inputBuffer, &analysisFrame})
        buffer->allocate(size_t(2 * size), 1);
    framePending.store(false, std::memory_order_release);
    analysisFrame.unlock();
    fillPosition = 0;
    hop = std::min(size, 2048);
    reset();
}

void CFFTRenderer::reset()
{
    std::fill(display.begin(), display.end(), -200.0f);
    std::fill(peaks.begin(), peaks.end(), -200.0f);
    std::fill(holds.begin(), holds.end(), uint8_t(0));
    std::fill(current.begin(), current.end(), -range);
    Core::Threads::ScopedLock guard(&spectrogramLock);
    SpectrogramNode* node = oldestColumn;
    for (int32_t i = 0; node && i < spectrogramColumns; ++i, node = node->next) {
        node->column->pixelsChanged = true;
        node->column->ctx.clearTransparent();
    }
}

void CFFTRenderer::resetPeaks()
{
    for (size_t i = peaks.size(); i-- > 0;) {
        peaks[i] = display[i];
        holds[i] = 100;
    }
}

void CFFTRenderer::copyBuffers(const CFFTRenderer* other)
{
    if (!other || other == this)
        return;
    display = other->display;
    current = other->current;
    peaks = other->peaks;
    holds = other->holds;
}

// Intake -------------------------------------------------------------------------------------

void CFFTRenderer::pushSamples(const float* samples, int count, CView* view)
{
    pushSamplesStereo(samples, nullptr, count, view);
}

void CFFTRenderer::pushSamplesStereo(const float* first, const float* second, int count, CView* view)
{
    float* input = inputBuffer.getChannel(0);
    if (!first || !input)
        return;
    while (count > 0) {
        const int n = std::min(fftSize - fillPosition, count);
        float* at = input + fillPosition;
        ipp::ippsCopy_32f(first, at, n);
        if (second) {
            ipp::ippsAdd_32f_I(second, at, n);
            ipp::ippsMulC_32f(at, 0.5f, at, n);
            second += n;
        }
        first += n;
        count -= n;
        fillPosition += n;
        if (fillPosition < fftSize)
            continue;
        // The GUI side only tries this lock and holds it for one copy, so the wait stays short.
        analysisFrame.lock();
        ipp::ippsCopy_32f(input, analysisFrame.getChannel(0), fftSize);
        framePending.store(true, std::memory_order_release);
        analysisFrame.unlock();
        fillPosition = fftSize - hop;
        if (fillPosition > 0)
            ipp::ippsMove_32f(input + hop, input, fillPosition);
        if (view)
            view->setDirty(true);
    }
}

// Analysis -----------------------------------------------------------------------------------

bool CFFTRenderer::processFrame()
{
    if (!framePending.load(std::memory_order_acquire) || !analysisFrame.tryLock())
        return false;
    const int32_t n = fftSize;
    float* work = workBuffer.getChannel(0);
    const float* frame = analysisFrame.getChannel(0);
    const float step = 1.0f / float(n - 1);
    for (int32_t i = 0; i < n; ++i) {
        const float a = std::cos(2.0f * std::numbers::pi_v<float> * float(i) * step);
        const float w = a * (0.16f * a - 0.5f) + 0.34f;
        work[2 * i] = w * frame[i];
        work[2 * i + 1] = 0.0f;
    }
    framePending.store(false, std::memory_order_release);
    // The frame is copied: the audio side may write the next one while this one is analysed.
    analysisFrame.unlock();

    float* magnitude = magnitudeBuffer.getChannel(0);
    ipp::ippsZero_32f(magnitude, n);
    auto* complex = reinterpret_cast<ipp::Ipp32fc*>(work);
    if (fftSpec)
        ipp::ippsFFTFwd_CToC_32fc_I(complex, fftSpec, fftWork);
    ipp::ippsMagnitude_32fc(complex, magnitude, n);
    for (int32_t i = 0; i < n; ++i)
        current[size_t(i)] = std::max(-range, std::min(100.0f, 20.0f * std::log10(magnitude[i]) + 40.0f));
    return true;
}

// Spectrum -----------------------------------------------------------------------------------

void CFFTRenderer::draw(CDrawContext* context, const CRect& rect)
{
    processFrame();
    if (bandMode)
        return;
    drawSpectrum(context, rect);
}

void CFFTRenderer::drawSpectrum(CDrawContext* context, const CRect& rect)
{
    for (size_t i = 0; i < display.size(); ++i) {
        const float v = std::max(-range, current[i]);
        if (v > display[i])
            display[i] = v;
        else
            display[i] = display[i] + 1e-24f + (v - display[i]) * 0.1f;
    }
    context->setLineWidth(1.0);
    // A mirrored spectrum may be shorter than this renderer's own size.
    const int32_t bins = std::min(fftSize / 2, int32_t(display.size()));
    drawCurve(context, display.data(), bins, fftSize, rect, true, lineColour, fillColour);

    if (!peakHoldEnabled)
        return;
    const int32_t count = std::min(peakBinCount, int32_t(peaks.size()));
    bool rose = false;
    for (int32_t i = 0; i < count; ++i) {
        if (display[size_t(i)] > peaks[size_t(i)]) {
            peaks[size_t(i)] = display[size_t(i)];
            holds[size_t(i)] = 10;
            rose = true;
        }
    }
    if (rose)
        std::fill(holds.begin(), holds.begin() + count, uint8_t(10));
    for (int32_t i = 0; i < count; ++i) {
        if (holds[size_t(i)] > 0)
            --holds[size_t(i)];
        else
            peaks[size_t(i)] = peaks[size_t(i)] + 1e-24f + (display[size_t(i)] - peaks[size_t(i)]) * 0.05f;
    }
    context->setLineWidth(0.5);
    drawCurve(context, peaks.data(), count, fftSize, rect, false, lineColour, fillColour);
}

float CFFTRenderer::spanSteps() const { return (std::log(highest / 10.0f) - std::log(lowest / 10.0f)) / kLn102; }

void CFFTRenderer::drawCurve(CDrawContext* context, const float* values, int32_t count, int32_t size,
                             const CRect& rect, bool fill, const CColor& line, const CColor& fillCol)
{
    const float* table = cosineCrossfadeTable();
    const float binWidth = sampleRate / float(size);
    const int32_t W = int32_t(rect.right - rect.left);
    const double H = rect.bottom - rect.top;
    const float F = W > 0 ? spanSteps() / float(W) : 0.0f;
    const float R = levelRange();

    CGraphicsPath path(context, true);
    path.moveTo(float(rect.left), float(rect.bottom));
    for (int32_t i = 0; i < W; ++i) {
        const float f = lowest * std::pow(1.02f, float(i) * F);
        const float K = f / binWidth;
        const int32_t k = int32_t(K);
        const float L = (k >= 0 && k < count) ? values[k] : -range;
        const float M = (k + 1 < count && k + 1 >= 0) ? values[k + 1] : L;
        const int index = int((K - float(k)) * float(kTableSize)) % kTableSize;
        const float value = L + (M - L) * table[index < 0 ? index + kTableSize : index];
        const double y = rect.bottom - double(value + R) / double(R) * H;
        path.lineTo(float(std::floor(rect.left + i) + 0.5), float(std::floor(y) + 0.5));
    }
    if (fill) {
        path.lineTo(float(rect.right), float(rect.bottom));
        path.lineTo(float(rect.left), float(rect.bottom));
        path.closePath();
    }
    context->setFrameColor(line);
    path.fillGradientRect(CPoint(0, rect.top), CPoint(0, rect.bottom), fillCol,
                          CColor(fillCol.red, fillCol.green, fillCol.blue, uint8_t(float(fillCol.alpha) * 0.2f)), 1.0f);
    path.drawPath(fill ? kDrawFilledAndStroked : kDrawStroked, fill, true);
}

// Grid ---------------------------------------------------------------------------------------

void CFFTRenderer::drawGrid(CDrawContext* context, const CRect& rect)
{
    context->setLineWidth(1.0);
    context->setFrameColor(gridColour);
    context->drawRect(rect, kDrawStroked);
    context->setLineWidth(1.0);
    context->setFontColor(labelColour);
    context->setFont(&standardFont, 8.0, 0, -1);

    const double innerWidth = rect.right - 1 - rect.left;
    const double innerHeight = rect.bottom - 1 - rect.top;
    const float S = spanSteps();
    char text[32];

    if (bandMode) {
        const float c = float(rect.right - rect.left) / float(bandCount - 1);
        context->setFrameColor(gridColour);
        for (int32_t b = 2; b <= 30 && b < bandCount; b += 2) {
            const float x = float(rect.left) + c / 2.0f + float(b) * c;
            context->drawLine(x, rect.top + 1, x, rect.bottom - 1);
            context->drawString(kBandLabels[b], CRect(x - 12, rect.bottom + 1, x + 12, rect.bottom + 12), true,
                                kCenterText);
        }
    } else {
        auto xOf = [&](double f) {
            return std::floor(rect.left + (std::log(std::min(double(highest), f) / 10.0) - std::log(lowest / 10.0)) /
                                              double(kLn102) * innerWidth / double(S)) +
                   0.5;
        };
        static constexpr double kMajor[] = {25, 50, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
        double previous = 25;
        for (double major : kMajor) {
            const int32_t d = int32_t(major - previous);
            if (d > 0) {
                context->setFrameColor(gridColour);
                for (int32_t j = 1; j <= 5; ++j) {
                    const double x = xOf(previous + double(d) / 6.0 * j);
                    context->drawLine(x, rect.top, x, rect.bottom);
                }
            }
            const double x = xOf(major);
            context->setFrameColor(majorColour);
            context->drawLine(x, rect.top, x, rect.bottom);
            if (gridOptions & kGridFrequencyLabels) {
                if (major >= 1000)
                    std::snprintf(text, sizeof text, "%.0f kHz", major / 1000.0);
                else
                    std::snprintf(text, sizeof text, "%.0f Hz", major);
                const double half = std::trunc(context->getStringWidth(text) * 0.5);
                double left = x - half, right = x + half;
                if (left < rect.left) {
                    right += rect.left - left;
                    left = rect.left;
                } else if (right > rect.right) {
                    left -= right - rect.right;
                    right = rect.right;
                }
                const bool inside = gridOptions & kGridFrequencyLabelsInside;
                const double top = inside ? rect.bottom - 12 : rect.bottom;
                context->setFontColor(labelColour);
                context->drawString(text, CRect(left, top, right, top + 12), true, kCenterText);
            }
            previous = major;
        }
    }

    if (gridOptions & kGridLevelLines) {
        const float R = levelRange();
        context->setFrameColor(gridColour);
        for (int32_t level = -12; level >= -84 && float(level) >= -R; level -= 12) {
            const double y = rect.bottom - double(float(level) + R) / double(R) * innerHeight;
            if (gridOptions & kGridLevelLabels) {
                std::snprintf(text, sizeof text, "%idb", level);
                const CRect box = (gridOptions & kGridLevelLabelsInside)
                                      ? CRect(rect.left, y - 6, rect.left + 21, y + 6)
                                      : CRect(rect.left - 22, y - 6, rect.left - 1, y + 6);
                context->drawString(text, box, true, kCenterText);
            }
            context->drawLine(rect.left, std::floor(y) + 0.5, rect.right, std::floor(y) + 0.5);
        }
    }
}

void CFFTRenderer::drawGridCached(CDrawContext* context, const CRect& rect, bool force)
{
    const double width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (force || gridCacheDirty) {
        gridCache.setSize(std::trunc(width), std::trunc(height + 12));
        drawGrid(&gridCache.ctx, CRect(0, 0, width, height));
        gridCache.pixelsChanged = true;
        gridCacheDirty = false;
    }
    gridCache.draw(context, CRect(rect.left, rect.top, rect.right, rect.bottom + 12), CPoint(0, 0));
}

// Spectrogram --------------------------------------------------------------------------------

void CFFTRenderer::deleteRing()
{
    SpectrogramNode* node = oldestColumn;
    for (int32_t i = 0; node && i < spectrogramColumns; ++i) {
        SpectrogramNode* next = node->next;
        delete node->column;
        delete node;
        node = next;
    }
    oldestColumn = newestColumn = nullptr;
    spectrogramColumns = 0;
}

void CFFTRenderer::setupSpectrogram(int32_t columns, int32_t height)
{
    Core::Threads::ScopedLock guard(&spectrogramLock);
    deleteRing();
    SpectrogramNode* first = nullptr;
    SpectrogramNode* last = nullptr;
    for (int32_t i = 0; i < columns; ++i) {
        auto* node = new SpectrogramNode{nullptr, new CBitmap()};
        node->column->setSize(1, height);
        if (last)
            last->next = node;
        else
            first = node;
        last = node;
    }
    if (last)
        last->next = first;
    oldestColumn = first;
    newestColumn = last;
    spectrogramColumns = std::max(columns, 0);
    spectrogramEnabled = true;
}

void CFFTRenderer::clearSpectrogram()
{
    Core::Threads::ScopedLock guard(&spectrogramLock);
    spectrogramEnabled = false;
    deleteRing();
}

void CFFTRenderer::updateSpectrogramColumn()
{
    Core::Threads::ScopedLock guard(&spectrogramLock);
    if (!spectrogramEnabled || !oldestColumn)
        return;
    newestColumn = newestColumn->next;
    oldestColumn = oldestColumn->next;
    CBitmap* column = newestColumn->column;
    column->ctx.clearTransparent();
    column->pixelsChanged = true;

    const float* magnitude = magnitudeBuffer.getChannel(0);
    const int32_t h = int32_t(column->getHeight());
    const float S = spanSteps();
    const float R = levelRange();
    const float binWidth = sampleRate / float(fftSize);
    for (int32_t j = 0; j < h; ++j) {
        const float f = lowest * std::pow(1.02f, float(j) * S / float(h));
        const float K = f / binWidth;
        const int32_t k = std::min(fftSize - 1, int32_t(std::floor(K)));
        const float d = k < fftSize ? 20.0f * std::log10(magnitude[k]) + 40.0f : -range;
        const float e = k + 1 < fftSize ? 20.0f * std::log10(magnitude[k + 1]) + 40.0f : d;
        float v = ((d + (K - float(k)) * (e - d)) * 0.9f + R) / R * 255.0f;
        // Silence is -inf dB: clamp before converting, so it paints black.
        v = std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 255.0f);
        const CColor colour(clampByte(int(v)), uint8_t(std::min(v * 2.0f, 255.0f)), uint8_t(std::min(v * 4.0f, 255.0f)),
                            255);
        column->ctx.setFrameColor(colour);
        // The software context blends the pixel in the row above the point: h - j lands row 0 on
        // the bottom pixel row.
        column->ctx.drawPointXY(0, h - j, colour);
    }
}

void CFFTRenderer::drawSpectrogram(CDrawContext* context, const CRect& rect)
{
    if (processFrame() && spectrogramEnabled)
        updateSpectrogramColumn();
    Core::Threads::ScopedLock guard(&spectrogramLock);
    if (!spectrogramEnabled)
        return;
    context->setDrawMode(kAdditiveDrawMode);
    SpectrogramNode* node = oldestColumn;
    for (int32_t i = 0; node && i < spectrogramColumns; ++i, node = node->next)
        node->column->drawAlphaBlend(context, CRect(rect.left + i, rect.top, rect.left + i + 1, rect.bottom),
                                     CPoint(0, 0), 200);
    context->setDrawMode(kNormalDrawMode);
}

// Band sums ----------------------------------------------------------------------------------

int CFFTRenderer::sumBins(const float* source, float* destination, int a, int m, int b, int c)
{
    if (a < m || a <= 0 || m <= 0)
        return -1;
    b = std::max(b, 0);
    const double s = double(std::min(a - 1, c) - b) / double(m);
    for (int i = 0; i < m; ++i) {
        double start = b + i * s;
        if (start < 0)
            start = b;
        float sum = 0.0f;
        for (int k = int(start); double(k) <= start + s && k < a; ++k)
            sum += source[k];
        destination[i] = sum;
    }
    return 0;
}

int CFFTRenderer::thirdOctaveBands(const float* source, float* destination, int a, double x)
{
    static constexpr double kCentres[31] = {20,   25,   31,   40,   50,   63,   80,    100,   125,   160,  200,
                                            250,  315,  400,  500,  630,  800,  1000,  1250,  1600,  2000, 2500,
                                            3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};
    if (a < 31 || x <= 0)
        return -1;
    int previousLast = 0;
    for (int band = 0; band < 31; ++band) {
        const double c = kCentres[band];
        const double h = c * 0.2599210498948732 / 2.0;
        int first = int((c - h) / x * a);
        const int last = int((c + h) / x * a);
        if (first < previousLast)
            first = previousLast + 1;
        if (first < 0 || last < 0)
            return -1;
        float sum = 0.0f;
        for (int k = first; k <= last && k < a; ++k)
            sum += source[k];
        destination[band] = sum;
        previousLast = last;
    }
    return 0;
}

}  // namespace Merra
