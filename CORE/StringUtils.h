#pragma once

// Free text functions on 8-bit texts: natural order, case rules, editing, formatting, parsing.
// Only A-Z and a-z take part in case conversion and folding, and only '0'-'9' are digits.

#include <cstdarg>
#include <cstdint>
#include <string>

#include "CORE/CString.h"

namespace Core {

// ---------------------------------------------------------------------------------------------
// Comparison: negative when the first text sorts first, 0 when equal, positive otherwise.

// Natural order: digit runs compare by value; characters compare as signed 8-bit values.
int compare_natural_nocase(const char* a, const char* b);
int compare_natural_nocase_str(const std::string& a, const std::string& b);
int compare_natural(const char* a, const char* b);
int compare_natural_str(const std::string& a, const std::string& b);
int compare_natural_nocase_range(const char* begin1, const char* end1, const char* begin2, const char* end2);
int compare_natural_range(const char* begin1, const char* end1, const char* begin2, const char* end2);

// Folded byte order (unsigned bytes); a shorter text that matches sorts first.
int compare_nocase_str(const std::string& a, const std::string& b);
// The same over the first n characters of each; a negative n compares the whole texts.
int compare_nocase_prefix(const std::string& a, const std::string& b, int n);
// Equal once A-Z are folded; a null text equals only another null text.
bool equals_nocase(const char* a, const char* b);
// 0 exactly when the first text is a prefix of the second (also when it is empty or b is null).
int compare_prefix_cstr(const char* prefix, const char* text);

// ---------------------------------------------------------------------------------------------
// Editing

// Replaces every occurrence, searching the whole text again from its start after each
// replacement. Equal texts change nothing. An empty searched text, or a replacement that
// contains it, would never end: such calls are refused (false) and the buffer is untouched.
// size < 0 clears the old text before writing; otherwise the first size bytes are cleared.
// The buffer must hold the result and its terminator.
bool replace_all(char* buffer, const char* searched, const char* replacement, int size);

// The replacement loop of both replace_all forms, on an owned string; false when refused.
bool replace_all_in(std::string& text, const char* searched, const char* replacement);

void replace_char(std::string& text, char from, char to);
void replace_char_cstr(char* text, char from, char to);

// At each position every listed character is tested once, in list order, against the character
// then at that position; a match removes it and testing goes on with the next listed character.
void remove_chars(std::string& text, const char* characters);
void remove_chars_cstr(char* text, const char* characters);

// Drops spaces and lower-case vowels, position by position, until the text is no longer than
// the maximum; nothing is cut, so the result may stay longer.
void abbreviate_text(CString& text, int maximum);
void abbreviate_cstr(char* text, int maximum);

std::string to_upper_copy(const std::string& text);
std::string to_lower_copy(const std::string& text);
// Convert in place and also return a copy of the result.
std::string to_upper(std::string& text);
std::string to_lower(std::string& text);

// ASCII-only folding of one character.
inline char fold_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
inline char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// ---------------------------------------------------------------------------------------------
// Formatting and parsing

// printf-style into an owned string; a formatting error gives a copy of the format text.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* format, va_list arguments);

// Value of the leading decimal digits: no sign, no space skipping, wraps on overflow.
int64_t parse_uint_prefix(const char* text);

// Index of the first of the count entries equal to the text, or -1.
int find_string_index(const char* text, const char* const* entries, int count);

// An empty text counts as contained.
bool contains(const std::string& text, const char* searched);

// A malloc'd copy of count bytes (the caller frees it), or null when allocation fails.
void* copy_to_new_buffer(const void* source, uint32_t count);

}  // namespace Core
