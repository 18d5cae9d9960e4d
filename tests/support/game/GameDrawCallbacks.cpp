#include "support/game/GameDrawCallbacks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "source/game/engine/CBitmap.h"

namespace gametest {

using Zapfield::CColor;
using Zapfield::CRect;

namespace {

std::string format(const char* pattern, auto... values)
{
    char text[256];
    std::snprintf(text, sizeof(text), pattern, values...);
    return text;
}

std::string colorText(const char* op, const CColor& c)
{
    return format("%s %d %d %d %d", op, c.red, c.green, c.blue, c.alpha);
}

std::string rectText(const char* op, const CRect& r, int style)
{
    return format("%s %g %g %g %g %d", op, double(r.left), double(r.top), double(r.right), double(r.bottom), style);
}

bool fills(int style) { return style != 1; }
bool outlines(int style) { return style == 1 || style == 2; }

bool insideRect(double x, double y, double left, double top, double right, double bottom)
{
    return x >= left && x < right && y >= top && y < bottom;
}

bool insideEllipse(double x, double y, double left, double top, double right, double bottom)
{
    const double rx = (right - left) / 2;
    const double ry = (bottom - top) / 2;
    if (rx <= 0 || ry <= 0)
        return false;
    const double dx = (x - (left + rx)) / rx;
    const double dy = (y - (top + ry)) / ry;
    return dx * dx + dy * dy < 1.0;
}

// The distance of a point from the segment, when its foot lies between the ends (butt ends).
bool nearSegment(double x, double y, double x1, double y1, double x2, double y2, double halfWidth)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double length2 = dx * dx + dy * dy;
    if (length2 == 0)
        return false;
    const double t = ((x - x1) * dx + (y - y1) * dy) / length2;
    if (t < 0 || t > 1)
        return false;
    const double px = x1 + t * dx - x, py = y1 + t * dy - y;
    return px * px + py * py <= halfWidth * halfWidth;
}

}  // namespace

// ---- Recording -------------------------------------------------------------------------------

void RecordingDrawCallback::setFontColor(const CColor& color)
{
    calls.push_back(colorText("setFontColor", color));
}

void RecordingDrawCallback::setFont(Zapfield::FontHandle font, int size, int style)
{
    calls.push_back(format("setFont %p %d %d", static_cast<void*>(font), size, style));
}

void RecordingDrawCallback::drawString(const char* text, const CRect& area, int align)
{
    calls.push_back(rectText((std::string("drawString \"") + (text ? text : "(null)") + "\"").c_str(), area, align));
}

void RecordingDrawCallback::setFillColor(const CColor& color) { calls.push_back(colorText("setFillColor", color)); }

void RecordingDrawCallback::setFrameColor(const CColor& color) { calls.push_back(colorText("setFrameColor", color)); }

void RecordingDrawCallback::setLineWidth(float width) { calls.push_back(format("setLineWidth %g", double(width))); }

void RecordingDrawCallback::drawRect(const CRect& rect, int style)
{
    calls.push_back(rectText("drawRect", rect, style));
}

void RecordingDrawCallback::drawEllipse(const CRect& rect, int style)
{
    calls.push_back(rectText("drawEllipse", rect, style));
}

void RecordingDrawCallback::drawLine(float x1, float y1, float x2, float y2)
{
    calls.push_back(format("drawLine %g %g %g %g", double(x1), double(y1), double(x2), double(y2)));
}

void RecordingDrawCallback::drawBitmap(Zapfield::CBitmap* bitmap, const CRect& destination, Zapfield::CPoint offset,
                                       float alpha)
{
    calls.push_back(format("drawBitmap %p %g %g %g %g from %g %g alpha %g", static_cast<void*>(bitmap),
                           double(destination.left), double(destination.top), double(destination.right),
                           double(destination.bottom), double(offset.x), double(offset.y), double(alpha)));
}

// ---- Raster ----------------------------------------------------------------------------------

RasterDrawCallback::RasterDrawCallback() : pixels_(size_t(kWidth) * kHeight, CColor{0, 0, 0, 0}) {}

CColor RasterDrawCallback::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
        return CColor{0, 0, 0, 0};
    return pixels_[size_t(y) * kWidth + size_t(x)];
}

int RasterDrawCallback::paintedPixels() const
{
    const CColor none{0, 0, 0, 0};
    return int(std::count_if(pixels_.begin(), pixels_.end(), [&](const CColor& c) { return !(c == none); }));
}

