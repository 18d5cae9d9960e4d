/*
 * Forwards the game's drawing calls to the framework's context, converting the game's own colour,
 * rectangle and point types and its style and alignment numbers on the way. Colours, font and line
 * width act on the drawing calls that follow them, so the game must set them first.
 */
#include "source/game/host/CZFDrawCallback.h"

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "source/game/host/CZapfieldBitmap.h"

namespace Merra {

namespace {

// Both namespaces have a CColor and a CRect; the game's are spelled out with their namespace, the
// bare names are the framework's.
CColor toFramework(const Zapfield::CColor& c) { return CColor(c.red, c.green, c.blue, c.alpha); }

CRect toFramework(const Zapfield::CRect& r) { return CRect(r.left, r.top, r.right, r.bottom); }

// The game's 0 filled, 1 outline, 2 both; anything else fills.
CDrawStyle drawStyleOf(int style)
{
    switch (style) {
    case 1:
        return kDrawStroked;
    case 2:
        return kDrawFilledAndStroked;
    default:
        return kDrawFilled;
    }
}

CTextAlignment alignmentOf(int align)
{
    // 1 centres and 2 aligns right; 0 and all other values align left.
    switch (align) {
    case 1:
        return kCenterText;
    case 2:
        return kRightText;
    default:
        return kLeftText;
    }
}

}  // namespace

void CZFDrawCallback::setFontColor(const Zapfield::CColor& color) { context->setFontColor(toFramework(color)); }

// A null handle makes the context take the standard font.
void CZFDrawCallback::setFont(Zapfield::FontHandle font, int size, int style)
{
    // The handle is reinterpreted without a check, so it must really be a CFontDesc pointer.
    context->setFont(reinterpret_cast<CFontDesc*>(font), double(size), style);
}

void CZFDrawCallback::drawString(const char* text, const Zapfield::CRect& area, int align)
{
    context->drawString(text, toFramework(area), true, alignmentOf(align));
}

void CZFDrawCallback::setFillColor(const Zapfield::CColor& color) { context->setFillColor(toFramework(color)); }

void CZFDrawCallback::setFrameColor(const Zapfield::CColor& color) { context->setFrameColor(toFramework(color)); }

void CZFDrawCallback::setLineWidth(float width) { context->setLineWidth(double(width)); }

void CZFDrawCallback::drawRect(const Zapfield::CRect& rect, int style)
{
    context->drawRect(toFramework(rect), drawStyleOf(style));
}

void CZFDrawCallback::drawEllipse(const Zapfield::CRect& rect, int style)
{
    context->drawEllipse(toFramework(rect), drawStyleOf(style));
}

void CZFDrawCallback::drawLine(float x1, float y1, float x2, float y2)
{
    context->drawLine(double(x1), double(y1), double(x2), double(y2));
}

// Only the low byte of the alpha's whole part counts.
void CZFDrawCallback::drawBitmap(Zapfield::CBitmap* bitmap, const Zapfield::CRect& destination,
                                 Zapfield::CPoint offset, float alpha)
{
    if (!bitmap)
        return;
    // The cast is unchecked as well and relies on the bitmap being a CZapfieldBitmap. One without
    // a picture inside draws nothing.
    auto* picture = static_cast<CZapfieldBitmap*>(bitmap)->bitmap;
    if (!picture)
        return;
    // The offset selects the part of the picture to show, such as one cell of a strip. An alpha of
    // 255.0 gives 255 and 127.9 gives 127, but 256.0 wraps to 0, so callers should stay within 0
    // to 255.
    picture->drawAlphaBlend(context, toFramework(destination), CPoint(offset.x, offset.y),
                            uint8_t(int32_t(alpha) & 0xFF));
}

}  // namespace Merra
