/*
 * Builds a page laid over the editor: a container with an optional title strip as its child.
 * Construction, setVisible, showOverlay and hideOverlay all go through setVisibleRecursive, so the
 * strip and other children follow the container's state. Presses and moves reach the children
 * first, and one that none of them handles is claimed here. Without a strip the header pointer
 * stays null, so the title setters test it before use.
 */
#include "source/editor/CEditorOverlay.h"

#include <cstring>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorDrawing.h"
#include "source/editor/EditorFonts.h"

namespace Merra {

namespace {

// A null class name matches nothing instead of reaching strcmp.
bool isNamed(const char* className, const char* name) { return className && std::strcmp(className, name) == 0; }

}  // namespace

// ---- Header -------------------------------------------------------------------------------------

CEditorOverlayHeader::CEditorOverlayHeader(const CRect& size) : CTextLabel(size, nullptr, nullptr, 0)
{
    setTransparency(true);
}

void CEditorOverlayHeader::draw(CDrawContext* context)
{
    CSkinFile* skin = getSkinFile();
    context->setFont(&kFontOswald, double(skin->displayLabelFont.size), 1);
    context->setFontColor(skin->kDisplayTextColor);
    const char* title = getText();
    // The font is set before this because the width is measured with the context's current font. A
    // title 60 wide in a strip from 0 to 200 gives width 64 and centre 100, so the brackets run
    // from 68 to 132.
    const double width = double(context->getStringWidth(title) + 4.0f);
    const double centre = (viewSize_.left + viewSize_.right) / 2.0;
    const CRect box(centre - width / 2.0, viewSize_.top, centre + width / 2.0, viewSize_.bottom);
    context->setLineWidth(1.0);
    context->setFrameColor(skin->kDisplayColor4);
    drawCornerBrackets(context, box, 7, 4);
    context->drawString(title, viewSize_, true, kCenterText);
    setDirty(false);
}

bool CEditorOverlayHeader::isTypeOf(const char* className) const
{
    return isNamed(className, "CEditorOverlayHeader") || isNamed(className, "CView");
}

// ---- Overlay ------------------------------------------------------------------------------------

CEditorOverlay::CEditorOverlay(const CRect& size, CFrame* frame, bool withHeader) : CViewContainer(size, frame, nullptr)
{
    if (withHeader) {
        header = new CEditorOverlayHeader(CRect(0, 0, size.getWidth(), CEditorOverlayHeader::kHeight));
        addView(header);
    }
    // Comes after addView so that the recursive call hides the header as well.
    setVisibleRecursive(false, true);
}

void CEditorOverlay::setVisible(bool visible) { setVisibleRecursive(visible, true); }

CMouseEventResult CEditorOverlay::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult answer = CViewContainer::onMouseDown(where, buttons);
    // Only the unhandled answer is replaced; any other result from the children goes back to the
    // caller unchanged.
    return answer == kMouseEventNotHandled ? kMouseEventHandled : answer;
}

CMouseEventResult CEditorOverlay::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult answer = CViewContainer::onMouseMoved(where, buttons);
    return answer == kMouseEventNotHandled ? kMouseEventHandled : answer;
}

bool CEditorOverlay::isTypeOf(const char* className) const
{
    return isNamed(className, "CEditorOverlay") || isNamed(className, "CViewContainer") ||
           isNamed(className, "CView");
}

void CEditorOverlay::hideOverlay()
{
    setVisibleRecursive(false, true);
    // An overlay that is not attached has no frame to repaint.
    if (CFrame* frame = getFrame())
        frame->setDirty(true);
}

void CEditorOverlay::showOverlay() { setVisibleRecursive(true, true); }

void CEditorOverlay::setTitle(const char* text)
{
    if (header)
        header->setText(text);
}

void CEditorOverlay::setHeaderFont(CFontDesc* font, int32_t size)
{
    if (header)
        header->setFont(font, size);
}

void CEditorOverlay::setHeaderFontColor(const CColor& colour)
{
    if (header)
        header->setFontColor(colour);
}

void CEditorOverlay::setHeaderSize(const CRect& rect)
{
    if (header) {
        // The drawn rectangle and the mouse area are separate settings, so both get the same
        // rectangle to stay in step.
        header->setViewSize(rect, true);
        header->setMouseableArea(rect);
    }
}

}  // namespace Merra
