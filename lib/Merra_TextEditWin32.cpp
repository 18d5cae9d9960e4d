#include "lib/Merra_TextEditWin32.h"

#include <algorithm>

#include "framework/CKeyCode.h"
#include "lib/CMerrabelEditor.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_ITextEditCallback.h"
#include "platform/gui/textfield/TextCodec.h"
#include "platform/gui/textfield/TextField.h"
#include "platform/gui/window/GuiEvent.h"
#include "platform/gui/window/NativeWindow.h"

namespace Merra {

namespace {

// Windows virtual keys.
constexpr uint32_t kKeyTab = 0x09;
constexpr uint32_t kKeyClear = 0x0C;
constexpr uint32_t kKeyReturn = 0x0D;
constexpr uint32_t kKeyEscape = 0x1B;
constexpr uint32_t kKeyPrior = 0x21;
constexpr uint32_t kKeyNext = 0x22;
constexpr uint32_t kKeyLeft = 0x25;
constexpr uint32_t kKeyUp = 0x26;
constexpr uint32_t kKeyRight = 0x27;
constexpr uint32_t kKeyDown = 0x28;

// Extra height over the font: the field's frame and margins.
constexpr double kHeightOverFont = 3.0;

gui::TextFieldColour rgb(const CColor& colour) { return {colour.red, colour.green, colour.blue}; }

gui::TextFieldAlignment fieldAlignment(int32_t alignment)
{
    if (alignment == 0)
        return gui::kTextLeft;
    if (alignment == 2)
        return gui::kTextRight;
    return gui::kTextCentre;
}

}  // namespace

Merra_TextEditWin32::Merra_TextEditWin32(os::WindowHandle parentWindow, ITextEditCallback* callback)
    : callback_(callback), parentWindow_(parentWindow)
{
    if (!callback_)
        return;
    CRect r = callback_->getEditRect();
    frame_ = callback_->getEditFrame();
    const CPoint inset = callback_->getEditInset();
    r.left += inset.x, r.right -= inset.x;
    r.top += inset.y, r.bottom -= inset.y;

    // A field as tall as its font plus its frame, centred in a taller control.
    const double fontSize = callback_->getEditFontSize();
    const double height = r.bottom - r.top;
    const double fitted = std::min(height, fontSize);
    if (height > fitted) {
        const double d = (r.bottom - kHeightOverFont - fitted - r.top) * 0.5;
        r.top += d;
        r.bottom -= d;
    }
    callback_->toWindowRect(r);
    fieldRect_ = r;

    gui::TextFieldRequest request;
    request.width = int(r.right - r.left);
    request.height = int(r.bottom - r.top);
    gui::NativeWindow* parent = parentWindow_ ? os::nativeWindow(parentWindow_) : nullptr;
    request.parent = parent;
    CMerrabelEditor* editor = frame_ ? frame_->getEditor() : nullptr;
    popup_ = !(editor && !editor->useReplacementTextEdit());
    if (popup_) {
        // The frame's window sits at its host window's client origin: the pop-up goes to the
        // same screen point over the control. Without a window the frame counts as at (0, 0).
        int originX = 0, originY = 0;
        if (parent)
            parent->screenOrigin(originX, originY);
        request.placement = gui::TextFieldPlacement::kPopup;
        request.x = int(originX + r.left);
        request.y = int(originY + r.top);
    } else {
        request.placement = gui::TextFieldPlacement::kChild;
        request.x = int(r.left);
        request.y = int(r.top);
    }
    const char* text = callback_->getEditText();
    request.text = gui::toUtf16(text ? text : "", kMaxTextUnits);
    request.alignment = fieldAlignment(callback_->getEditAlignment());
    request.password = callback_->isPasswordEdit();
    request.fontHeight = request.height - 1;
    request.bold = true;
    request.fontFace = "Arial";
    // Arial bold is Liberation Sans Bold, the standard font's bold face.
    const CFontFace& bold = standardFont.getBoldFace();
    request.fontData = bold.data;
    request.fontBytes = bold.byteCount;
    request.textColour = rgb(callback_->getEditFontColor());
    request.backColour = rgb(callback_->getEditBackColor());

    field_ = gui::createTextField(request);
    if (!field_)
        return;
    gui::TextFieldHandlers handlers;
    handlers.keyDown = [this](uint32_t key, uint32_t modifiers) { return onFieldKey(key, modifiers); };
    handlers.focusLost = [this] { onFieldFocusLost(); };
    // Only the pop-up's own window hears of changes; the frame's window does not pass them on.
    if (popup_)
        handlers.changed = [this] { onFieldChanged(); };
    field_->setHandlers(std::move(handlers));
    field_->select(0, -1);
    field_->setLimit(kInputLimit);
    field_->takeFocus();
}

Merra_TextEditWin32::~Merra_TextEditWin32()
{
    // The owner is leaving the edit already: the field's last focus loss is not its business.
    if (field_)
        field_->clearHandlers();
    field_.reset();
}

IOSTextEdit* Merra_TextEditWin32::create(os::WindowHandle parentWindow, ITextEditCallback* callback)
{
    if (!callback)
        return nullptr;
    auto* edit = new Merra_TextEditWin32(parentWindow, callback);
    if (edit->hasField())
        return edit;
    delete edit;
    return nullptr;
}

const char* Merra_TextEditWin32::getText()
{
    text_ = field_ ? gui::toUtf8(field_->text(), kMaxTextBytes) : std::string();
    return text_.c_str();
}

bool Merra_TextEditWin32::setText(const char* text)
{
    if (!field_)
        return false;
    return field_->setText(gui::toUtf16(text ? text : "", kMaxTextUnits));
}

uint32_t Merra_TextEditWin32::toWindowsKey(uint8_t virtualKey)
{
    switch (virtualKey) {
    case 3: return kKeyClear;
    case 4: return kKeyReturn;
    case 6: return kKeyEscape;
    case 11: return kKeyLeft;
    case 12: return kKeyUp;
    case 13: return kKeyRight;
    case 14: return kKeyDown;
    case 15: return kKeyPrior;
    case 16: return kKeyNext;
    default: return 0;
    }
}

int32_t Merra_TextEditWin32::sendKey(const CKeyCode& key, bool down)
{
    const uint32_t windowsKey = toWindowsKey(key.virtualKey);
    if (!windowsKey)
        return -1;
    // Return or Escape end the edit inside the call, which deletes this object.
    if (gui::TextField* field = field_.get())
        field->sendKey(windowsKey, 0, down);
    return 1;
}

int32_t Merra_TextEditWin32::onKeyDown(CKeyCode& key) { return sendKey(key, true); }

int32_t Merra_TextEditWin32::onKeyUp(CKeyCode& key) { return sendKey(key, false); }

bool Merra_TextEditWin32::onFieldKey(uint32_t virtualKey, uint32_t modifiers)
{
    ITextEditCallback* callback = callback_;
    if (!callback)
        return false;
    // Each end of the edit deletes this object inside endEditing: only locals are used after.
    switch (virtualKey) {
    case kKeyReturn:
        callback->endEditing(ITextEditCallback::kCommit);
        return true;
    case kKeyEscape:
        callback->endEditing(ITextEditCallback::kCancel);
        return true;
    case kKeyTab: {
        CFrame* frame = frame_;
        if (!frame)
            return false;
        frame->remember();
        CView* previous = frame->getFocusView();
        const bool reverse = (modifiers & gui::kModifierShift) != 0;
        callback->endEditing(ITextEditCallback::kCommit);
        // The next text field starts editing at once.
        if (frame->advanceNextFocusView(previous, reverse))
            if (CView* now = frame->getFocusView(); now && now != previous)
                now->takeFocus();
        frame->forget();
        return true;
    }
    default:
        return false;
    }
}

void Merra_TextEditWin32::onFieldChanged()
{
    if (callback_)
        callback_->editTextChanged(getText());
}

void Merra_TextEditWin32::onFieldFocusLost()
{
    if (callback_)
        callback_->endEditing(ITextEditCallback::kLostFocus);
}

}  // namespace Merra
