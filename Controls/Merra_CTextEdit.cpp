#include "Controls/Merra_CTextEdit.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "lib/Merra_CFrame.h"

namespace Merra {

namespace {

// The length of text cut to at most limit bytes without splitting a UTF-8 sequence.
size_t cutLength(const char* text, size_t limit)
{
    size_t length = std::strlen(text);
    if (length <= limit)
        return length;
    length = limit;
    // Back off the continuation bytes of a sequence the cut would split.
    size_t lead = length;
    while (lead > 0 && (uint8_t(text[lead]) & 0xC0) == 0x80)
        --lead;
    return lead;
}

}  // namespace

CTextEdit::CTextEdit(const CRect& size, CFrame* frame, int32_t tag, const char* text, CBitmap* background,
                     uint32_t style)
    : CParamDisplay(size, frame, background, style)
{
    setTag(tag);
    storeText(text);
}

CTextEdit::CTextEdit(const CTextEdit& other)
    : CParamDisplay(other),
      password_(other.password_),
      stringToValue_(other.stringToValue_),
      textFilter_(other.textFilter_),
      textToDisplay_(other.textToDisplay_),
      maxLength_(other.maxLength_),
      editFontSize_(other.editFontSize_)
{
    std::memcpy(text_, other.text_, sizeof(text_));
}

bool CTextEdit::isTypeOf(const char* className) const
{
    if (!className)
        return false;
    for (const char* name : {"CTextEdit", "CParamDisplay", "CControl", "CView"})
        if (std::strcmp(className, name) == 0)
            return true;
    return false;
}

void CTextEdit::storeText(const char* text)
{
    const size_t length = text ? cutLength(text, size_t(kMaxTextLength)) : 0;
    if (length)
        std::memmove(text_, text, length);
    text_[length] = 0;
}

void CTextEdit::setText(const char* text)
{
    if (text) {
        char filtered[kTextCapacity] = {};
        if (textFilter_) {
            textFilter_(text, filtered);
            filtered[kTextCapacity - 1] = 0;
            text = filtered;
        }
        if (std::strcmp(text, text_) != 0)
            storeText(text);
    } else {
        text_[0] = 0;
    }
    setDirty(true);
}

void CTextEdit::getTextCopy(char* destination) const
{
    if (destination)
        std::memcpy(destination, text_, std::strlen(text_) + 1);
}

void CTextEdit::setTextToDisplay(TextToDisplayFunction function, void* userData)
{
    textToDisplay_ = function;
    setUserData(userData);
}

void CTextEdit::setMaxLength(int32_t length) { maxLength_ = std::min(length, kMaxTextLength - 1); }

void CTextEdit::setFont(CFontDesc* font, int32_t size)
{
    CParamDisplay::setFont(font, size);
    editFontSize_ = size;
}

void CTextEdit::draw(CDrawContext* context)
{
    char shown[kTextCapacity] = {};
    if (textToDisplay_) {
        textToDisplay_(text_, shown, getUserData());
    } else if (textFilter_) {
        textFilter_(text_, shown);
    } else if (CValueToStringEx format = getValueToStringFunctionEx()) {
        format(getValue(), shown, getUserData());
        shown[kTextCapacity - 1] = 0;
        storeText(shown);
    } else if (CValueToString format = getValueToStringFunction()) {
        format(getValue(), shown);
        shown[kTextCapacity - 1] = 0;
        storeText(shown);
    } else {
        std::memcpy(shown, text_, sizeof(shown));
    }
    shown[kTextCapacity - 1] = 0;
    drawText(context, shown);
    setDirty(false);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& /*where*/, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    if (getFrame() && getFrame()->getFocusView() == this)
        return kMouseEventNotHandled;
    if ((getStyle() & kDoubleClickEditStyle) && !(buttons & kDoubleClick))
        return kMouseEventNotHandled;
    clickGestureOpen_ = true;
    beginEdit();
    takeFocus();
    // A field that holds no focus has nothing to end the gesture later.
    if (!getFrame() || getFrame()->getFocusView() != this)
        looseFocus();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::looseFocus()
{
    if (!clickGestureOpen_)
        return;
    clickGestureOpen_ = false;
    endEdit();
}

}  // namespace Merra
