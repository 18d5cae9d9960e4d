/*
 * Reads tooltip lines of the form key=value into a map, and turns a stored value into display text
 * with line breaks. Parsing strips all quotes and keeps the other marks in the value; formatting
 * interprets them later. The cutting function stands apart and limits any UTF-8 text to a byte
 * count.
 */
#include "source/editor/ToolTipText.h"

#include <algorithm>

namespace {

constexpr int kWrapAfter = 60;

// Splits at the first equals sign, so the value may contain more of them. A line without one is
// ignored, and a repeated key takes the later value.
void addLine(const std::string& line, ToolTipTexts& texts)
{
    const size_t split = line.find('=');
    if (split == std::string::npos)
        return;
    std::string key = line.substr(0, split);
    std::string value = line.substr(split + 1);
    key.erase(std::remove(key.begin(), key.end(), '"'), key.end());
    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
    texts[key] = std::move(value);
}

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

void parseToolTipText(const std::string& fileText, ToolTipTexts& texts)
{
    size_t start = 0;
    // A CR LF pair yields an extra empty line, which addLine ignores. Without a further line end,
    // end is the text's size, and start then passes it and ends the loop.
    while (start <= fileText.size()) {
        const size_t end = std::min(fileText.find_first_of("\r\n", start), fileText.size());
        addLine(fileText.substr(start, end - start), texts);
        start = end + 1;
    }
}

std::string formatToolTipText(const std::string& value)
{
    std::string shown;
    shown.reserve(value.size());
    int onLine = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // A single mark is dropped and a doubled one shown once: a=b gives ab, a==b gives a=b.
        if (c == '"' || c == '=') {
            if (i + 1 < value.size() && value[i + 1] == c) {
                shown += c;
                ++onLine;
                ++i;
            }
        } else if (c == '|' || (c == ' ' && onLine > kWrapAfter)) {
            // A space becomes a break only once the count exceeds 60, so words are never split and
            // lines can run longer. The count is in bytes, not characters.
            shown += '\n';
            onLine = 1;
        } else {
            shown += c;
            ++onLine;
        }
    }
    return shown;
}

std::string cutToCharacters(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t end = maxBytes;
    // Reading text[end] is in range because the text is longer than maxBytes here. Cutting "aé"
    // (61 C3 A9) to 2 bytes steps back from A9 to C3 and returns "a".
    while (end > 0 && isContinuationByte(text[end]))
        --end;
    return text.substr(0, end);
}
