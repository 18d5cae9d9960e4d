#include "CORE/XmlText.h"

#include <tinyxml.h>

#include <cstdio>
#include <string>

namespace Core {

namespace {

// The widest step the parser takes over a character: from a four-byte lead byte just before the
// end it lands three bytes past the terminator and reads that byte.
constexpr size_t kZeroBytesPastTheText = 4;

std::string withLineFeeds(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        out += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    return out;
}

}  // namespace

bool parse_xml_text(TiXmlDocument& document, std::string_view text)
{
    std::string copy;
    copy.reserve(text.size() + kZeroBytesPastTheText);
    copy.append(text);
    copy.append(kZeroBytesPastTheText, '\0');
    document.Parse(copy.c_str());
    return !document.Error();
}

bool load_xml_file(TiXmlDocument& document, const char* path)
{
    if (!path)
        return false;
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    std::string text;
    char block[4096];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        text.append(block, got);
    const bool readWhole = !std::ferror(file);
    std::fclose(file);
    return readWhole && parse_xml_text(document, withLineFeeds(text));
}

}  // namespace Core
