#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Text helpers of the raw-socket HTTP client.

// Base64 (RFC 4648 alphabet, '=' padding) with CR LF after every lineLength output characters
// (0: one line). Writes no NUL; returns the characters written. out must hold
// 4 * ceil(length / 3) characters plus 2 per line.
size_t encodeBase64Lines(char* out, const void* data, size_t length, size_t lineLength);

// The value of the decimal digits the text starts with; 0 when it starts otherwise. No sign,
// and a value past 64 bits wraps.
uint64_t parseLeadingDecimal(const char* text);

namespace Tolva {

// A reply body read as "key value" or "key=value" lines.
struct ReplyText {
    std::string result;
    const char* text = nullptr;
    int length = 0;

    // The value after the first occurrence of the key (case-sensitive), past spaces and '=';
    // null when there is no text or no key.
    const char* findValue(const char* key) const;
    // That value up to CR, LF or the end of the text, kept in result; empty when absent.
    const std::string& getValue(const char* key);
};

}  // namespace Tolva
