/*
 * Draws a gain-reduction meter: a framed box, a bar that grows leftwards and a decibel scale
 * below. decibelShare() turns a linear gain into a fraction of the scale, and both the bar and the
 * ticks use it, which keeps them in step. The view repaints its box and bar when the shown gain
 * changes, while the scale lies outside its rectangle and is drawn through a separate call.
 */
#include "source/editor/fx/CGainReductionView.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"

namespace Merra {

namespace {

// The tick count, the 6 dB step in tickGains(), the labels and kScaleDb belong together: 8 steps
// of 6 dB make 48. Change one and the rest must follow.
constexpr int32_t kNumTicks = 9;
constexpr float kScaleDb = 48.0f;
const char* const kTickLabels[kNumTicks] = {"0", "-6", "-12", "-18", "-24", "-30", "-36", "-42", "-48"};

// The tick gains, computed once (a function-local static is thread-safe to initialise).
const std::array<float, kNumTicks>& tickGains()
{
    static const std::array<float, kNumTicks> gains = [] {
        std::array<float, kNumTicks> g{};
        for (int32_t i = 0; i < kNumTicks; ++i)
            g[size_t(i)] = float(std::pow(10.0, -6.0 * i * 0.05));
        return g;
    }();
    return gains;
}

}  // namespace

FXMeterLook FXMeterLook::read(const char* key, bool labelFontColour)
{
    CSkinFile* skin = getSkinFile();
    FXMeterLook look;
    look.frameColour = skin->getColor(key, ".frame_color");
    look.frameWidth = skin->getInt(key, ".frame_width");
    look.backgroundColour = skin->getColor(key, ".bg_color");
    look.barColour = skin->getColor(key, ".bar_color");
    // The default label font sets the size in both cases; the flag chooses only the colour.
    const CSkinFile::font_item_t labelFont = skin->getFont("kDefault_label_font");
    look.labelSize = labelFont.size;
    look.labelColour = labelFontColour ? labelFont.color : skin->getColor("fx_label_color");
    return look;
}

float decibelShare(float value)
{
    // Written as a negated comparison so that NaN also ends here, along with zero and negative
    // values, and never reaches log10.
    if (!(value > 0.0f))
        return 1.0f;
    // A gain of 0.5 is about -6.02 dB, so its share is about 0.125. Gains above 1 come out
    // negative and are clamped to 0.
    return std::clamp(20.0f * std::log10(value) / -kScaleDb, 0.0f, 1.0f);
}

void drawFXMeterBox(CDrawContext* context, const CRect& rect, const FXMeterLook& look)
{
    if (!context)
        return;
    context->setFrameColor(look.frameColour);
    context->setFillColor(look.backgroundColour);
    context->setLineWidth(double(look.frameWidth));
    // Edges are moved to pixel centres inside the rectangle: 10.3 to 50.8 becomes 10.5 to 49.5.
    const CRect box(std::floor(rect.left) + 0.5, std::floor(rect.top) + 0.5, std::floor(rect.right) - 0.5,
                    std::floor(rect.bottom) - 0.5);
    context->drawRect(box, look.frameWidth > 0 ? kDrawFilledAndStroked : kDrawFilled);
}

void drawFXDecibelScale(CDrawContext* context, const CRect& rect, const FXMeterLook& look)
{
    if (!context || rect.getWidth() <= 0.0)
        return;
    context->setLineWidth(1.0);
    context->setFrameColor(look.labelColour);
    context->setFontColor(look.labelColour);
    context->setFont(&kFontOswald, double(look.labelSize), 0);
    const std::array<float, kNumTicks>& gains = tickGains();
    for (int32_t i = 0; i < kNumTicks; ++i) {
        // With the right edge at 200.5 and a width of 192, the -24 dB tick has share 0.5 and lands
        // at 104.5, cut to 104.
        const double x = std::trunc(rect.right - double(decibelShare(gains[size_t(i)])) * rect.getWidth());
        context->drawLine(x, rect.bottom + 4.0, x, rect.bottom + 12.0);
        const double half = std::trunc(context->getStringWidth(kTickLabels[i]) * 0.5);
        context->drawString(kTickLabels[i],
                            CRect(x - half, rect.bottom + 14.0, x + half, rect.bottom + 12.0 + double(look.labelSize)),
                            true, kCenterText);
    }
}

CGainReductionView::CGainReductionView(const char* key) : CGainReductionView(key, false) {}

// Position and look are read from the skin once, here. No method reads them again, so new skin
// colours need a new view.
CGainReductionView::CGainReductionView(const char* key, bool labelFontColour)
    : CView(getSkinFile()->getRect(key, ".pos")), look_(FXMeterLook::read(key, labelFontColour))
{
}

void CGainReductionView::setShownGain(float gain)
{
    if (gain == gain_)
        return;
    gain_ = gain;
    setDirty(true);
}

CRect CGainReductionView::getBarRect() const
{
    const CRect& r = getViewSize();
    // A gain of exactly 0 gives no bar, whereas a tiny positive gain fills the inner width.
    if (gain_ == 0.0f)
        return CRect();
    const double right = r.right - 2.0;
    // The 2 pixel inset on each side leaves width - 4 for the bar. In a view from 0 to 100, gain
    // 0.25 (about -12 dB) has share 0.25, so the bar runs from about 74 to 98.
    const double left = right - (r.getWidth() - 4.0) * double(decibelShare(gain_));
    if (right - left <= 0.0)
        return CRect();
    return CRect(left, r.top + 2.0, right, r.bottom - 2.0);
}

void CGainReductionView::draw(CDrawContext* context)
{
    drawFXMeterBox(context, getViewSize(), look_);
    const CRect bar = getBarRect();
    if (context && bar.getWidth() > 0.0) {
        context->setFillColor(look_.barColour);
        context->drawRoundRect(bar, 1.0f, kDrawFilled);
    }
    setDirty(false);
}

void CGainReductionView::drawScale(CDrawContext* context) const { drawFXDecibelScale(context, getViewSize(), look_); }

}  // namespace Merra
