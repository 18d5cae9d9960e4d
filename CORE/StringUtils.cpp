#include "CORE/StringUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Core {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Characters compare as signed 8-bit values, so bytes of 0x80 and above sort first.
int signed_difference(char a, char b) { return static_cast<int>(static_cast<signed char>(a)) - static_cast<signed char>(b); }

const char* skip_zeros(const char* p, const char* end)
{
    while (p < end && *p == '0')
        ++p;
    return p;
}

const char* digit_run_end(const char* p, const char* end)
{
    while (p < end && is_digit(*p))
        ++p;
    return p;
}

int compare_natural_ranges(const char* p1, const char* end1, const char* p2, const char* end2, bool folded)
{
    while (p1 < end1) {
        if (p2 >= end2)
            return 1;
        const char c1 = folded ? fold_ascii(*p1) : *p1;
        const char c2 = folded ? fold_ascii(*p2) : *p2;
        if (c1 == c2) {
            ++p1;
            ++p2;
            continue;
        }
        if (!is_digit(c1) || !is_digit(c2))
            return signed_difference(c1, c2);
        // Two different digits: zeros in front of one number do not count towards its length.
        if (c1 == '0')
            p1 = skip_zeros(p1, end1);
        if (c2 == '0')
            p2 = skip_zeros(p2, end2);
        const char* run1 = digit_run_end(p1, end1);
        const char* run2 = digit_run_end(p2, end2);
        const long length1 = run1 - p1;
        const long length2 = run2 - p2;
        if (length1 != length2)
            return static_cast<int>(length1 - length2);
        for (; p1 < run1; ++p1, ++p2)
            if (*p1 != *p2)
                return *p1 - *p2;
        p2 = run2;
    }
    return p2 >= end2 ? 0 : -1;
}

std::string lowered(const std::string& text, size_t count)
{
    std::string result = text.substr(0, count);
    for (char& c : result)
        c = fold_ascii(c);
    return result;
}

