#pragma once

// Reader of the key=value ".info" text of expansions and content packages.

#include <cstdint>
#include <string>
#include <string_view>

// Keeps the caller's text (not copied) and one value text that each look-up replaces; a
// returned value stays valid until the next look-up on the same reader.
class CInfoFileReader {
public:
    // "key=" with its '=' longer than this is never found.
    static constexpr size_t kMaxKeyLength = 254;

    CInfoFileReader(const char* text, uint32_t length);

    // The value after the first "key=" anywhere in the text (case-sensitive, also inside a longer
    // key or a comment): blanks and '=' after it skipped, up to the next CR, LF, zero byte or the
    // end. Empty when not found.
    const char* getString(const char* key);
    // The same with the key only at the start of the text or of a line: for ids, which another
    // key's value must not be able to claim.
    const char* getLineString(const char* key);
    // True exactly when the value is "1".
    bool getBool(const char* key);

private:
    const char* lookUp(const char* key, bool lineStartOnly);
    // Where the first "key=" that satisfies the rule ends, or npos.
    size_t findValueStart(std::string_view keyWithEquals, bool lineStartOnly) const;

    std::string_view text;
    std::string_view searched;  // the text up to its first zero byte
    std::string value;
};
