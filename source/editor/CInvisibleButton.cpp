/*
 * Draws two labels side by side and turns a press on the second into a message to the frame.
 * hitTest limits the mouse to rectB, so onMouseDown needs no test of its own. The texts and the
 * message are plain pointers that must outlive the button.
 */
#include "source/editor/CInvisibleButton.h"

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorDrawing.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/IconGlyph.h"

namespace Merra {

CInvisibleButton::CInvisibleButton(const CRect& size, CFrame* frame, int32_t tag, CControlListener* listener,
                                   const CRect& a, const CRect& b, const char* first, const char* second,
                                   int32_t mode)
    : Merra_ActionButton(size, frame, listener, tag, nullptr, 0, false, 1.0f), textA(first), textB(second),
      rectA(a), rectB(b), iconMode(mode)
{
    setAlpha(1.0f);
}

bool CInvisibleButton::hitTest(const CPoint& where, const CButtonState& /*buttons*/)
{
    return where.x >= rectB.left && where.x <= rectB.right && where.y >= rectB.top && where.y <= rectB.bottom;
}

CMouseEventResult CInvisibleButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    Merra_ActionButton::onMouseDown(where, buttons);
    // Sent after the base class has dealt with the press. The press counts as handled whatever the
    // base returned.
    if (clickMessage)
        notifyFrame(this, clickMessage);
    return kMouseEventHandled;
}

void CInvisibleButton::draw(CDrawContext* context)
{
    CSkinFile* skin = getSkinFile();
    context->setFrameColor(skin->kDisplayColor4);
    context->setLineWidth(1.0);
    drawCornerBrackets(context, rectA, 7, 4);
    context->setFont(&kFontOswald, double(skin->displayLabelFont.size), 0);
    context->setFontColor(skin->kDisplayTextColor);
    CRect r = rectA;
    // The glyph takes the left end and returns where the text may start, so the label is centred
    // in what remains. r is a copy; rectA keeps its place.
    if (iconMode == kIconBeforeA)
        r.left = drawIconGlyph(context, r, float(iconSize), kGripGlyph, true);
    context->drawString(textA ? textA : "", r, true, kCenterText);
    context->setFontColor(skin->kDisplayTextColorDARK);
    r = rectB;
    if (iconMode == kIconBeforeB)
        r.left = drawIconGlyph(context, r, float(iconSize), kGripGlyph, true);
    context->drawString(textB ? textB : "", r, true, kCenterText);
    setDirty(false);
}

}  // namespace Merra
