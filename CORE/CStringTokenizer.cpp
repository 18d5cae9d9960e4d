#include "CORE/CStringTokenizer.h"

#include <cstring>

namespace Core {

CStringTokenizer::CStringTokenizer(const char* source) : text(source) {}

const char* CStringTokenizer::first_token(const char* delimiters)
{
    position = 0;
    scan_token(0, delimiters);
    return token.c_str();
}

const char* CStringTokenizer::next_token(const char* delimiters)
{
    return scan_token(position, delimiters) ? token.c_str() : nullptr;
}

bool CStringTokenizer::scan_token(int64_t start, const char* delimiters)
{
    const int64_t length = static_cast<int64_t>(text.size());
    if (start < 0 || start >= length)
        return false;
    const size_t begin = static_cast<size_t>(start);
    const size_t found = *delimiters ? text.find_first_of(delimiters, begin) : std::string::npos;
    if (found != std::string::npos) {
        token.assign(text, begin, found - begin);
        position = static_cast<int64_t>(found) + 1;
    } else {
        // No delimiter closes the last token: the position lies one past the end.
        token.assign(text, begin, std::string::npos);
        position = length + 1;
    }
    return true;
}

}  // namespace Core
