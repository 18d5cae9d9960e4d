#include "support/FakeTextField.h"

#include <algorithm>

#include "platform/gui/textfield/TextCodec.h"
#include "platform/gui/window/GuiEvent.h"
#include "platform/os/OsClipboard.h"

namespace gui {

namespace {

constexpr char16_t kMask = u'*';

}  // namespace

FakeTextField::FakeTextField(FakeTextFields* owner, const TextFieldRequest& request)
    : owner_(owner), request_(request), editor_(*this, request.password)
{
    editor_.setText(request.text);
    editor_.placeCaretAtEnd();
}

FakeTextField::~FakeTextField()
{
    *alive_ = false;
    if (owner_)
        owner_->forgetField(this);
    if (focused_ && handlers_.focusLost) {
        auto lost = handlers_.focusLost;
        lost();
    }
}

bool FakeTextField::setText(const std::u16string& text)
{
    editor_.setText(text);
    report({true, true, true});
    return true;
}

void FakeTextField::select(int start, int end) { editor_.select(start, end); }

void FakeTextField::takeFocus()
{
    if (focused_)
        return;
    if (owner_)
        if (FakeTextField* other = owner_->focused())
            other->loseFocus();
    focused_ = true;
}

std::u16string FakeTextField::shownText() const
{
    const std::u16string& text = editor_.buffer().text();
    if (!request_.password)
        return text;
    std::u16string shown;
    for (char16_t unit : text)
        if (unit < 0xDC00 || unit > 0xDFFF)
            shown += kMask;
    return shown;
}

void FakeTextField::report(const TextFieldEdit& edit)
{
    if (edit.changed)
        if (auto changed = handlers_.changed)
            changed();
}

void FakeTextField::setClipboard(const std::u16string& text) { os::setClipboardText(toUtf8(text, text.size() * 3)); }

std::optional<std::u16string> FakeTextField::clipboard()
{
    const std::optional<std::string> text = os::clipboardText();
    if (!text)
        return std::nullopt;
    return toUtf16(*text, text->size());
}

void FakeTextField::setPrimary(const std::u16string& text)
{
    if (owner_)
        owner_->primary_ = text;
}

std::optional<std::u16string> FakeTextField::primary() { return owner_ ? owner_->primary_ : std::nullopt; }

void FakeTextField::type(const std::string& utf8)
{
    const std::u16string units = toUtf16(utf8, utf8.size());
    std::shared_ptr<bool> alive = alive_;
    for (size_t i = 0; i < units.size() && *alive;) {
        const bool pair = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size();
        const std::u16string character = units.substr(i, pair ? 2 : 1);
        i += character.size();
        // A character that does not fit is refused, as a full native field beeps.
        report(editor_.type(character));
    }
}

void FakeTextField::press(uint32_t virtualKey, uint32_t modifiers)
{
    std::shared_ptr<bool> alive = alive_;
    if (auto keyDown = handlers_.keyDown)
        if (keyDown(virtualKey, modifiers) || !*alive)
            return;
    report(editor_.key(virtualKey, modifiers));
}

void FakeTextField::click(int index, int clicks, uint32_t modifiers)
{
    report(editor_.press(index, index, clicks, (modifiers & kModifierShift) != 0));
}

void FakeTextField::drag(int index) { report(editor_.drag(index, index)); }

void FakeTextField::release(uint32_t modifiers) { report(editor_.release((modifiers & kModifierControl) != 0)); }

void FakeTextField::rightClick()
{
    std::shared_ptr<bool> alive = alive_;
    const PopupMenu menu = editor_.contextMenu();
    PopupRequest popup;
    popup.menu = &menu;
    const int32_t choice = presentPopup(popup);
    if (*alive)
        report(editor_.command(choice));
}

void FakeTextField::middleClick(int index) { report(editor_.middleClick(index)); }

void FakeTextField::compose(const std::string& utf8, int caret) { editor_.compose(toUtf16(utf8, utf8.size()), caret); }

void FakeTextField::sendKey(uint32_t virtualKey, uint32_t modifiers, bool down)
{
    if (down)
        press(virtualKey, modifiers);
    else
        keyUps_.push_back(virtualKey);
}

void FakeTextField::loseFocus()
{
    if (!focused_)
        return;
    focused_ = false;
    editor_.cancelDrag();
    if (auto lost = handlers_.focusLost)
        lost();
}

// The maker ---------------------------------------------------------------------------------

FakeTextFields::~FakeTextFields()
{
    for (FakeTextField* field : live_)
        field->detach();
}

std::unique_ptr<TextField> FakeTextFields::make(const TextFieldRequest& request)
{
    if (refusing_)
        return nullptr;
    shown_.push_back(request);
    auto field = std::make_unique<FakeTextField>(this, request);
    live_.push_back(field.get());
    return field;
}

FakeTextField* FakeTextFields::focused() const
{
    for (FakeTextField* field : live_)
        if (field->focused())
            return field;
    return nullptr;
}

void FakeTextFields::forgetField(FakeTextField* field) { live_.erase(std::remove(live_.begin(), live_.end(), field), live_.end()); }

bool FakeTextFields::type(const std::string& utf8)
{
    FakeTextField* field = focused();
    if (!field)
        return false;
    field->type(utf8);
    return true;
}

bool FakeTextFields::press(uint32_t virtualKey, uint32_t modifiers)
{
    FakeTextField* field = focused();
    if (!field)
        return false;
    field->press(virtualKey, modifiers);
    return true;
}

bool FakeTextFields::loseFocus()
{
    FakeTextField* field = focused();
    if (!field)
        return false;
    field->loseFocus();
    return true;
}

}  // namespace gui
