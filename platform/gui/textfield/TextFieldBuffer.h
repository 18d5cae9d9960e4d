#pragma once

// The text of a one-line native field and its editing: caret and selection anchor in UTF-16
// units, typing that replaces the selection, an input limit that refuses what does not fit, the
// caret keys (shift extends the selection), backspace, delete and select-all. Surrogate pairs
// are one character: the caret never stops inside one.

#include <cstddef>
#include <string>

namespace gui {

class TextFieldBuffer {
public:
    const std::u16string& text() const { return text_; }
    // Replaces the text (not limited); the caret goes to its start.
    void setText(const std::u16string& text);
    void setLimit(size_t units) { limit_ = units; }
    size_t limit() const { return limit_; }

    int caret() const { return caret_; }
    int anchor() const { return anchor_; }
    int selectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    int selectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
    bool hasSelection() const { return caret_ != anchor_; }
    std::u16string selectedText() const;
    // An end of -1 is the end of the text; the caret goes to the end.
    void select(int start, int end);
    void selectAll() { select(0, -1); }
    // The caret to a unit index (kept off the inside of a pair); extend keeps the anchor.
    void moveTo(int index, bool extend);

    // Typed text: replaces the selection when the result fits the limit, else nothing changes.
    // True when the text changed.
    bool type(const std::u16string& characters);
    // Pasted text: its first line, as much of it as fits; true when the text changed.
    bool paste(const std::u16string& text);
    bool eraseSelection();
    bool backspace();
    bool deleteForward();
    void left(bool extend);
    void right(bool extend);
    void home(bool extend) { moveTo(0, extend); }
    void end(bool extend) { moveTo(int(text_.size()), extend); }

    // The index of the character boundary before or after a unit index.
    int previousBoundary(int index) const;
    int nextBoundary(int index) const;

private:
    void replaceSelection(const std::u16string& with);

    std::u16string text_;
    size_t limit_ = 32767;
    int caret_ = 0, anchor_ = 0;
};

}  // namespace gui
