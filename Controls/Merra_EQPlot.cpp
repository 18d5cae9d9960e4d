#include "Controls/Merra_EQPlot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CGraphicsPath.h"

namespace Merra {

namespace {
constexpr float kLn102 = 0.01980261f;  // ln 1.02
}

Merra_EQPlot::Merra_EQPlot() : maxPosition(axisPosition(18000.0f)) { std::fill(bandEnabled, bandEnabled + kMaxBands, true); }

float Merra_EQPlot::axisPosition(float frequency) { return std::log(frequency / 10.0f) / kLn102; }

void Merra_EQPlot::setBandCount(int32_t count)
{
    if (count == bandCount || count < 0)
        return;
    bandCount = count;
    bands.resize(size_t(count) + 1);
    bandKinds.resize(size_t(count), 0);
}

void Merra_EQPlot::setBandType(int32_t band, int32_t kind)
{
    bandKinds[size_t(band)] = kind;
    bands[size_t(band)].stale = true;
}

void Merra_EQPlot::setBandFrequency(int32_t band, float frequency)
{
    bands[size_t(band)].frequency = frequency;
    bands[size_t(band)].stale = true;
}

void Merra_EQPlot::setBandGain(int32_t band, float gain)
{
    bands[size_t(band)].gain = gain;
    bands[size_t(band)].stale = true;
}

void Merra_EQPlot::setBandQ(int32_t band, float width)
{
    bands[size_t(band)].width = width;
    bands[size_t(band)].stale = true;
}

void Merra_EQPlot::setBandEnabled(int32_t band, bool enabled)
{
    bandEnabled[band] = enabled;
    sumStale = true;
}

void Merra_EQPlot::setEnabled(bool enabled)
{
    if (enabled)
        sumStale = true;
}

void Merra_EQPlot::setRange(float newRange)
{
    range = newRange;
    sumStale = true;
}

void Merra_EQPlot::setDisplayMode(int32_t newClosed)
{
    closed = newClosed;
    sumStale = true;
}

void Merra_EQPlot::setMinFrequency(float frequency) { minFrequency = frequency; }

void Merra_EQPlot::setMaxFrequency(float frequency)
{
    maxFrequency = frequency;
    maxPosition = axisPosition(frequency);
}

float Merra_EQPlot::frequencyAt(float x, float width)
{
    return minFrequency * std::pow(1.02f, x * (maxPosition - axisPosition(minFrequency)) / width);
}

void Merra_EQPlot::computeBand(Band& band, int32_t kind, float width)
{
    const double omega = 2.0 * std::numbers::pi * std::max(10.0, double(band.frequency)) / kPlotSampleRate;
    const double s = std::sin(omega), c = std::cos(omega);
    const double A = std::pow(10.0, double(band.gain) / 40.0);
    const double w = band.width;
    double a0 = 1.0;
    switch (kind) {
    case kPeaking: {
        const double alpha = s * std::sinh(0.34657359027997264 * w * omega / s);
        b0 = 1 + alpha * A, b1 = -2 * c, b2 = 1 - alpha * A;
        a0 = 1 + alpha / A, a1 = -2 * c, a2 = 1 - alpha / A;
        break;
    }
    case kLowShelf: {
        const double T = s * std::sqrt(A) / w;
        b0 = A * ((A + 1) - (A - 1) * c + T), b1 = 2 * A * ((A - 1) - (A + 1) * c), b2 = A * ((A + 1) - (A - 1) * c - T);
        a0 = (A + 1) + (A - 1) * c + T, a1 = -2 * ((A - 1) + (A + 1) * c), a2 = (A + 1) + (A - 1) * c - T;
        break;
    }
    case kHighShelf: {
        const double T = s * std::sqrt(A) / w;
        b0 = A * ((A + 1) + (A - 1) * c + T), b1 = -2 * A * ((A - 1) + (A + 1) * c), b2 = A * ((A + 1) + (A - 1) * c - T);
        a0 = (A + 1) - (A - 1) * c + T, a1 = 2 * ((A - 1) - (A + 1) * c), a2 = (A + 1) - (A - 1) * c - T;
        break;
    }
    case kLowPass:
    case kHighPass: {
        const double alpha = s / (2 * w);
        const double sign = kind == kLowPass ? -1.0 : 1.0;
        b0 = (1 + sign * c) / 2, b1 = -sign * (1 + sign * c), b2 = b0;
        a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    }
    default:
        b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        break;
    }
    b0 /= a0, b1 /= a0, b2 /= a0, a1 /= a0, a2 /= a0;

    band.response.resize(size_t(width / float(columnStep) + 1.0f), 0.0f);
    if (width > 0) {
        for (int32_t x = 0; float(x) < width; x += columnStep) {
            const double f = frequencyAt(float(x), width);
            const double sn = std::sin(std::numbers::pi * f / kPlotSampleRate);
            const double phi = 4.0 * sn * sn;
            const double numerator = (b0 + b1 + b2) * (b0 + b1 + b2) + phi * (b0 * b2 * (phi - 4) - b1 * (b0 + b2));
            const double denominator = (1 + a1 + a2) * (1 + a1 + a2) + phi * (a2 * (phi - 4) - a1 * (a2 + 1));
            float value = float(10.0 * std::log10(numerator) - 10.0 * std::log10(denominator));
            if (value > -0.01f && value < 0.01f)
                value = 0.0f;
            band.response[size_t(x / columnStep)] = value;
        }
    }
    band.stale = false;
    sumStale = true;
    ++bandComputations;
}

void Merra_EQPlot::computeCurve(CDrawContext* context, const CRect& rect)
{
    const float width = float(rect.right - rect.left);
    const double height = rect.bottom - rect.top;
    if (width > float(points.size())) {
        points.resize(size_t(width) + 1);
        sumStale = true;
    }
    for (int32_t i = 0; i < bandCount; ++i)
        if (bands[size_t(i)].stale)
            computeBand(bands[size_t(i)], bandKinds[size_t(i)], width);

    const int32_t n = int32_t(width / float(columnStep));
    if (sumStale) {
        for (int32_t j = 0; j < n; ++j) {
            double product = 1.0;
            for (int32_t i = 0; i < bandCount && i < kMaxBands; ++i) {
                const Band& band = bands[size_t(i)];
                if (bandEnabled[i] && int32_t(band.response.size()) >= n)
                    product *= std::pow(10.0, double(band.response[size_t(j)]) / 20.0);
            }
            points[size_t(j)] = CPoint(rect.left + double(j * columnStep),
                                       rect.top + height * (range - 20.0 * std::log10(product)) / (2.0 * range));
        }
        sumStale = false;
    }
    if (points.empty())
        return;
    const double centre = rect.top + height / 2.0;
    points[0] = CPoint(rect.left - 10.0, centre);
    const size_t last = std::min(points.size() - 1, size_t(std::max(0.0f, width)));
    points[last] = CPoint(rect.right + 10.0, centre);

    CGraphicsPath path(context, true);
    path.moveToPoint(points[0]);
    for (int32_t j = 0; j <= n && size_t(j) < points.size(); ++j)
        path.lineToPoint(points[size_t(j)]);
    if (closed)
        path.closePath();
    if (gradientFill) {
        const CColor fill = context->getFillColor();
        context->fillRectLinearGradient(CRect(0, rect.top, 0, rect.bottom), CColor(fill.red, fill.green, fill.blue, 120),
                                        CColor(fill.red, fill.green, fill.blue, 12), 1.0);
        path.drawPath(kDrawFilledAndStroked, false, true);
    } else {
        path.drawPath(kDrawStroked, false, true);
    }
}

}  // namespace Merra