void RasterDrawCallback::blend(int x, int y, const CColor& color, double opacity)
{
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
        return;
    CColor& target = pixels_[size_t(y) * kWidth + size_t(x)];
    const double a = color.alpha / 255.0 * opacity;
    auto mix = [a](uint8_t source, uint8_t destination) {
        return uint8_t(std::lround(source * a + destination * (1.0 - a)));
    };
    target.red = mix(color.red, target.red);
    target.green = mix(color.green, target.green);
    target.blue = mix(color.blue, target.blue);
    target.alpha = uint8_t(std::lround(color.alpha * opacity + target.alpha * (1.0 - a)));
}

template <typename Inside>
void RasterDrawCallback::fill(const CRect& bounds, const CColor& color, Inside inside)
{
    const int x0 = std::max(0, int(std::floor(bounds.left)) - 1);
    const int y0 = std::max(0, int(std::floor(bounds.top)) - 1);
    const int x1 = std::min(kWidth, int(std::ceil(bounds.right)) + 1);
    const int y1 = std::min(kHeight, int(std::ceil(bounds.bottom)) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (inside(x + 0.5, y + 0.5))
                blend(x, y, color);
}

void RasterDrawCallback::setFontColor(const CColor& color) { fontColor_ = color; }

void RasterDrawCallback::setFont(Zapfield::FontHandle font, int size, int)
{
    font_ = font;
    fontSize_ = size;
}

void RasterDrawCallback::drawString(const char* text, const CRect& area, int align)
{
    if (text)
        texts.push_back({text, area, align, font_, fontSize_, fontColor_});
}

void RasterDrawCallback::setFillColor(const CColor& color) { fillColor_ = color; }

void RasterDrawCallback::setFrameColor(const CColor& color) { frameColor_ = color; }

void RasterDrawCallback::setLineWidth(float width) { lineWidth_ = width; }

void RasterDrawCallback::drawShape(const CRect& r, int style, ShapeTest inside)
{
    if (fills(style))
        fill(r, fillColor_, [&](double x, double y) { return inside(x, y, r.left, r.top, r.right, r.bottom); });
    if (outlines(style)) {
        // A band of the line width centred on the shape's edge.
        const double h = lineWidth_ / 2.0;
        const CRect outer{float(r.left - h), float(r.top - h), float(r.right + h), float(r.bottom + h)};
        fill(outer, frameColor_, [&](double x, double y) {
            return inside(x, y, r.left - h, r.top - h, r.right + h, r.bottom + h) &&
                   !inside(x, y, r.left + h, r.top + h, r.right - h, r.bottom - h);
        });
    }
}

void RasterDrawCallback::drawRect(const CRect& rect, int style) { drawShape(rect, style, insideRect); }

void RasterDrawCallback::drawEllipse(const CRect& rect, int style) { drawShape(rect, style, insideEllipse); }

void RasterDrawCallback::drawLine(float x1, float y1, float x2, float y2)
{
    const double h = lineWidth_ / 2.0;
    const CRect bounds{float(std::min(x1, x2) - h), float(std::min(y1, y2) - h), float(std::max(x1, x2) + h),
                       float(std::max(y1, y2) + h)};
    fill(bounds, frameColor_, [&](double x, double y) { return nearSegment(x, y, x1, y1, x2, y2, h); });
}

void RasterDrawCallback::drawBitmap(Zapfield::CBitmap* bitmap, const CRect& d, Zapfield::CPoint offset, float alpha)
{
    if (!bitmap)
        return;
    const double opacity = double(int(alpha) & 0xFF) / 255.0;
    const int width = bitmap->getWidth(), height = bitmap->getHeight();
    const int x0 = std::max(0, int(std::floor(d.left))), y0 = std::max(0, int(std::floor(d.top)));
    const int x1 = std::min(kWidth, int(std::ceil(d.right))), y1 = std::min(kHeight, int(std::ceil(d.bottom)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (!insideRect(x + 0.5, y + 0.5, d.left, d.top, d.right, d.bottom))
                continue;
            const int sx = int(std::floor(offset.x + (x + 0.5 - d.left)));
            const int sy = int(std::floor(offset.y + (y + 0.5 - d.top)));
            if (sx >= 0 && sy >= 0 && sx < width && sy < height)
                blend(x, y, bitmap->getPixel(sx, sy), opacity);
        }
}

}  // namespace gametest
