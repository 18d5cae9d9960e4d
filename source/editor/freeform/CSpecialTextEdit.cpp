/*
 * Turns vertical mouse travel into integer steps on a text field, keeping the parsed number beside
 * the text. A press rereads the number from the text, moves add to it and report the result, and
 * release ends the drag. A double click goes to text entry instead and starts no drag.
 */
#include "source/editor/freeform/CSpecialTextEdit.h"

#include <cstdio>
#include <cstdlib>

#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"

namespace Merra {

namespace {

constexpr int32_t kValueDragCursor = 3;

int32_t leadingInteger(const char* text)
{
    if (!text)
        return 0;
    // Parsing stops at the first non-digit, so "12 abc" gives 12 and text without a leading number
    // gives 0.
    const long v = std::strtol(text, nullptr, 10);
    // Where long has 64 bits, the cast alone would not keep a larger number; 3000000000 becomes
    // 2147483647.
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

CSpecialTextEdit::CSpecialTextEdit(const CSkinFile::textbox_item_t& item, CFrame* frame, const char* text,
                                   Ostra::IPluginParameter* parameter)
    : Merra_TextEdit(item.pos, frame, 0, text, nullptr, 0, parameter)
{
    setTransparency(true);
    setFont(&standardFont, static_cast<int32_t>(item.font.size));
    setFontColor(item.font.color);
    setHoriAlign(kCenterText);
    value_ = leadingInteger(getText());
}

void CSpecialTextEdit::draw(CDrawContext* context) { Merra_TextEdit::draw(context); }

void CSpecialTextEdit::setText(const char* text)
{
    Merra_TextEdit::setText(text);
    value_ = leadingInteger(getText());
}

CMouseEventResult CSpecialTextEdit::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons == kRButton)
        return kMouseEventNotHandled;
    CFrame* frame = getFrame();
    if (buttons == (kLButton | kDoubleClick)) {
        if (frame)
            frame->setFocusView(this);
        takeFocus();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    valueDragging_ = true;
    lastX_ = where.x;
    lastY_ = where.y;
    value_ = leadingInteger(getText());
    if (frame)
        frame->setCursor(kValueDragCursor);
    Merra_TextEdit::onMouseDown(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CSpecialTextEdit::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!valueDragging_)
        return Merra_TextEdit::onMouseMoved(where, buttons);
    if (CFrame* frame = getFrame())
        frame->setCursor(kValueDragCursor);
    // Screen y grows downwards, so moving up gives a positive step. The cast drops the fraction: 7
    // pixels up give 2, 2 pixels give 0.
    const auto c = static_cast<int32_t>((lastY_ - where.y) * kUnitsPerPixel);
    // Below one whole step lastY_ stays put, so slow movement accumulates until it reaches 3
    // pixels.
    if (c != 0) {
        value_ += c;
        char text[16];
        std::snprintf(text, sizeof(text), "%d", value_);
        // The callback may write a limited value back; the field shows what it wrote.
        Merra_TextEdit::setText(text);
        // A callback that calls setText on this field also resets value_, so the next step starts
        // from the limited number.
        if (dragCallback_)
            dragCallback_(text, this);
        lastX_ = where.x;
        lastY_ = where.y;
        setDirty(true);
    }
    return kMouseEventHandled;
}

CMouseEventResult CSpecialTextEdit::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    if (CFrame* frame = getFrame())
        frame->setCursor(0);
    valueDragging_ = false;
    return kMouseEventHandled;
}

}  // namespace Merra
