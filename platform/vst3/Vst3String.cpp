#include "platform/vst3/Vst3String.h"

#include <charconv>
#include <cstring>

#include "CORE/CString.h"

namespace vst3 {

namespace {

constexpr size_t kUnits = 128;
// One UTF-16 unit needs at most three bytes of UTF-8; a pair of two needs four.
constexpr size_t kUtf8Room = 3 * kUnits + 1;

bool isBlank(TChar c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

void copyToString128(String128 destination, const char* utf8)
{
    if (!destination)
        return;
    destination[0] = 0;
    if (!utf8)
        return;
    // The conversion writes at most one unit per byte, so a short text fits in place.
    if (strnlen(utf8, kUnits) < kUnits) {
        Core::utf8_to_wide(utf8, destination, -1);
        return;
    }
    char16_t* wide = Core::utf8_to_wide(utf8, nullptr, -1);
    copyToString128(destination, wide);
    Core::free_converted_text(wide);
}

void copyToString128(String128 destination, const TChar* text)
{
    if (!destination)
        return;
    size_t length = 0;
    if (text)
        while (length < kUnits - 1 && text[length])
            ++length;
    // Never keep the first half of a surrogate pair alone.
    if (length == kUnits - 1 && text[length] && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF)
        --length;
    if (length)
        std::memmove(destination, text, length * sizeof(TChar));
    destination[length] = 0;
}

void copyToUtf8(const TChar* text, char* destination, size_t capacity)
{
    if (!destination || capacity == 0)
        return;
    destination[0] = 0;
    if (!text)
        return;
    TChar bounded[kUnits + 1] = {};
    for (size_t i = 0; i < kUnits && text[i]; ++i)
        bounded[i] = text[i];
    char utf8[kUtf8Room + 1];
    Core::wide_to_utf8(bounded, utf8);
    size_t length = std::strlen(utf8);
    if (length > capacity - 1) {
        length = capacity - 1;
        while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(destination, utf8, length);
    destination[length] = 0;
}

bool scanDouble(const TChar* text, double& value)
{
    if (!text)
        return false;
    size_t start = 0;
    while (start < kUnits && isBlank(text[start]))
        ++start;
    // Only ASCII can belong to a number; the rest ends it.
    char narrow[kUnits + 1];
    size_t length = 0;
    while (start + length < kUnits && text[start + length] > 0 && text[start + length] < 0x80) {
        narrow[length] = static_cast<char>(text[start + length]);
        ++length;
    }
    narrow[length] = 0;
    const char* begin = narrow;
    // A plus sign is taken as the scan takes it, but never twice.
    if (*begin == '+' && begin[1] != '-' && begin[1] != '+')
        ++begin;
    const auto [end, error] = std::from_chars(begin, narrow + length, value);
    return error == std::errc() && end != begin;
}

}  // namespace vst3
