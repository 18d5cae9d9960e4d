/*
 * Stands in for native text fields in memory: a field keeps text, selection and focus itself and
 * reports through its handlers as keys are fed to it. The maker lists the living fields without
 * owning them and passes typing to the focused one. A handler may destroy the field that calls it,
 * so handlers are copied before the call and alive_ tells the running method whether it may go on.
 */
#include "platform/gui/textfield/FakeTextField.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gui/textfield/TextCodec.h"

namespace gui {

namespace {

// Windows virtual keys the field handles itself.
constexpr uint32_t kKeyBack = 0x08;
constexpr uint32_t kKeyEnd = 0x23;
constexpr uint32_t kKeyHome = 0x24;
constexpr uint32_t kKeyLeft = 0x25;
constexpr uint32_t kKeyRight = 0x27;
constexpr uint32_t kKeyDelete = 0x2E;
constexpr char16_t kMask = u'*';

}  // namespace

FakeTextField::FakeTextField(FakeTextFields* owner, const TextFieldRequest& request)
    : owner_(owner), request_(request), text_(request.text)
{
    selStart_ = selEnd_ = int(text_.size());
}

FakeTextField::~FakeTextField()
{
    *alive_ = false;
    // Leaves the maker's list before focusLost runs, so a handler that asks for the focused field
    // does not find this one.
    if (owner_)
        owner_->forgetField(this);
    if (focused_ && handlers_.focusLost) {
        auto lost = handlers_.focusLost;
        lost();
    }
}

bool FakeTextField::setText(const std::u16string& text)
{
    text_ = text;
    selStart_ = selEnd_ = 0;
    reportChange();
    return true;
}

// A negative end means the end of the text: in 5 units, select(1, -1) gives 1 to 5. Other values
// are clamped. The start may lie after the end; replaceSelection puts them in order.
void FakeTextField::select(int start, int end)
{
    const int size = int(text_.size());
    selStart_ = std::clamp(start, 0, size);
    selEnd_ = end < 0 ? size : std::clamp(end, 0, size);
}

void FakeTextField::takeFocus()
{
    if (focused_)
        return;
    // The other field's focusLost runs before this one counts as focused, so the maker has at most
    // one focused field.
    if (owner_)
        if (FakeTextField* other = owner_->focused())
            other->loseFocus();
    focused_ = true;
}

std::u16string FakeTextField::shownText() const
{
    return request_.password ? std::u16string(text_.size(), kMask) : text_;
}

void FakeTextField::reportChange()
{
    if (auto changed = handlers_.changed)
        changed();
}

void FakeTextField::replaceSelection(const std::u16string& with)
{
    const int from = std::min(selStart_, selEnd_), to = std::max(selStart_, selEnd_);
    text_.replace(size_t(from), size_t(to - from), with);
    selStart_ = selEnd_ = from + int(with.size());
}

void FakeTextField::type(const std::string& utf8)
{
    const std::u16string units = toUtf16(utf8, utf8.size());
    // Shares ownership of the flag, which can thus be read after the field is gone.
    std::shared_ptr<bool> alive = alive_;
    for (size_t i = 0; i < units.size() && *alive;) {
        // A surrogate pair goes in as one character, with one change report.
        const bool pair = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size();
        const std::u16string character = units.substr(i, pair ? 2 : 1);
        i += character.size();
        const size_t selected = size_t(std::abs(selEnd_ - selStart_));
        // The selection is about to be replaced, so it does not count: 10 units with 3 selected
        // and a limit of 10 take one more, as 10 - 3 + 1 = 8.
        if (text_.size() - selected + character.size() > limit_)
            continue;  // refused, as a full native field beeps
        replaceSelection(character);
        reportChange();
    }
}

void FakeTextField::press(uint32_t virtualKey, uint32_t modifiers)
{
    std::shared_ptr<bool> alive = alive_;
    // The handler sees the key first; true means it used the key up, and the field then does
    // nothing with it.
    if (auto keyDown = handlers_.keyDown)
        if (keyDown(virtualKey, modifiers) || !*alive)
            return;
    const int size = int(text_.size());
    switch (virtualKey) {
    case kKeyBack:
    case kKeyDelete:
        // With no selection, one unit before or after the caret is selected and then removed like
        // any other. At the text's end in that direction nothing changes or is reported.
        if (selStart_ == selEnd_) {
            if (virtualKey == kKeyBack && selEnd_ > 0)
                --selStart_;
            else if (virtualKey == kKeyDelete && selEnd_ < size)
                ++selEnd_;
            else
                return;
        }
        replaceSelection(u"");
        reportChange();
        return;
    case kKeyLeft:
        // A selection collapses to its near edge without a further step: from 2 to 5, Left gives 2
        // and Right gives 5, while a bare caret at 2 moves to 1 or 3.
        selStart_ = selEnd_ = std::max(0, std::min(selStart_, selEnd_) - (selStart_ == selEnd_ ? 1 : 0));
        return;
    case kKeyRight:
        selStart_ = selEnd_ = std::min(size, std::max(selStart_, selEnd_) + (selStart_ == selEnd_ ? 1 : 0));
        return;
    case kKeyHome:
        selStart_ = selEnd_ = 0;
        return;
    case kKeyEnd:
        selStart_ = selEnd_ = size;
        return;
    default:
        return;
    }
}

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
    // Cleared before the handler runs, so destroying the field in it does not report the loss a
    // second time.
    focused_ = false;
    if (auto lost = handlers_.focusLost)
        lost();
}

// The maker ---------------------------------------------------------------------------------

FakeTextFields::~FakeTextFields()
{
    // The fields belong to whoever asked for them, so those still living are detached and not
    // deleted.
    for (FakeTextField* field : live_)
        field->detach();
}

std::unique_ptr<TextField> FakeTextFields::make(const TextFieldRequest& request)
{
    // A refused request is not recorded in shown_.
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
