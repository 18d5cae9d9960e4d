#pragma once

// The text of a one-line native field and its editing: caret and selection anchor in UTF-16
// units, typing that replaces the selection, an input limit that refuses what does not fit, the
// caret keys (shift extends the selection), word moves and deletes, backspace, delete and
// select-all, and the input method's pre-edit text that waits at the caret. Surrogate pairs are
// one character: the caret never stops inside one. Words end at spaces and punctuation; a
// wordless buffer (a password) is one word, so word moves tell nothing of what it holds.

#include <cstddef>
#include <string>

namespace gui {

class TextFieldBuffer {
public:
    const std::u16string& text() const { return text_; }
    // Replaces the text (not limited); the caret goes to its start.
    void setText(const std::u16string& text);
    void setLimit(size_t units) { limit_ = units; }
    void setWordless(bool wordless) { wordless_ = wordless; }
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

    // Word moves: to the start of this or the previous word, to the end of this or the next.
    void wordLeft(bool extend) { moveTo(wordStartBefore(caret_), extend); }
    void wordRight(bool extend) { moveTo(wordEndAfter(caret_), extend); }
    // From the caret to a word's start or end; a selection goes instead. True when the text changed.
    bool deleteWordBack();
    bool deleteWordForward();

    // The index of the character boundary before or after a unit index.
    int previousBoundary(int index) const;
    int nextBoundary(int index) const;
    int wordStartBefore(int index) const;
    int wordEndAfter(int index) const;
    // The run of one kind (a word, spaces, punctuation) holding the character at index (the
    // last character at the end of the text).
    void runAround(int index, int& start, int& end) const;

    // The text being composed, shown at the caret until it is committed or cancelled; its own
    // caret in its units. Empty when nothing is composed.
    void setPreedit(const std::u16string& text, int caret);
    const std::u16string& preedit() const { return preedit_; }
    int preeditCaret() const { return preeditCaret_; }

private:
    void replaceSelection(const std::u16string& with);
    bool eraseTo(int index);

    std::u16string text_;
    size_t limit_ = 32767;
    int caret_ = 0, anchor_ = 0;
    bool wordless_ = false;
    std::u16string preedit_;
    int preeditCaret_ = 0;
};

}  // namespace gui
