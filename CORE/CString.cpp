/*
 * Edits text in a fixed buffer supplied by the caller, and converts between UTF-8 and UTF-16. The
 * CString methods treat the last byte of the capacity as the terminator's place and cut whatever
 * does not fit, so they work with capacity - 1 bytes of text. The converters are free functions
 * that write to the caller's destination or, when it is null, to memory allocated by
 * allocate_text.
 */
#include "CORE/CString.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "CORE/StringUtils.h"

namespace Core {

namespace {

// Fixed ASCII ranges keep the case changes independent of the locale and leave the bytes of
// multi-byte UTF-8 characters alone.
bool is_ascii_upper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool is_ascii_lower(unsigned char c) { return c >= 'a' && c <= 'z'; }

void* allocate_text(size_t bytes)
{
    void* block = std::malloc(bytes);
    if (!block)
        throw std::bad_alloc();
    return block;
}

// Bytes of the text up to the terminator, looking at no more than limit bytes.
size_t bounded_length(const char* text, size_t limit)
{
    const void* terminator = std::memchr(text, 0, limit);
    return terminator ? static_cast<const char*>(terminator) - text : limit;
}

}  // namespace

// Takes the buffer as it stands and writes nothing to it; text already there stays until a method
// changes it.
CString::CString(char* buffer_, int32_t capacity_) : buffer(buffer_), capacity(capacity_) {}

void CString::set(const char* text)
{
    if (capacity <= 0)
        return;
    const size_t room = static_cast<size_t>(capacity) - 1;
    const size_t length = text ? bounded_length(text, room) : 0;
    // The text may lie inside this buffer, hence memmove, and hence the copy before the clearing.
    // With capacity 8 and "hello", 5 bytes are copied, 2 are cleared and the last is set to 0.
    if (length > 0)
        std::memmove(buffer, text, length);
    std::memset(buffer + length, 0, room - length);
    buffer[room] = 0;
}

const char* CString::get() { return buffer; }

void CString::append_format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    append_format_v(format, arguments);
    va_end(arguments);
}

void CString::append_format_v(const char* format, va_list arguments)
{
    if (capacity <= 0)
        return;
    const size_t room = static_cast<size_t>(capacity) - 1;
    // With capacity 8 and "hello" held, 3 bytes are left: two characters and the terminator. A
    // full buffer leaves 1, so nothing is added. The arguments must not point into this buffer, as
    // vsnprintf does not allow overlap.
    const size_t used = bounded_length(buffer, room);
    // vsnprintf cuts and terminates within the space it is given.
    std::vsnprintf(buffer + used, room - used + 1, format, arguments);
    buffer[room] = 0;
}

int CString::compare(const char* text) const
{
    if (capacity <= 1)
        return 0;
    // Only the bytes the buffer can hold are compared: with capacity 4, a held "abc" equals a
    // given "abcdef". Bytes compare unsigned, so those from 0x80 up sort after ASCII.
    const size_t span = static_cast<size_t>(capacity) - 1;
    for (size_t i = 0; i < span; ++i) {
        const unsigned char held = static_cast<unsigned char>(buffer[i]);
        const unsigned char given = static_cast<unsigned char>(text[i]);
        if (held != given)
            return held < given ? -1 : 1;
        if (held == 0)
            return 0;
    }
    return 0;
}

void CString::copy_to(char* destination) const
{
    if (capacity <= 0)
        return;
    const size_t room = static_cast<size_t>(capacity) - 1;
    const size_t length = bounded_length(buffer, room);
    std::memmove(destination, buffer, length);
    // Text and zeros together fill exactly capacity bytes, so the destination must have at least
    // that much room.
    std::memset(destination + length, 0, room - length + 1);
}

