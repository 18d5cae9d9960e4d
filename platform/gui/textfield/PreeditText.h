#pragma once

// The input method's composition as its callbacks describe it: a run of characters (code
// points) changed in place, a caret among them, and the same in the UTF-16 units the field
// counts.

#include <cstddef>
#include <string>

namespace gui {

class PreeditText {
public:
    // Replaces length characters from first with the new ones (none deletes them); out-of-range
    // parts are clipped. The caret is a character index.
    void draw(int first, int length, const std::u32string& with, int caret);
    void setCaret(int caret);
    void clear();

    int caret() const { return caret_; }
    int length() const { return int(characters_.size()); }
    std::u16string units() const;
    int unitCaret() const;

private:
    std::u32string characters_;
    int caret_ = 0;
};

// The characters an input method hands over: wide ones, or the locale's multibyte ones (read as
// UTF-8 where the locale cannot read them). Null is no text.
std::u32string charactersOfWide(const wchar_t* text, size_t length);
std::u32string charactersOfMultiByte(const char* text);

}  // namespace gui