int compare_bytes_then_length(const std::string& a, const std::string& b)
{
    const size_t shorter = std::min(a.size(), b.size());
    for (size_t i = 0; i < shorter; ++i) {
        const unsigned char ca = static_cast<unsigned char>(a[i]);
        const unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca != cb)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Removes characters of the list at each position; with a limit, stops once the text is no
// longer than it. Both the removal and the abbreviation walk the text this way.
void remove_listed(std::string& text, const char* characters, long limit)
{
    const size_t listed = std::strlen(characters);
    auto over_limit = [&] { return limit < 0 || static_cast<long>(text.size()) > limit; };
    for (size_t i = 0; over_limit() && i < text.size(); ++i) {
        for (size_t k = 0; k < listed && i < text.size() && over_limit(); ++k)
            if (text[i] == characters[k])
                text.erase(i, 1);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Comparison

int compare_natural_nocase_range(const char* begin1, const char* end1, const char* begin2, const char* end2)
{
    return compare_natural_ranges(begin1, end1, begin2, end2, true);
}

int compare_natural_range(const char* begin1, const char* end1, const char* begin2, const char* end2)
{
    return compare_natural_ranges(begin1, end1, begin2, end2, false);
}

int compare_natural_nocase(const char* a, const char* b)
{
    return compare_natural_ranges(a, a + std::strlen(a), b, b + std::strlen(b), true);
}

int compare_natural(const char* a, const char* b)
{
    return compare_natural_ranges(a, a + std::strlen(a), b, b + std::strlen(b), false);
}

int compare_natural_nocase_str(const std::string& a, const std::string& b)
{
    return compare_natural_ranges(a.data(), a.data() + a.size(), b.data(), b.data() + b.size(), true);
}

int compare_natural_str(const std::string& a, const std::string& b)
{
    return compare_natural_ranges(a.data(), a.data() + a.size(), b.data(), b.data() + b.size(), false);
}

int compare_nocase_str(const std::string& a, const std::string& b)
{
    return compare_bytes_then_length(lowered(a, a.size()), lowered(b, b.size()));
}

int compare_nocase_prefix(const std::string& a, const std::string& b, int n)
{
    // A negative count widens to a huge one: the whole strings.
    const size_t count = static_cast<size_t>(static_cast<int64_t>(n));
    return compare_bytes_then_length(lowered(a, count), lowered(b, count));
}

bool equals_nocase(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    while (*a && fold_ascii(*a) == fold_ascii(*b)) {
        ++a;
        ++b;
    }
    return fold_ascii(*a) == fold_ascii(*b);
}

int compare_prefix_cstr(const char* prefix, const char* text)
{
    if (!text || !*prefix)
        return 0;
    for (size_t i = 0;; ++i) {
        if (prefix[i] != text[i] || !prefix[i + 1])
            return signed_difference(prefix[i], text[i]);
    }
}

// ---------------------------------------------------------------------------------------------
// Editing

bool replace_all_in(std::string& text, const char* searched, const char* replacement)
{
    const size_t searchedLength = std::strlen(searched);
    if (searchedLength == 0 || std::strstr(replacement, searched))
        return false;
    const size_t replacementLength = std::strlen(replacement);
    // Every pass searches from the start: text formed by a replacement may match again.
    for (size_t at = text.find(searched); at != std::string::npos; at = text.find(searched))
        text.replace(at, searchedLength, replacement, replacementLength);
    return true;
}

bool replace_all(char* buffer, const char* searched, const char* replacement, int size)
{
    if (std::strcmp(searched, replacement) == 0)
        return true;
    std::string text(buffer);
    if (!replace_all_in(text, searched, replacement))
        return false;
    const size_t cleared = size < 0 ? std::strlen(buffer) + 1 : static_cast<size_t>(size);
    std::memset(buffer, 0, cleared);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

void replace_char(std::string& text, char from, char to) { std::replace(text.begin(), text.end(), from, to); }

void replace_char_cstr(char* text, char from, char to)
{
    for (; *text; ++text)
        if (*text == from)
            *text = to;
}

void remove_chars(std::string& text, const char* characters) { remove_listed(text, characters, -1); }

void remove_chars_cstr(char* text, const char* characters)
{
    std::string working(text);
    remove_listed(working, characters, -1);
    std::memcpy(text, working.c_str(), working.size() + 1);
}

void abbreviate_cstr(char* text, int maximum)
{
    if (!*text)
        return;
    std::string working(text);
    remove_listed(working, " aeiou", std::max(maximum, 0));
    std::memcpy(text, working.c_str(), working.size() + 1);
}

void abbreviate_text(CString& text, int maximum)
{
    std::string working(text.c_str());
    if (working.empty())
        return;
    remove_listed(working, " aeiou", std::max(maximum, 0));
    text.set(working.c_str());
}

std::string to_upper_copy(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        c = upper_ascii(c);
    return result;
}

std::string to_lower_copy(const std::string& text) { return lowered(text, text.size()); }

std::string to_upper(std::string& text)
{
    text = to_upper_copy(text);
    return text;
}

std::string to_lower(std::string& text)
{
    text = to_lower_copy(text);
    return text;
}

// ---------------------------------------------------------------------------------------------
// Formatting and parsing

std::string vformat(const char* format, va_list arguments)
{
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length < 0)
        return format;
    // A format that produces nothing gives the empty text, which is what callers expect.
    std::vector<char> block(static_cast<size_t>(length) + 2, 0);
    std::vsnprintf(block.data(), static_cast<size_t>(length) + 1, format, arguments);
    return std::string(block.data());
}

std::string format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string result = vformat(format, arguments);
    va_end(arguments);
    return result;
}

int64_t parse_uint_prefix(const char* text)
{
    uint64_t value = 0;
    for (; is_digit(*text); ++text)
        value = value * 10 + static_cast<uint64_t>(*text - '0');
    return static_cast<int64_t>(value);
}

int find_string_index(const char* text, const char* const* entries, int count)
{
    for (int i = 0; i < count; ++i)
        if (std::strcmp(text, entries[i]) == 0)
            return i;
    return -1;
}

bool contains(const std::string& text, const char* searched)
{
    return !*searched || text.find(searched) != std::string::npos;
}

void* copy_to_new_buffer(const void* source, uint32_t count)
{
    void* block = std::malloc(count ? count : 1);
    if (block && count)
        std::memcpy(block, source, count);
    return block;
}

}  // namespace Core
