#pragma once

// What a one-line native field does with keys, clicks and the input method, shared by the X11
// field and the test's fake: the caret keys, word moves and deletes (control), select-all,
// copy, cut and paste, undo and redo, click, shift-click and drag, double-click for a word and
// triple-click for the line (a drag after either extends by words or keeps the line), a middle
// click that pastes the PRIMARY selection at the pointer, the context menu (cut, copy, paste,
// select all), dragging the selected text to another place (control held: a copy), and the
// pre-edit text. A selection the user makes becomes the PRIMARY selection. A password is never
// copied, cut, dragged, offered as PRIMARY nor pasted into from it.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/gui/popup/PopupMenu.h"
#include "platform/gui/textfield/TextFieldBuffer.h"
#include "platform/gui/textfield/TextFieldHistory.h"

namespace gui {

// The shared selections a field reads and offers.
class TextFieldSelections {
public:
    virtual ~TextFieldSelections() = default;
    virtual void setClipboard(const std::u16string& text) = 0;
    virtual std::optional<std::u16string> clipboard() = 0;
    virtual void setPrimary(const std::u16string& text) = 0;
    virtual std::optional<std::u16string> primary() = 0;
};

// What an input did: whether the editor took it, changed the text, or moved the caret or the
// selection (a repaint).
struct TextFieldEdit {
    bool handled = false;
    bool changed = false;
    bool moved = false;
};

class TextFieldEditor {
public:
    // The context menu's command ids.
    static constexpr int32_t kCommandCut = 1;
    static constexpr int32_t kCommandCopy = 2;
    static constexpr int32_t kCommandPaste = 3;
    static constexpr int32_t kCommandSelectAll = 4;

    TextFieldEditor(TextFieldSelections& selections, bool password);

    const TextFieldBuffer& buffer() const { return buffer_; }
    void setLimit(size_t units) { buffer_.setLimit(units); }
    // The owner's: a new text starts a new history; its selection is not offered as PRIMARY.
    void setText(const std::u16string& text);
    void select(int start, int end);
    void placeCaretAtEnd() { buffer_.end(false); }

    // A key (Windows virtual key, modifiers as in GuiEvent); not handled when it is none of
    // the field's own.
    TextFieldEdit key(uint32_t virtualKey, uint32_t modifiers);
    // Typed or committed text; refused whole when it does not fit.
    TextFieldEdit type(const std::u16string& characters);

    // The left button: the caret boundary nearest the pointer, the character under it, and the
    // number of quick clicks so far (1, 2 or 3). A single press on the selection holds it for
    // a text drag.
    TextFieldEdit press(int boundary, int character, int clicks, bool shift);
    TextFieldEdit drag(int boundary, int character);
    // The left button let go: a held selection moves (copy: is copied) to the boundary it was
    // dragged to; let go where it was, the press was a plain click.
    TextFieldEdit release(bool copy = false);
    // The button's gesture ends without a drop (the field lost the focus).
    void cancelDrag() { dragUnit_ = DragUnit::kNone; }
    // The boundary a dragged selection would land at; -1 while no text is dragged.
    int textDropBoundary() const { return dragUnit_ == DragUnit::kText ? dropBoundary_ : -1; }
    // The middle button.
    TextFieldEdit middleClick(int boundary);

    // The right button's menu, its entries enabled as the text and the clipboard allow.
    PopupMenu contextMenu();
    // A command of the menu; none (or an unknown id) changes nothing.
    TextFieldEdit command(int32_t id);

    // The input method's text being composed, with its caret; empty ends the composition.
    TextFieldEdit compose(const std::u16string& text, int caret);

private:
    enum class DragUnit { kNone, kCharacter, kWord, kLine, kText };
    TextFieldHistory::State state() const;
    // Wraps a step: records it in the history when the text changed and offers a new selection.
    template <typename Step>
    TextFieldEdit apply(TextFieldHistory::Kind kind, Step step);
    TextFieldEdit restore(const std::optional<TextFieldHistory::State>& state);
    TextFieldEdit pasteText(const std::optional<std::u16string>& text);
    TextFieldEdit copy(bool cut);

    TextFieldSelections& selections_;
    bool password_;
    TextFieldBuffer buffer_;
    TextFieldHistory history_;
    DragUnit dragUnit_ = DragUnit::kNone;
    int wordStart_ = 0, wordEnd_ = 0;  // the double-clicked run a word drag grows from
    int pressBoundary_ = 0, dropBoundary_ = 0;  // of a text drag
};

}  // namespace gui
