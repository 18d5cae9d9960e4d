/*
 * Draws windows, title bands, buttons and message text from fixed colours and offsets relative to
 * the rectangle passed in. Each method sets the colours, line widths and fonts it relies on, so
 * the calls share no state of their own. Small helpers return moved or shrunken copies of a
 * rectangle, and one static object serves all users through a global pointer.
 */
#include "source/editor/widgets/CQuorvelLookAndFeel.h"

#include "lib/Merra_CColor.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"

namespace Merra {

namespace {

CRect shifted(CRect r, double dx, double dy)
{
    r.left += dx, r.right += dx;
    r.top += dy, r.bottom += dy;
    return r;
}

// A negative amount enlarges the rectangle: -2 turns 10..50 into 8..52, as the hover outline uses
// it.
CRect inset(const CRect& r, double by) { return CRect(r.left + by, r.top + by, r.right - by, r.bottom - by); }

// A gradient's start and end points: straight down the rectangle.
CRect downwards(const CRect& r) { return CRect(r.left, r.top, r.left, r.bottom); }

const CColor kWhite(255, 255, 255, 255);
const CColor kLightEdge(255, 255, 255, 160);

}  // namespace

void CQuorvelLookAndFeel::drawWindowBackground(CDrawContext* context, const CRect& rect)
{
    context->resetClipRect();
    context->setFillColor(CColor(0, 0, 0, 160));
    context->drawRect(rect, kDrawFilled);
    // The shadow goes first so that the body covers their overlap. For a window from 100 to 300 it
    // spans 110 to 310, leaving 10 pixels showing.
    context->setFillColor(CColor(0, 0, 0, 100));
    context->drawRoundRect(shifted(rect, 10, 10), 2.0f, kDrawFilled);
    context->setLineWidth(0.5);
    context->fillRectLinearGradient(downwards(rect), CColor(74, 74, 64, 255), CColor(32, 32, 32, 255), 1.0);
    context->setFrameColor(kLightEdge);
    context->drawRect(rect, kDrawFilledAndStroked);
}

void CQuorvelLookAndFeel::drawWindowTitle(CDrawContext* context, const char* title, const CRect& windowRect)
{
    // The band is 22 pixels high and starts a pixel inside the window: a top of 50 gives 51 to 73.
    const CRect band(windowRect.left + 1, windowRect.top + 1, windowRect.right - 1, windowRect.top + 23);
    const CColor grey(76, 76, 76, 255);
    context->setFrameColor(grey);
    context->setFillColor(grey);
    context->drawRoundRectCorners(band, 1.0f, 1.0f, 0.0f, 0.0f, kDrawFilledAndStroked);
    context->setFont(&kFontOswald, 16.0, 1, -1);
    context->setFontColor(kWhite);
    context->drawString(title, band, true, kCenterText);
}

void CQuorvelLookAndFeel::drawButton(CDrawContext* context, const char* text, const CRect& rect, int32_t state)
{
    // The state is a set of bits, so a button can be pressed and hovered at once.
    const bool pressed = (state & kButtonPressed) != 0;
    context->setLineWidth(1.0);
    context->setFrameColor(CColor(0, 0, 0, 255));
    context->drawRoundRect(rect, 0.0f, kDrawStroked);
    if (state & kButtonHovered) {
        context->setLineWidth(0.5);
        context->setFrameColor(getSkinFile()->kDisplayTextColor);
        context->drawRoundRect(inset(rect, -2.0), 2.0f, kDrawStroked);
    }
    context->setLineWidth(0.5);
    if (pressed)
        context->fillRectLinearGradient(downwards(rect), CColor(54, 54, 54, 255), CColor(32, 32, 32, 255), 1.0);
    else
        context->fillRectLinearGradient(downwards(rect), CColor(84, 84, 84, 255), CColor(42, 42, 42, 255), 1.0);
    context->setFrameColor(kLightEdge);
    context->drawRect(inset(rect, 1.0), kDrawFilled);
    context->drawRect(inset(rect, 2.0), kDrawStroked);
    context->setFont(&standardFont, 12.0, 1, -1);
    context->setFontColor(kWhite);
    context->drawString(text, pressed ? shifted(rect, 0, 1) : rect, true, kCenterText);
}

void CQuorvelLookAndFeel::drawMessageText(CDrawContext* context, const CRect& rect, const char* text, int32_t)
{
    // The text band has a fixed height of 90 pixels, whatever the rectangle's bottom is.
    const CRect band(rect.left, rect.top + 30, rect.right, rect.top + 120);
    context->setFont(&kFontOswald, 16.0, 1, -1);
    context->setFontColor(kWhite);
    context->drawStringMultiLine(text, band, true, kCenterText);
}

}  // namespace Merra

namespace {

// Built by the module's static initialisers, before any editor can exist.
Merra::CQuorvelLookAndFeel quorvelLookAndFeel;

}  // namespace

// A namespace-scope const is local to its source file by default; the header's extern declaration
// makes this one visible to others.
Merra::CQuorvelLookAndFeel* const gQuorvelLookAndFeel = &quorvelLookAndFeel;
