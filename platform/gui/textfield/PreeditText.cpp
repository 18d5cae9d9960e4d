#include "platform/gui/textfield/PreeditText.h"

#include <algorithm>

namespace gui {

namespace {

void appendUnits(std::u16string& out, char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        c -= 0x10000;
        out += char16_t(0xD800 + (c >> 10));
        out += char16_t(0xDC00 + (c & 0x3FF));
    }
}

}  // namespace

void PreeditText::draw(int first, int length, const std::u32string& with, int caret)
{
    const int size = int(characters_.size());
    first = std::clamp(first, 0, size);
    length = std::clamp(length, 0, size - first);
    characters_.replace(size_t(first), size_t(length), with);
    setCaret(caret);
}

void PreeditText::setCaret(int caret) { caret_ = std::clamp(caret, 0, int(characters_.size())); }

void PreeditText::clear()
{
    characters_.clear();
    caret_ = 0;
}

std::u16string PreeditText::units() const
{
    std::u16string out;
    for (char32_t c : characters_)
        appendUnits(out, c);
    return out;
}

int PreeditText::unitCaret() const
{
    std::u16string before;
    for (int i = 0; i < caret_; ++i)
        appendUnits(before, characters_[size_t(i)]);
    return int(before.size());
}

}  // namespace gui
