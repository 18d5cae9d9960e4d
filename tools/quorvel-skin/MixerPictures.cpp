#include "MixerPictures.h"

#include <cmath>

#include "PictureDrawing.h"
#include "lib/Merra_CDrawContext.h"

namespace skintool {

namespace {

using Merra::CColor;
using Merra::CRect;

// The faders' track: 20 pixels at the top above 0 dB up to +6, a fifth power down to -90.
constexpr double kZeroSpan = 20.0;
constexpr double kTopDb = 6.0;
constexpr double kBottomDb = -90.0;
constexpr double kAmberDb = -6.0;

const CColor kMeterGreen(70, 200, 110, 255);
const CColor kMeterAmber(240, 180, 60, 255);
const CColor kMeterRed(235, 70, 60, 255);
const CColor kMeterGap(16, 18, 22, 255);

// The dB a row stands for, h pixels below the top of a track of the length.
double dbOfRow(double h, double length)
{
    if (h < kZeroSpan)
        return (1.0 - h / kZeroSpan) * kTopDb;
    const double x = ((length - kZeroSpan) - (h - kZeroSpan)) / (length - kZeroSpan);
    return (1.0 - std::pow(x, 0.2)) * kBottomDb;
}

}  // namespace

// A bar wider than high lights from the left: quiet at the left end, 0 dB near the right.
void drawHorizontalMeterPicture(Merra::CDrawContext& ctx, const Picture& picture)
{
    const int width = picture.width;
    ctx.clear(kMeterGap);
    for (int x = 0; x < width; ++x) {
        // Segments of two columns from the left: the right column of each is the gap.
        if (x % 2 == 1)
            continue;
        const double db = dbOfRow(width - x - 0.5, width);
        const CColor colour = db > 0.0 ? kMeterRed : db > kAmberDb ? kMeterAmber : kMeterGreen;
        for (int y = 0; y < picture.frameHeight; ++y) {
            const bool edge = y == 0 || y == picture.frameHeight - 1;
            ctx.setFillColor(edge ? mix(colour, kMeterGap, 0.3) : colour);
            ctx.drawRect(CRect(x, y, x + 1, y + 1), Merra::kDrawFilled);
        }
    }
}

void drawMeterPicture(Merra::CDrawContext& ctx, const Picture& picture)
{
    if (picture.width > picture.frameHeight) {
        drawHorizontalMeterPicture(ctx, picture);
        return;
    }
    const int height = picture.frameHeight;
    ctx.clear(kMeterGap);
    for (int y = 0; y < height; ++y) {
        // Segments of two rows from the bottom: the upper row of each is the gap.
        if ((height - 1 - y) % 2 == 1)
            continue;
        const double db = dbOfRow(y + 0.5, height);
        CColor colour = db > 0.0 ? kMeterRed : db > kAmberDb ? kMeterAmber : kMeterGreen;
        // A little brighter in the middle of the bar.
        for (int x = 0; x < picture.width; ++x) {
            const bool edge = x == 0 || x == picture.width - 1;
            ctx.setFillColor(edge ? mix(colour, kMeterGap, 0.3) : colour);
            ctx.drawRect(CRect(x, y, x + 1, y + 1), Merra::kDrawFilled);
        }
    }
}

void drawMixerStripWells(Merra::CDrawContext& ctx, const Picture& picture, const Palette& palette)
{
    if (picture.segments.size() < 3)
        return;
    const CRect& left = picture.segments[0];
    const CRect& right = picture.segments[1];
    const CRect& column = picture.segments[2];
    for (const CRect& meter : {left, right})
        if (meter.getHeight() > 0)
            roundPanel(ctx, CRect(meter.left - 1, meter.top - 1, meter.right + 1, meter.bottom + 1), 1.0, kMeterGap,
                       palette.frame);
    // The groove spans the track, which the left meter's ends mark.
    const double cx = std::floor((column.left + column.right) / 2.0);
    roundPanel(ctx, CRect(cx - 2, left.top - 2, cx + 2, left.bottom + 2), 2.0, kMeterGap, palette.frame);
}

void drawFaderHandle(Merra::CDrawContext& ctx, const Picture& picture, const Palette& palette)
{
    ctx.clearTransparent();
    const double w = picture.width;
    const double h = picture.frameHeight;
    roundPanel(ctx, CRect(0, 0, w, h), 2.0, mix(palette.raised, palette.text, 0.55), palette.panel);
    // The groove marks the value: three rows below the cap's top.
    ctx.setFillColor(palette.panel);
    ctx.drawRect(CRect(2, 3, w - 2, 4), Merra::kDrawFilled);
    ctx.setFillColor(palette.accent);
    ctx.drawRect(CRect(2, 4, w - 2, 5), Merra::kDrawFilled);
}

}  // namespace skintool
