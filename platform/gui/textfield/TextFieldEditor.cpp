#include "platform/gui/textfield/TextFieldEditor.h"

#include "platform/gui/window/GuiEvent.h"

namespace gui {

namespace {

// Windows virtual keys the field handles itself.
constexpr uint32_t kKeyBack = 0x08;
constexpr uint32_t kKeyEnd = 0x23;
constexpr uint32_t kKeyHome = 0x24;
constexpr uint32_t kKeyLeft = 0x25;
constexpr uint32_t kKeyUp = 0x26;
constexpr uint32_t kKeyRight = 0x27;
constexpr uint32_t kKeyDown = 0x28;
constexpr uint32_t kKeyInsert = 0x2D;
constexpr uint32_t kKeyDelete = 0x2E;
constexpr uint32_t kKeyA = 0x41, kKeyC = 0x43, kKeyV = 0x56, kKeyX = 0x58, kKeyY = 0x59, kKeyZ = 0x5A;

using Kind = TextFieldHistory::Kind;

}  // namespace

TextFieldEditor::TextFieldEditor(TextFieldSelections& selections, bool password)
    : selections_(selections), password_(password)
{
    buffer_.setWordless(password);
}

void TextFieldEditor::setText(const std::u16string& text)
{
    buffer_.setText(text);
    history_.clear();
}

void TextFieldEditor::select(int start, int end)
{
    buffer_.select(start, end);
    history_.endRun();
}

TextFieldHistory::State TextFieldEditor::state() const { return {buffer_.text(), buffer_.anchor(), buffer_.caret()}; }

template <typename Step>
TextFieldEdit TextFieldEditor::apply(Kind kind, Step step)
{
    const TextFieldHistory::State before = state();
    step();
    TextFieldEdit edit;
    edit.handled = true;
    edit.changed = buffer_.text() != before.text;
    edit.moved = buffer_.anchor() != before.anchor || buffer_.caret() != before.caret;
    if (edit.changed)
        history_.record(before, state(), kind);
    else if (edit.moved)
        history_.endRun();
    if (!edit.changed && edit.moved && buffer_.hasSelection() && !password_)
        selections_.setPrimary(buffer_.selectedText());
    return edit;
}

TextFieldEdit TextFieldEditor::restore(const std::optional<TextFieldHistory::State>& state)
{
    TextFieldEdit edit;
    edit.handled = true;
    if (!state)
        return edit;
    edit.changed = state->text != buffer_.text();
    edit.moved = true;
    buffer_.setText(state->text);
    buffer_.select(state->anchor, state->caret);
    return edit;
}

TextFieldEdit TextFieldEditor::pasteText(const std::optional<std::u16string>& text)
{
    if (!text)
        return {true, false, false};
    return apply(Kind::kOther, [&] { buffer_.paste(*text); });
}

TextFieldEdit TextFieldEditor::copy(bool cut)
{
    // A password never leaves its field.
    if (password_ || !buffer_.hasSelection())
        return {true, false, false};
    selections_.setClipboard(buffer_.selectedText());
    if (!cut)
        return {true, false, false};
    return apply(Kind::kOther, [&] { buffer_.eraseSelection(); });
}

TextFieldEdit TextFieldEditor::key(uint32_t virtualKey, uint32_t modifiers)
{
    const bool shift = (modifiers & kModifierShift) != 0;
    const bool control = (modifiers & kModifierControl) != 0 && !(modifiers & kModifierAlt);
    switch (virtualKey) {
    case kKeyBack:
        if (control)
            return apply(Kind::kOther, [&] { buffer_.deleteWordBack(); });
        return apply(Kind::kBackspace, [&] { buffer_.backspace(); });
    case kKeyDelete:
        if (shift && !control)
            return copy(true);
        if (control)
            return apply(Kind::kOther, [&] { buffer_.deleteWordForward(); });
        return apply(Kind::kDelete, [&] { buffer_.deleteForward(); });
    case kKeyInsert:
        if (control)
            return copy(false);
        if (shift)
            return pasteText(selections_.clipboard());
        return {true, false, false};
    case kKeyLeft:
    case kKeyUp:
        return apply(Kind::kOther, [&] { control ? buffer_.wordLeft(shift) : buffer_.left(shift); });
    case kKeyRight:
    case kKeyDown:
        return apply(Kind::kOther, [&] { control ? buffer_.wordRight(shift) : buffer_.right(shift); });
    case kKeyHome:
        return apply(Kind::kOther, [&] { buffer_.home(shift); });
    case kKeyEnd:
        return apply(Kind::kOther, [&] { buffer_.end(shift); });
    default:
        break;
    }
    if (!control)
        return {};
    switch (virtualKey) {
    case kKeyA:
        return apply(Kind::kOther, [&] { buffer_.selectAll(); });
    case kKeyC:
        return copy(false);
    case kKeyX:
        return copy(true);
    case kKeyV:
        return pasteText(selections_.clipboard());
    case kKeyZ:
        return restore(shift ? history_.redo() : history_.undo());
    case kKeyY:
        return restore(history_.redo());
    default:
        return {};
    }
}

TextFieldEdit TextFieldEditor::type(const std::u16string& characters)
{
    return apply(Kind::kTyping, [&] { buffer_.type(characters); });
}

TextFieldEdit TextFieldEditor::press(int boundary, int character, int clicks, bool shift)
{
    // On the selection: held for a drag; whether it was a click shows at the release.
    if (clicks == 1 && !shift && !password_ && buffer_.hasSelection() && character >= buffer_.selectionStart() &&
        character < buffer_.selectionEnd()) {
        history_.endRun();
        dragUnit_ = DragUnit::kText;
        pressBoundary_ = dropBoundary_ = boundary;
        return {true, false, false};
    }
    return apply(Kind::kOther, [&] {
        history_.endRun();
        if (clicks == 2) {
            dragUnit_ = DragUnit::kWord;
            buffer_.runAround(character, wordStart_, wordEnd_);
            buffer_.select(wordStart_, wordEnd_);
        } else if (clicks >= 3) {
            dragUnit_ = DragUnit::kLine;
            buffer_.selectAll();
        } else {
            dragUnit_ = DragUnit::kCharacter;
            buffer_.moveTo(boundary, shift);
        }
    });
}

TextFieldEdit TextFieldEditor::drag(int boundary, int character)
{
    return apply(Kind::kOther, [&] {
        int start = 0, end = 0;
        switch (dragUnit_) {
        case DragUnit::kCharacter:
            buffer_.moveTo(boundary, true);
            break;
        case DragUnit::kWord:
            // The double-clicked run stays selected; the far end snaps to the run under the pointer.
            buffer_.runAround(character, start, end);
            if (boundary < wordStart_)
                buffer_.select(wordEnd_, start);
            else if (boundary > wordEnd_)
                buffer_.select(wordStart_, end);
            else
                buffer_.select(wordStart_, wordEnd_);
            break;
        case DragUnit::kText:
            dropBoundary_ = boundary;
            break;
        case DragUnit::kLine:
        case DragUnit::kNone:
            break;
        }
    });
}

TextFieldEdit TextFieldEditor::release(bool copy)
{
    const DragUnit unit = dragUnit_;
    dragUnit_ = DragUnit::kNone;
    if (unit != DragUnit::kText)
        return {};
    const int start = buffer_.selectionStart(), end = buffer_.selectionEnd();
    // Let go on the selection itself: a plain click there.
    if (dropBoundary_ >= start && dropBoundary_ <= end)
        return apply(Kind::kOther, [&] { buffer_.moveTo(pressBoundary_, false); });
    return apply(Kind::kOther, [&] {
        const std::u16string moved = buffer_.selectedText();
        int at = dropBoundary_;
        if (!copy) {
            buffer_.eraseSelection();
            if (at > end)
                at -= end - start;
        }
        buffer_.moveTo(at, false);
        // A copy may be cut short by the field's limit: what landed stays selected.
        if (buffer_.paste(moved))
            buffer_.select(at, buffer_.caret());
    });
}

TextFieldEdit TextFieldEditor::middleClick(int boundary)
{
    if (password_)
        return {true, false, false};
    const std::optional<std::u16string> text = selections_.primary();
    if (!text || text->empty())
        return {true, false, false};
    return apply(Kind::kOther, [&] {
        buffer_.moveTo(boundary, false);
        buffer_.paste(*text);
    });
}

PopupMenu TextFieldEditor::contextMenu()
{
    const bool selection = buffer_.hasSelection() && !password_;
    const std::optional<std::u16string> clipboard = selections_.clipboard();
    const bool pastable = clipboard && !clipboard->empty();
    const bool empty = buffer_.text().empty();
    PopupMenu menu;
    const auto entry = [&](const char16_t* text, int32_t id, bool enabled) {
        PopupItem item;
        item.text = text;
        item.id = id;
        item.grayed = item.disabled = !enabled;
        menu.items.push_back(item);
    };
    entry(u"Cut", kCommandCut, selection);
    entry(u"Copy", kCommandCopy, selection);
    entry(u"Paste", kCommandPaste, pastable);
    PopupItem separator;
    separator.separator = true;
    menu.items.push_back(separator);
    entry(u"Select All", kCommandSelectAll, !empty);
    return menu;
}

TextFieldEdit TextFieldEditor::command(int32_t id)
{
    switch (id) {
    case kCommandCut:
        return copy(true);
    case kCommandCopy:
        return copy(false);
    case kCommandPaste:
        return pasteText(selections_.clipboard());
    case kCommandSelectAll:
        return apply(Kind::kOther, [&] { buffer_.selectAll(); });
    default:
        return {};
    }
}

TextFieldEdit TextFieldEditor::compose(const std::u16string& text, int caret)
{
    const bool moved = text != buffer_.preedit() || caret != buffer_.preeditCaret();
    buffer_.setPreedit(text, caret);
    return {true, false, moved};
}

}  // namespace gui
