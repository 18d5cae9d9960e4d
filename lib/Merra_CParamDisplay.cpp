/*
 * Paints a control's value, or a text it is handed, inside its rectangle: background first, then
 * the frame or 3D edges, then the text clipped to the view. The value is formatted into a string,
 * and a ready string comes in through drawText; both paths end in drawFramed, which works from the
 * stored style bits, colours and font. Setters that change the look raise the dirty flag and
 * drawing clears it. The second display class holds its own text and paints it without drawFramed,
 * optionally with the bound parameter's unit below.
 */
#include "lib/Merra_CParamDisplay.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "CORE/CString.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"

namespace Merra {

namespace {

// Compares exactly, alpha included, so a change of opacity alone counts as a new colour and leads
// to a redraw.
bool same(const CColor& a, const CColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

}  // namespace

// Compares the characters, not the pointers; a null name matches nothing. The callers spell out
// their base classes in the list, so a change in the hierarchy has to be repeated in both isTypeOf
// methods.
bool CParamDisplay::isClassNameOneOf(const char* name, std::initializer_list<const char*> names)
{
    if (!name)
        return false;
    for (const char* n : names)
        if (std::strcmp(name, n) == 0)
            return true;
    return false;
}

CParamDisplay::CParamDisplay(const CRect& size, CFrame* frame, CBitmap* background, uint32_t style)
    : CControl(size, frame, nullptr, 0, background), style_(style), font_(&standardFont)
{
    // drawFramed paints nothing with this style, so the new display starts without a pending
    // redraw.
    if (style_ & kNoDrawStyle)
        setDirty(false);
}

// Font, callbacks and the two data pointers are shared with the source, not duplicated, so what
// they point to must outlive the copy as well.
CParamDisplay::CParamDisplay(const CParamDisplay& other)
    : CControl(other),
      valueToString_(other.valueToString_),
      valueToStringEx_(other.valueToStringEx_),
      stringToValueData_(other.stringToValueData_),
      userData_(other.userData_),
      horiAlign_(other.horiAlign_),
      style_(other.style_),
      font_(other.font_),
      textFace_(other.textFace_),
      colours_(other.colours_),
      flagA_(other.flagA_),
      flagB_(other.flagB_),
      backOffset_(other.backOffset_)
{
}

bool CParamDisplay::isTypeOf(const char* className) const
{
    return isClassNameOneOf(className, {"CParamDisplay", "CControl", "CView"});
}

// Marks the display dirty without comparing, unlike the colour setters, so setting the same font
// again also costs a redraw.
void CParamDisplay::setFont(CFontDesc* font, int32_t size)
{
    setDirty(true);
    font_ = font;
    fontSize_ = size;
}

void CParamDisplay::setFontColor(CColor colour)
{
    // Has to be worked out before the store: afterwards both colours would be equal and the redraw
    // would be lost. The other colour setters keep the same order.
    const bool changed = !same(colour, colours_.font);
    colours_.font = colour;
    if (changed)
        setDirty(true);
}

void CParamDisplay::setBackColor(CColor colour)
{
    const bool changed = !same(colour, colours_.back);
    colours_.back = colour;
    if (changed)
        setDirty(true);
}

void CParamDisplay::setFrameColor(CColor colour)
{
    const bool changed = !same(colour, colours_.frame);
    colours_.frame = colour;
    if (changed)
        setDirty(true);
}

void CParamDisplay::setShadowColor(CColor colour)
{
    const bool changed = !same(colour, colours_.shadow);
    colours_.shadow = colour;
    if (changed)
        setDirty(true);
}

void CParamDisplay::setHoriAlign(int32_t alignment)
{
    if (alignment == horiAlign_)
        return;
    horiAlign_ = alignment;
    setDirty(true);
}

// Function and data are replaced together because draw passes the one to the other. No redraw is
// requested here, so the new formatter shows at the next draw.
void CParamDisplay::setValueToStringFunctionEx(CValueToStringEx function, void* userData)
{
    valueToStringEx_ = function;
    userData_ = userData;
}

void CParamDisplay::setStyle(uint32_t style)
{
    if (style == style_)
        return;
    style_ = style;
    setDirty(true);
}

void CParamDisplay::setTextFace(int32_t face)
{
    if (face == textFace_)
        return;
    textFace_ = face;
    setDirty(true);
}

void CParamDisplay::draw(CDrawContext* context)
{
    setDirty(false);
    // Zeroed, so a formatter that writes nothing leaves an empty text, which drawFramed skips. The
    // formatter is not told the size and must stay within kTextBufferSize bytes, terminator
    // included.
    char text[kTextBufferSize] = {};
    const float value = getValue();
    // The extended formatter wins when both are set. With neither, 0.5 is shown as "0.50".
    if (valueToStringEx_)
        valueToStringEx_(value, text, userData_);
    else if (valueToString_)
        valueToString_(value, text);
    else
        std::snprintf(text, sizeof text, "%2.2f", double(value));
    // A formatter that forgot its terminator still leaves one.
    text[kTextBufferSize - 1] = 0;
    drawFramed(context, text, nullptr, false);
}

void CParamDisplay::drawText(CDrawContext* context, const char* text, CBitmap* background)
{
    drawFramed(context, text, background, false);
}

void CParamDisplay::drawFramed(CDrawContext* context, const char* text, CBitmap* background, bool multiLine)
{
    // Cleared before the early return, so a display that draws nothing does not keep asking for
    // redraws.
    setDirty(false);
    if (style_ & kNoDrawStyle || !context)
        return;
    const CRect& rect = getViewSize();
    CBitmap* bitmap = background ? background : getBackground();
    // A bitmap replaces both the fill and the plain frame, and a transparent display without one
    // gets neither. The 3D edges and the text follow in each case.
    if (bitmap) {
        if (getTransparency())
            bitmap->drawTransparent(context, rect, backOffset_);
        else
            bitmap->draw(context, rect, backOffset_);
    } else if (!getTransparency()) {
        context->setFillColor(colours_.back);
        context->drawRect(rect, kDrawFilled);
        if (!(style_ & (kNoFrame | k3DOut | k3DIn))) {
            context->setLineWidth(1.0);
            context->setFrameColor(colours_.frame);
            context->drawRect(rect, kDrawStroked);
        }
    }
    // Two open lines share the corners: for a rectangle 0, 0, 100, 20 the first runs (0,20),
    // (0,1), (99,1) and the second (99,1), (99,20), (0,20). Swapping the two colours turns raised
    // into sunken; with both bits set, k3DIn wins.
    if (style_ & (k3DIn | k3DOut)) {
        context->setLineWidth(1.0);
        const bool inset = (style_ & k3DIn) != 0;
        // As polylines: the OpenGL context strokes those, where lone moves and lines only build a path.
        const int32_t three = 3;
        const CPoint topLeft[3] = {{rect.left, rect.bottom}, {rect.left, rect.top + 1.0}, {rect.right - 1.0, rect.top + 1.0}};
        context->setFrameColor(inset ? colours_.back : colours_.frame);
        context->drawPolyline(topLeft, three);
        const CPoint bottomRight[3] = {{rect.right - 1.0, rect.top + 1.0}, {rect.right - 1.0, rect.bottom}, {rect.left, rect.bottom}};
        context->setFrameColor(inset ? colours_.frame : colours_.back);
        context->drawPolyline(bottomRight, three);
    }
    if (style_ & kNoTextStyle || !text || !*text)
        return;
    const CRect saved = context->getClipRectLocal();
    // Limited by the clip already in force, so the text cannot paint outside the area its caller
    // allowed. The saved clip is put back at the end.
    CRect clip = rect;
    clip.bound(saved);
    context->setClipRect(clip);
    const double size = fontSize_;
    const int32_t face = textFace_;
    context->setFont(font_, size, face, -1);
    const auto drawLine = [&](const CRect& box) {
        if (multiLine)
            context->drawStringMultiLine(text, box, true, horiAlign_);
        else
            context->drawString(text, box, true, horiAlign_);
    };
    // The shadow goes first, one unit right and down, so that the text covers it. The clip is
    // still the view's, which cuts the shadow at the right and bottom edges.
    if (style_ & kShadowText) {
        context->setFontColor(colours_.shadow);
        drawLine(CRect(rect.left + 1.0, rect.top + 1.0, rect.right + 1.0, rect.bottom + 1.0));
    }
    context->setFontColor(colours_.font);
    drawLine(rect);
    context->setClipRect(saved);
}

Merra_ParamDisplay::Merra_ParamDisplay(const CRect& size, CFrame* frame, CBitmap* background, uint32_t style)
    : CParamDisplay(size, frame, background, style)
{
}

Merra_ParamDisplay::Merra_ParamDisplay(const Merra_ParamDisplay& other)
    : CParamDisplay(other),
      spareName_(other.spareName_),
      option_(other.option_),
      twoLines_(other.twoLines_),
      optionB_(other.optionB_)
{
    std::memcpy(text_, other.text_, sizeof text_);
}

bool Merra_ParamDisplay::isTypeOf(const char* className) const
{
    return isClassNameOneOf(className, {"Merra_ParamDisplay", "CParamDisplay", "CControl", "CView"});
}

void Merra_ParamDisplay::setDisplayText(const char* text)
{
    // Cuts after 255 bytes and still terminates; null gives an empty text.
    std::snprintf(text_, sizeof text_, "%s", text ? text : "");
    setDirty(true);
}

// Uses the back colour, font, face and alignment but not the style bits, background bitmap or
// frame colour.
void Merra_ParamDisplay::draw(CDrawContext* context)
{
    setDirty(false);
    if (!context)
        return;
    const CRect& rect = getViewSize();
    if (!getTransparency()) {
        context->setFillColor(getBackColor());
        // Puts the edges on half units: a left edge of 10.3 becomes 10.5.
        context->drawRect(CRect(std::floor(rect.left) + 0.5, std::floor(rect.top) + 0.5,
                                std::floor(rect.right) + 0.5, std::floor(rect.bottom) + 0.5),
                          kDrawFilled);
    }
    const double size = getFontSize();
    const int32_t face = getTextFace();
    context->setFont(getFont(), size, face, -1);
    context->setFontColor(getFontColor());
    if (!twoLines_) {
        context->drawString(text_, rect, true, getHoriAlign());
        return;
    }
    // Halved as an integer: size 11 gives 5. The text goes up by h and the unit down by h, so the
    // lines stand 2h apart. Without a unit the text is still raised.
    const double h = double(getFontSize() / 2);
    context->drawString(text_, CRect(rect.left, rect.top - h, rect.right, rect.bottom - h), true, getHoriAlign());
    Ostra::IPluginParameter* parameter = getParameter();
    Core::IString* unit = parameter ? parameter->getUnit() : nullptr;
    if (unit && unit->get())
        context->drawString(unit->get(), CRect(rect.left, rect.top + h, rect.right, rect.bottom + h), true,
                            getHoriAlign());
}

}  // namespace Merra
