#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Core {

// The common questions and edits on one string: a caller's string in place, or its own copy.
class CStringOps {
public:
    // Works on the caller's string, which must outlive this object.
    explicit CStringOps(std::string& target);
    // Works on its own copy of the text.
    explicit CStringOps(const char* text);

    CStringOps(const CStringOps&) = delete;
    CStringOps& operator=(const CStringOps&) = delete;

    // An empty text gives true, a null pointer false.
    bool starts_with(const char* text) const;
    bool ends_with_char(char c) const;
    // A tab counts as non-space.
    bool has_non_space() const;
    bool contains(const char* text) const;
    bool contains_char(char c) const;

    // From the first occurrence of the text on, the text itself included; empty when absent.
    std::string substring_after(const char* text) const;
    // After the first occurrence of the character, the character excluded; empty when absent.
    std::string substring_after_char(char c) const;

    // Tokenizer splits: at least one element (an empty string gives one empty element).
    std::vector<std::string> split_by_char(char c) const;
    std::vector<std::string> split(const char* delimiters) const;

    void make_upper();
    void make_lower();
    void remove_chars(const char* characters);
    // Leading decimal digits, as Core::parse_uint_prefix reads them.
    int64_t to_int() const;

    const std::string& text() const { return *target; }

private:
    std::string own_text;
    std::string* target;
};

}  // namespace Core
