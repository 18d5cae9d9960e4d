#include "source/online/SimpleHTTPText.h"

#include <cstring>
#include <string_view>

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

size_t encodeBase64Lines(char* out, const void* data, size_t length, size_t lineLength)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t written = 0;
    size_t onLine = 0;
    auto put = [&](char character) {
        out[written++] = character;
        if (lineLength && ++onLine == lineLength) {
            out[written++] = '\r';
            out[written++] = '\n';
            onLine = 0;
        }
    };
    for (size_t at = 0; at < length; at += 3) {
        const size_t left = length - at;
        const uint32_t group = uint32_t(bytes[at]) << 16 | (left > 1 ? uint32_t(bytes[at + 1]) << 8 : 0u) |
                               (left > 2 ? uint32_t(bytes[at + 2]) : 0u);
        put(kBase64Alphabet[group >> 18 & 63]);
        put(kBase64Alphabet[group >> 12 & 63]);
        put(left > 1 ? kBase64Alphabet[group >> 6 & 63] : '=');
        put(left > 2 ? kBase64Alphabet[group & 63] : '=');
    }
    return written;
}

uint64_t parseLeadingDecimal(const char* text)
{
    uint64_t value = 0;
    for (; text && *text >= '0' && *text <= '9'; ++text)
        value = value * 10 + uint64_t(*text - '0');
    return value;
}

namespace Tolva {

const char* ReplyText::findValue(const char* key) const
{
    if (!text || length <= 0 || !key || !*key)
        return nullptr;
    const std::string_view reply(text, size_t(length));
    const size_t found = reply.find(key);
    if (found == std::string_view::npos)
        return nullptr;
    size_t at = found + std::strlen(key);
    while (at < reply.size() && (reply[at] == ' ' || reply[at] == '='))
        ++at;
    return text + at;
}

const std::string& ReplyText::getValue(const char* key)
{
    result.clear();
    const char* value = findValue(key);
    if (!value)
        return result;
    const char* end = text + length;
    const char* stop = value;
    while (stop < end && *stop != '\r' && *stop != '\n')
        ++stop;
    result.assign(value, stop);
    return result;
}

}  // namespace Tolva
