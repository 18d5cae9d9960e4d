#pragma once

#include <cstdint>
#include <string>

namespace Core {

// Cuts a text into tokens at any of a set of delimiter characters; the set may change per call.
class CStringTokenizer {
public:
    explicit CStringTokenizer(const char* source);

    // Scans from the start; never null (an empty source gives the empty token).
    const char* first_token(const char* delimiters);
    // Scans on from the last token; null when nothing is left.
    const char* next_token(const char* delimiters);
    // Stores the token that starts at the index; false when the index is at or past the end.
    bool scan_token(int64_t start, const char* delimiters);

private:
    std::string text;
    std::string token;
    int64_t position = 0;
};

}  // namespace Core
