#include "platform/gui/textfield/PreeditText.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "platform/gui/textfield/TextCodec.h"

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

std::u32string charactersOfUtf8(const char* bytes, size_t size)
{
    const std::u16string units = toUtf16(std::string(bytes, size), size);
    std::u32string out;
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size()) {
            out += char32_t(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            out += char32_t(unit);
        }
    }
    return out;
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

std::u32string charactersOfWide(const wchar_t* text, size_t length)
{
    std::u32string out;
    if (text)
        for (size_t i = 0; i < length; ++i)
            out += char32_t(text[i]);
    return out;
}

std::u32string charactersOfMultiByte(const char* text)
{
    std::u32string out;
    if (!text)
        return out;
    const size_t size = std::strlen(text);
    std::mbstate_t state{};
    for (size_t at = 0; at < size;) {
        wchar_t wide = 0;
        const size_t used = std::mbrtowc(&wide, text + at, size - at, &state);
        if (used == size_t(-1) || used == size_t(-2))
            return charactersOfUtf8(text, size);
        out += char32_t(wide);
        at += used ? used : 1;
    }
    return out;
}

}  // namespace gui
