#include "source/content/CInfoFileReader.h"

#include <cstring>

CInfoFileReader::CInfoFileReader(const char* text, uint32_t length)
    : text(text ? std::string_view(text, length) : std::string_view())
{
    // The search ends at the text's zero byte; values never reach beyond the given length.
    searched = this->text.substr(0, this->text.find('\0'));
}

const char* CInfoFileReader::getString(const char* key) { return lookUp(key, false); }

const char* CInfoFileReader::getLineString(const char* key) { return lookUp(key, true); }

bool CInfoFileReader::getBool(const char* key) { return std::strcmp(getString(key), "1") == 0; }

size_t CInfoFileReader::findValueStart(std::string_view keyWithEquals, bool lineStartOnly) const
{
    for (size_t at = searched.find(keyWithEquals); at != std::string_view::npos;
         at = searched.find(keyWithEquals, at + 1)) {
        if (!lineStartOnly || at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r')
            return at + keyWithEquals.size();
    }
    return std::string_view::npos;
}

const char* CInfoFileReader::lookUp(const char* key, bool lineStartOnly)
{
    value.clear();
    if (text.empty() || key == nullptr)
        return value.c_str();
    std::string keyWithEquals(key);
    keyWithEquals += '=';
    if (keyWithEquals.size() > kMaxKeyLength)
        return value.c_str();
    size_t at = findValueStart(keyWithEquals, lineStartOnly);
    if (at == std::string_view::npos)
        return value.c_str();
    // Blanks (not tabs) and '=' between the key and its value.
    while (at < text.size() && (text[at] == ' ' || text[at] == '='))
        ++at;
    const size_t end = text.find_first_of(std::string_view("\r\n\0", 3), at);
    value.assign(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    return value.c_str();
}
