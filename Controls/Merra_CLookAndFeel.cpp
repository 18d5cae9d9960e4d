/*
 * Paints the default look of windows, buttons, panels and menu items through a drawing context,
 * and estimates the size of menu items. Nothing is kept between calls: the rectangle, text, item
 * and state bits say what to draw. Clip changes are undone before a method returns, but colours,
 * fonts and line widths stay changed on the context, so later drawing has to set its own.
 * drawButton chooses between plain context calls and drawButtonNVG, which talks to nanovg
 * directly. A window's background has to be drawn before its title, because it would cover the
 * bar.
 */
#include "Controls/Merra_CLookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Controls/Merra_CMenuItem.h"
#include "lib/Merra_CColor.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CDrawContext_GL.h"
#include "lib/Merra_CFontDesc.h"
#include "platform/gui/vector/NanoVG.h"
#include "source/editor/CondensedFont.h"

namespace Merra {

namespace {

// Puts the edges on pixel centres, half a unit inside the whole-numbered rectangle, so thin lines
// do not straddle two pixels: 10.3..50.7 becomes 10.5..49.5.
CRect aligned(const CRect& r)
{
    return CRect(std::floor(r.left) + 0.5, std::floor(r.top) + 0.5, std::floor(r.right) - 0.5,
                 std::floor(r.bottom) - 0.5);
}

CRect moved(CRect r, double dx, double dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

nvg::NVGcolor rgba(int r, int g, int b, int a)
{
    return nvg::nvgRGBA(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a));
}

// One shared instance with static lifetime: callers of getDefault() must not delete it.
CLookAndFeel defaultLookAndFeel;

}  // namespace

CLookAndFeel* CLookAndFeel::getDefault()
{
    return &defaultLookAndFeel;
}

void CLookAndFeel::drawWindowBackground(CDrawContext* context, const CRect& rect)
{
    const CRect shadow = moved(rect, 5, 5);
    // Within the clip of the paint: a shadow drawn beyond it would darken, paint by paint, what
    // the paint does not draw again.
    CRect shadowClip = shadow;
    shadowClip.bound(context->getClipRectLocal());
    const CRect saved = context->getClipRect(shadowClip);
    context->fillRectGradient2(shadow, 10.0f, 10.0f, CColor(0, 0, 0, 100), CColor(0, 0, 0, 5));
    context->drawRoundRect(shadow, 2.0f, kDrawFilled);
    // The old clip has to return before the window itself is drawn. For a window at 0..100 the
    // shadow covers 5..105, and its clip would cut off the window's first 5 columns and rows.
    context->setClipRect(saved);

    // An opaque ground under the gradient's translucent top: nothing of the page shows through.
    context->setFillColor(CColor(138, 138, 138, 255));
    context->drawRect(rect, kDrawFilled);
    // The gradient's rectangle has no width: it describes a line from top to bottom, not an area.
    context->fillRectLinearGradient(CRect(rect.left, rect.top, rect.left, rect.bottom), CColor(255, 255, 255, 180),
                                    CColor(138, 138, 138, 255), 1.0);
    context->setFrameColor(kColorBlack);
    context->setLineWidth(1.0);
    context->drawRoundRect(rect, 2.0f, kDrawAsBefore);
}

void CLookAndFeel::drawWindowTitle(CDrawContext* context, const char* title, const CRect& windowRect)
{
    // One unit inside the window on three sides, which keeps the bar off the outline from
    // drawWindowBackground. A window 200 wide at the origin gets a bar from (1, 1) to (199, 23).
    const CRect bar(windowRect.left + 1, windowRect.top + 1, windowRect.right - 1, windowRect.top + 23);
    const CColor barColour(76, 76, 0, 255);
    context->setFrameColor(barColour);
    context->setFillColor(barColour);
    context->drawRoundRectCorners(bar, 1.0f, 1.0f, 0.0f, 0.0f, kDrawFilledAndStroked);
    context->setFont(nullptr, 12.0, 0, -1);
    context->setFontColor(CColor(255, 220, 0, 255));
    context->drawString(title, bar, true, kCenterText);
}

void CLookAndFeel::drawButton(CDrawContext* context, const char* text, const CRect& rect, int32_t state)
{
    // drawButtonNVG casts the system context without checking it, so both conditions must hold
    // first: an OpenGL context and a handle that is not null. This plain path shows only the
    // pressed state, not hovering.
    if (dynamic_cast<CDrawContext_GL*>(context) && context->getSystemContext()) {
        drawButtonNVG(context, text, rect, state);
        return;
    }
    CRect a = aligned(rect);
    const CRect gradient(a.left, a.top, a.left, a.bottom);
    const CColor light(255, 255, 255, 180);
    const CColor dark(138, 138, 138, 255);
    context->fillRectLinearGradient(gradient, light, dark, 2.0);
    context->setFrameColor(kColorBlack);
    context->setLineWidth(0.5);
    const bool pressed = (state & kButtonPressed) != 0;
    if (pressed) {
        context->drawLine(a.left, a.top, a.right, a.top);
        // Swapping the two colours makes the pressed face look sunken.
        context->fillRectLinearGradient(gradient, dark, light, 2.0);
    }
    context->setFrameColor(kColorBlack);
    context->setLineWidth(0.5);
    context->drawRoundRect(a, 1.0f, kDrawAsBefore);
    if (pressed) {
        context->setFrameColor(CColor(0, 0, 0, 120));
        context->setLineWidth(0.5);
        context->drawLine(a.left, a.top + 1, a.right, a.top + 1);
        // The label moves with the press: its black copy goes from offset 0 to 1 and its white
        // copy from -1 to 0.
        a = moved(a, 1, 1);
    }
    context->setFont(nullptr, 16.0, 0, -1);
    context->setFontColor(kColorBlack);
    context->drawString(text, a, true, kCenterText);
    a = moved(a, -1, -1);
    context->setFontColor(kColorWhite);
    context->drawString(text, a, true, kCenterText);
}

void CLookAndFeel::drawButtonNVG(CDrawContext* context, const char* text, const CRect& rect, int32_t state)
{
    auto* vg = static_cast<nvg::NVGcontext*>(context->getSystemContext());
    // These calls bypass the drawing context, so its offset has to be added by hand.
    const float x = float(rect.left + context->offset.x);
    const float y = float(rect.top + context->offset.y);
    const float w = float(rect.right - rect.left);
    const float h = float(rect.bottom - rect.top);

    nvg::NVGcolor base = rgba(32, 32, 32, 255);
    // Pressed is tested first and wins when both bits are set.
    if (state & kButtonPressed)
        base = rgba(64, 72, 64, 255);
    else if (state & kButtonHovered)
        base = rgba(48, 48, 48, 255);

    nvg::nvgBeginPath(vg);
    nvg::nvgRoundedRect(vg, x + 1, y + 1, w - 2, h - 2, 3.0f);
    nvg::nvgFillColor(vg, base);
    nvg::nvgFill(vg);
    // nanovg keeps the path after a fill, so the same shape is filled again with a faint sheen,
    // light at the top and dark at the bottom.
    nvg::nvgFillPaint(vg, nvg::nvgLinearGradient(vg, x, y, x, y + h, rgba(255, 255, 255, 32), rgba(0, 0, 0, 32)));
    nvg::nvgFill(vg);

    // A new path, or the stroke would also trace the body. Half a unit further out than the body,
    // its radius is half a unit larger to keep the corners concentric.
    nvg::nvgBeginPath(vg);
    nvg::nvgRoundedRect(vg, x + 0.5f, y + 0.5f, w - 1, h - 1, 3.5f);
    nvg::nvgStrokeColor(vg, rgba(0, 0, 0, 48));
    nvg::nvgStroke(vg);

    // A button without text is complete with its body and outline.
    if (!text)
        return;
    // The condensed face is known to nanovg once that description has been selected on this
    // context (menus do it); until then the standard font's face stands in.
    const char* face = condensedFont.getName();
    if (!face || nvg::nvgFindFont(vg, face) == -1)
        face = standardFont.getName();
    // When neither face is known, nanovg's current face stays selected.
    if (face && nvg::nvgFindFont(vg, face) != -1)
        nvg::nvgFontFace(vg, face);
    nvg::nvgFontSize(vg, 20.0f);
    // Measured only after face and size are set, because nanovg measures with its current text
    // state. A label of 40 in a width of 100 starts at x + 30; one that is too wide sticks out
    // equally on both sides.
    const float textWidth = nvg::nvgTextBounds(vg, 0.0f, 0.0f, text, nullptr, nullptr);
    nvg::nvgTextAlign(vg, nvg::NVG_ALIGN_LEFT | nvg::NVG_ALIGN_MIDDLE);
    const float tx = x + (w - textWidth) / 2.0f;
    // The dark copy goes first and one unit higher, so the light text lies over it with a dark
    // upper edge.
    nvg::nvgFillColor(vg, rgba(0, 0, 0, 160));
    nvg::nvgText(vg, tx, y + h / 2.0f - 1.0f, text, nullptr);
    nvg::nvgFillColor(vg, rgba(255, 255, 255, 160));
    nvg::nvgText(vg, tx, y + h / 2.0f, text, nullptr);
}

void CLookAndFeel::drawMessageText(CDrawContext* context, const CRect& rect, const char* text, int32_t)
{
    // A fixed band 90 high that ignores the bottom of rect, so the box should be at least 120 high
    // to contain it.
    const CRect band(rect.left, rect.top + 30, rect.right, rect.top + 120);
    context->setFont(nullptr, 16.0, 1, -1);
    context->setFontColor(kColorBlack);
    context->drawStringMultiLine(text, band, true, kCenterText);
}

void CLookAndFeel::drawPanel(CDrawContext* context, const CRect& rect)
{
    // Clipping to the panel cuts off whatever the 2-wide outline would paint beyond its edge.
    const CRect saved = context->getClipRect(rect);
    context->setLineWidth(2.0);
    context->setFrameColor(CColor(22, 22, 27, 255));
    context->setFillColor(CColor(48, 48, 52, 255));
    context->drawRoundRect(rect, 2.0f, kDrawFilledAndStroked);
    context->setClipRect(saved);
}

void CLookAndFeel::drawMenuItem(CDrawContext* context, const CRect& rect, CMenuItem* item, int32_t state)
{
    if (!item)
        return;
    if (item->isSeparator()) {
        context->setLineWidth(0.5);
        const float cy = float(rect.top + (rect.bottom - rect.top) / 2.0);
        // Snapped to a pixel centre: a row from 10 to 15 gives 12.5. The white line one unit lower
        // and to the right makes the groove look engraved.
        const float y0 = float(int32_t(cy)) + 0.5f;
        context->setFrameColor(kColorBlack);
        context->drawLine(rect.left, y0, rect.right - 1, y0);
        context->setFrameColor(kColorWhite);
        context->drawLine(rect.left + 1, y0 + 1, rect.right, y0 + 1);
        return;
    }
    // Titles return early and so never show a check mark, hover or submenu arrow.
    if (item->isTitle()) {
        context->setFrameColor(CColor(0, 0, 0, 0));
        context->fillRectLinearGradient(CRect(rect.left, rect.top, rect.left, rect.bottom), CColor(0, 0, 0, 100),
                                        kColorBlack, 0.5);
        context->drawRoundRect(rect, 2.0f, kDrawAsBefore);
        context->setFont(&condensedFont, 18.0, 1, -1);
        context->setFontColor(kColorWhite);
        context->drawString(item->getTitleText(), rect, true, kCenterText);
        return;
    }
    const bool enabled = item->isEnabled();
    CColor textColour(40, 40, 40, 180);
    if (enabled) {
        // A checked item keeps its green ground when hovered, since hovering is looked at only for
        // unchecked ones. Disabled items show neither.
        if (item->isChecked()) {
            context->setFillColor(CColor(0, 255, 0, 60));
            context->drawRoundRect(aligned(rect), 2.0f, kDrawFilled);
            const double h = rect.bottom - rect.top;
            context->setFillColor(kColorBlack);
            // Both sides come to h - 8, so the mark is a circle at any height. In a row of 23 it
            // ends at left + 19, just before the text at left + 21.
            context->drawEllipse(CRect(rect.left + 4, rect.top + 5, rect.left + h - 4, rect.bottom - 3), kDrawFilled);
        } else if (state & kMenuHovered) {
            context->setFillColor(CColor(255, 255, 255, 60));
            context->drawRoundRect(aligned(rect), 2.0f, kDrawFilled);
        }
        textColour = kColorBlack;
    }
    context->setFont(&condensedFont, 17.0, 0, 0);
    context->setFontColor(textColour);
    // The whole box is shifted by 21, not narrowed, so its right edge lies beyond the row.
    context->drawString(item->getTitleText(), CRect(rect.left + 21, rect.top + 1, rect.right + 21, rect.bottom + 1),
                        true, kLeftText);
    if (item->getSubmenu()) {
        context->setFillColor(enabled ? kColorBlack : CColor(0, 0, 0, 40));
        // Corner points as x, y pairs in fractions of the target rectangle: kRight has its tip at
        // (1, 0.5), kLeft at (0, 0.5).
        static const double kRight[] = {0, 0, 0, 1, 1, 0.5};
        static const double kLeft[] = {1, 0, 0, 0.5, 1, 1};
        context->drawPolygonInRect((state & kMenuOpensLeft) ? kLeft : kRight, 3, true,
                                   CRect(rect.right - 10, rect.top + 4, rect.right - 2, rect.bottom - 6), kDrawFilled,
                                   true);
    }
}

// Either output may be null and is then skipped; a null item leaves both untouched.
void CLookAndFeel::getMenuItemSize(CMenuItem* item, int32_t* width, int32_t* height)
{
    if (!item)
        return;
    if (item->isSeparator()) {
        if (width)
            *width = 10;
        if (height)
            *height = 5;
        return;
    }
    if (height)
        *height = 23;
    // An estimate from the length in bytes, not a measurement, so characters of several bytes
    // count more than once. The title text must not be null.
    const float n = float(std::strlen(item->getTitleText()));
    if (width)
        *width = int32_t((std::max(8.0f * n, 90.0f) + 20.0f) * 1.15f);
}

}  // namespace Merra
