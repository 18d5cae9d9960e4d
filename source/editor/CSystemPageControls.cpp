/*
 * Paints the system page's controls through one shared routine and turns mouse input on them into
 * listener calls. Each draw override hands its rectangle, text and lit state to that routine and
 * then clears the dirty flag, so handlers that change a state mark the control dirty again. The
 * select control reports on release, while the tuning field reports on a middle click and at each
 * drag step. Tuning drags run through a dragger that works on a 0 to 1 position between the
 * field's limits.
 */
#include "source/editor/CSystemPageControls.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Controls/Merra_CMenuItem.h"
#include "lib/Merra_CDrawContext.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/EditorFonts.h"

namespace Merra {

namespace {

// The product is computed as int and capped before narrowing: 100 becomes 200, while 200 gives 400
// and is held at 255 instead of wrapping to 144.
uint8_t doubledChannel(uint8_t channel) { return uint8_t(std::min(255, channel * 2)); }

}  // namespace

void drawSystemPageControl(CDrawContext* context, const CRect& rect, const char* text, bool lit)
{
    const CSkinFile::shapeinfo_item_t& item = getSkinFile()->systemItem;
    // A copy, so that doubling leaves the skin's shared item as it is; alpha is not doubled.
    CColor fill = item.fill;
    if (lit) {
        fill.red = doubledChannel(fill.red);
        fill.green = doubledChannel(fill.green);
        fill.blue = doubledChannel(fill.blue);
    }
    context->setFrameColor(item.frame);
    context->setFillColor(fill);
    context->setLineWidth(item.width);
    context->drawRect(rect, kDrawFilledAndStroked);
    context->setFont(&kFontRoboto, double(item.font.size), item.font.face);
    context->setFontColor(item.font.color);
    context->drawString(text ? text : "", rect, true, kCenterText);
}

// ---- Row menu -----------------------------------------------------------------------------------

CMyContextMenu::CMyContextMenu(const CRect& size, CFrame* frame, CControlListener* listener)
    : CCustomOptionMenu(size, frame, listener, nullptr, 0)
{
}

void CMyContextMenu::draw(CDrawContext* context)
{
    const CMenuItem* current = getCurrent();
    drawSystemPageControl(context, getViewSize(), current ? current->getTitle() : "", false);
    setDirty(false);
}

// ---- Select control -----------------------------------------------------------------------------

CSelectControl::CSelectControl(const CRect& size, CFrame* frame, CControlListener* listener)
    : CControl(size, frame, listener, 0)
{
}

void CSelectControl::draw(CDrawContext* context)
{
    drawSystemPageControl(context, getViewSize(), title, pressed);
    setDirty(false);
}

CMouseEventResult CSelectControl::onMouseDown(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    pressed = true;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CSelectControl::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/)
{
    // Held so that a dialog that rebuilds the page cannot pull the control away mid-call.
    remember();
    // A release without a press before it reports nothing. The flag is still set during the call,
    // so a listener that asks isPressed gets true.
    if (pressed && getListener())
        getListener()->valueChanged(this);
    pressed = false;
    setDirty(true);
    // Comes last: this may drop the final reference, so no member may be used after it.
    forget();
    return kMouseEventHandled;
}

bool CSelectControl::isTypeOf(const char* className) const
{
    return className && (std::strcmp(className, "CSelectControl") == 0 || CControl::isTypeOf(className));
}

// ---- Content button -----------------------------------------------------------------------------

CSyspageButton::CSyspageButton(const CRect& size, CControlListener* listener, const char* title)
    : CSimpleTextButton(size, listener, title)
{
}

void CSyspageButton::draw(CDrawContext* context)
{
    drawSystemPageControl(context, getViewSize(), getLabel().c_str(), isOn());
    setDirty(false);
}

// ---- Tuning field -------------------------------------------------------------------------------

TuneTextEdit::TuneTextEdit(const CRect& size, CFrame* frame, CControlListener* listener, float minimum,
                           float maximum)
    : Merra_TextEdit(size, frame, 0, "", nullptr, 0, nullptr), minValue(minimum), maxValue(maximum)
{
    setListener(listener);
    dragger.init(CValueDragger::kVertical);
}

void TuneTextEdit::draw(CDrawContext* context)
{
    // The platform edit covers the field while text is typed.
    if (!isEditing())
        drawSystemPageControl(context, getViewSize(), getText(), false);
    setDirty(false);
}

// Stores the value first and then replaces the text, so 440 reads "440.000".
void TuneTextEdit::setValue(float value)
{
    CTextEdit::setValue(value);
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", double(value));
    setText(text);
}

CMouseEventResult TuneTextEdit::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Tested before the double click, so a middle double click resets as well; no drag starts
    // here.
    if (buttons & kMButton) {
        setValue(kDefaultTuning);
        if (CControlListener* listener = getListener())
            listener->valueChanged(this);
        return kMouseEventHandled;
    }
    if (buttons & kDoubleClick)
        return Merra_TextEdit::onMouseDown(where, buttons);
    dragging = true;
    const float range = maxValue - minValue;
    // The dragger works on a 0 to 1 position: with limits 420 and 460, a value of 440 starts at 20
    // / 40 = 0.5. Equal limits start at 0 rather than divide by zero.
    dragger.beginDrag(range != 0.0f ? (getValue() - minValue) / range : 0.0f, where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult TuneTextEdit::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!dragging)
        return Merra_TextEdit::onMouseMoved(where, buttons);
    dragger.drag(where, buttons);
    // The inverse of the mapping in onMouseDown: with limits 420 and 460, a position of 0.75 gives
    // 420 + 0.75 * 40 = 450.
    setValue(minValue + dragger.getValue() * (maxValue - minValue));
    if (CControlListener* listener = getListener())
        listener->valueChanged(this);
    updateHint(nullptr);
    if (CFrame* frame = getFrame())
        frame->setCursor(3);
    return kMouseEventHandled;
}

CMouseEventResult TuneTextEdit::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    dragging = false;
    return Merra_TextEdit::onMouseUp(where, buttons);
}

}  // namespace Merra