void CString::make_upper()
{
    for (int32_t i = 0; i < capacity && buffer[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(buffer[i]);
        if (is_ascii_lower(c))
            buffer[i] = static_cast<char>(c - 'a' + 'A');
    }
}

void CString::make_lower()
{
    for (int32_t i = 0; i < capacity && buffer[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(buffer[i]);
        if (is_ascii_upper(c))
            buffer[i] = static_cast<char>(c - 'A' + 'a');
    }
}

bool CString::replace_all(const char* searched, const char* replacement)
{
    // Replacing a text by itself counts as success, whether or not it occurs.
    if (std::strcmp(searched, replacement) == 0)
        return true;
    if (capacity <= 0)
        return false;
    // The work is done on a copy that can grow beyond the buffer; the result is cut only at the
    // end. With capacity 8, replacing "-" in "a-b" by "12345678" leaves "a123456". If
    // replace_all_in returns false, the buffer is untouched.
    std::string text(buffer, strnlen(buffer, static_cast<size_t>(capacity)));
    if (!replace_all_in(text, searched, replacement))
        return false;
    const size_t room = static_cast<size_t>(capacity) - 1;
    const size_t oldLength = std::min(strnlen(buffer, static_cast<size_t>(capacity)), room);
    std::memset(buffer, 0, oldLength + 1);
    const size_t kept = std::min(text.size(), room);
    std::memcpy(buffer, text.data(), kept);
    buffer[kept] = 0;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Conversions

namespace {

bool is_pure_ascii(const char* source)
{
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(source); *p; ++p)
        if (*p >= 0x80)
            return false;
    return true;
}

// The system conversion of an ASCII text: one unit per byte, terminator included only when
// it lies within the converted bytes.
char16_t* widen_ascii(const char* source, char16_t* destination, int length)
{
    // A negative length converts the whole text with its terminator. Otherwise exactly length
    // bytes are read, so 3 for "abc" gives three units and no terminator.
    const size_t units = length < 0 ? std::strlen(source) + 1 : static_cast<size_t>(length);
    if (!destination)
        destination = static_cast<char16_t*>(allocate_text(units * 2 + 4));
    for (size_t i = 0; i < units; ++i)
        destination[i] = static_cast<unsigned char>(source[i]);
    return destination;
}

int leading_ones(unsigned char byte)
{
    // Gives the sequence length for a UTF-8 lead byte: 0xC3 (11000011) yields 2, 0xE2 yields 3. A
    // result of 1 marks a continuation byte.
    int count = 0;
    while (count < 8 && (byte & (0x80 >> count)))
        ++count;
    return count;
}

char16_t* decode_utf8(const char* source, char16_t* destination)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(source);
    const size_t sourceBytes = std::strlen(source);
    // Each source byte yields at most one two-byte unit, so this holds the text and its
    // terminator.
    if (!destination)
        destination = static_cast<char16_t*>(allocate_text(4 * sourceBytes + 2));
    char16_t* out = destination;
    while (*p) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            *out++ = lead;
            ++p;
            continue;
        }
        const int ones = leading_ones(lead);
        if (ones == 1) {
            // Stray continuation bytes where a character should start are skipped.
            while ((*p & 0xC0) == 0x80)
                ++p;
            continue;
        }
        // For the bytes C3 A9, ones is 2 and the mask 0x1F, which leaves 3; the next byte adds its
        // low 6 bits, 3 * 64 + 41 = 233, or U+00E9.
        uint32_t value = lead & (0x3Fu >> (ones - 1));  // the low 5, 4 or 3 bits
        ++p;
        // A sequence cut short by the terminator stops there, never reading past it.
        for (int i = 1; i < ones && *p; ++i, ++p)
            value = value * 64 + (*p & 0x3F);
        *out++ = static_cast<char16_t>(value & 0xFFFF);
    }
    *out = 0;
    return destination;
}

// Encodes UTF-16 to UTF-8 into out (when not null) and returns the bytes, terminator included.
// An unpaired surrogate becomes U+FFFD, as the system conversion does.
size_t encode_utf8(const char16_t* source, char* out)
{
    size_t bytes = 0;
    auto put = [&](unsigned value) {
        if (out)
            out[bytes] = static_cast<char>(value);
        ++bytes;
    };
    for (const char16_t* p = source; *p; ++p) {
        uint32_t code = *p;
        // Looking at p[1] is within bounds because *p is not the terminator. The pair D83D DE00
        // gives 0x10000 + 0xF400 + 0x200 = 0x1F600, which is written as F0 9F 98 80.
        if (code >= 0xD800 && code <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            put(code);
        } else if (code < 0x800) {
            put(0xC0 | (code >> 6));
            put(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            // U+20AC takes this branch and becomes E2 82 AC.
            put(0xE0 | (code >> 12));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        } else {
            put(0xF0 | (code >> 18));
            put(0x80 | ((code >> 12) & 0x3F));
            put(0x80 | ((code >> 6) & 0x3F));
            put(0x80 | (code & 0x3F));
        }
    }
    put(0);
    return bytes;
}

}  // namespace

char16_t* utf8_to_wide(const char* source, char16_t* destination, int length)
{
    // The length applies to ASCII text only. Other text is decoded up to its terminator, so a
    // supplied destination needs room for all of it.
    if (is_pure_ascii(source))
        return widen_ascii(source, destination, length);
    return decode_utf8(source, destination);
}

char* wide_to_utf8(const char16_t* source, char* destination)
{
    // The first pass only counts, so the allocation fits the text. A supplied destination must
    // hold that many bytes; its size is not checked here.
    const size_t bytes = encode_utf8(source, nullptr);
    if (!destination)
        destination = static_cast<char*>(allocate_text(bytes + 2));
    encode_utf8(source, destination);
    return destination;
}

// Pairs with the malloc in allocate_text, so it is meant for results the converters allocated, not
// for a destination the caller supplied.
void free_converted_text(void* text) { std::free(text); }

}  // namespace Core
