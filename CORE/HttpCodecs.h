#pragma once

// Percent-encoding of URL texts and Base64 (RFC 4648, standard alphabet, padded, no line
// breaks). No state: safe on any thread.

#include <string>

namespace Core::http {

// Letters, digits and - . _ ~ stay; every other byte becomes %XX (upper case); reads up to the
// first NUL.
std::string url_encode(std::string text);
// %XX gives the byte, '+' a space, one pass only. A '%' without two following characters, or
// whose next character is no hexadecimal digit, stays a '%'.
std::string url_decode(std::string text);

// The value of a hexadecimal digit (either case), or -1.
int hex_digit_value(char c);

std::string base64_encode(const std::string& bytes);
// Stops at the end, at the first '=' or at the first character outside the alphabet.
std::string base64_decode(const std::string& text);

}  // namespace Core::http
