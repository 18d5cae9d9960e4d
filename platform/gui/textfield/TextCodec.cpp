#include "platform/gui/textfield/TextCodec.h"

#include <cstdint>

namespace gui {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// The code point at text[i], advancing i.
uint32_t decodeUtf8(const std::string& text, size_t& i)
{
    const auto byte = [&](size_t k) { return uint8_t(text[k]); };
    const uint8_t lead = byte(i);
    int more = 0;
    uint32_t code = 0, minimum = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        more = 1, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3, code = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    if (i + size_t(more) >= text.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= more; ++k) {
        if ((byte(i + size_t(k)) & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        code = (code << 6) | (byte(i + size_t(k)) & 0x3F);
    }
    i += size_t(more) + 1;
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return kReplacement;
    return code;
}

// The code point at text[i], advancing i; a lone surrogate is no character.
uint32_t decodeUtf16(const std::u16string& text, size_t& i)
{
    const uint32_t unit = text[i++];
    if (unit < 0xD800 || unit > 0xDFFF)
        return unit;
    if (unit <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
        return 0x10000 + ((unit - 0xD800) << 10) + (uint32_t(text[i++]) - 0xDC00);
    return kReplacement;
}

}  // namespace

std::u16string toUtf16(const std::string& utf8, size_t maxUnits)
{
    std::u16string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const uint32_t code = decodeUtf8(utf8, i);
        const size_t units = code >= 0x10000 ? 2 : 1;
        if (out.size() + units > maxUnits)
            break;
        if (units == 2) {
            out.push_back(char16_t(0xD800 + ((code - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
    }
    return out;
}

std::string toUtf8(const std::u16string& utf16, size_t maxBytes)
{
    std::string out;
    size_t i = 0;
    while (i < utf16.size()) {
        const uint32_t code = decodeUtf16(utf16, i);
        char bytes[4];
        size_t count = 0;
        if (code < 0x80) {
            bytes[count++] = char(code);
        } else if (code < 0x800) {
            bytes[count++] = char(0xC0 | (code >> 6));
            bytes[count++] = char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            bytes[count++] = char(0xE0 | (code >> 12));
            bytes[count++] = char(0x80 | ((code >> 6) & 0x3F));
            bytes[count++] = char(0x80 | (code & 0x3F));
        } else {
            bytes[count++] = char(0xF0 | (code >> 18));
            bytes[count++] = char(0x80 | ((code >> 12) & 0x3F));
            bytes[count++] = char(0x80 | ((code >> 6) & 0x3F));
            bytes[count++] = char(0x80 | (code & 0x3F));
        }
        if (out.size() + count > maxBytes)
            break;
        out.append(bytes, count);
    }
    return out;
}

}  // namespace gui
