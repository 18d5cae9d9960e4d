#pragma once

// XML texts whose last character is cut: UTF-8 lead bytes that claim more bytes than are left.
// A declaration or a byte-order mark makes the parser read the text as UTF-8, and it steps over
// such a character by the length its lead byte claims, across the end of the text. Each XML
// reader's test hands these over and checks the reader's own answer to a broken text; a valgrind
// run of those tests shows that no read leaves the text.

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct CutXmlText {
    std::string name;
    std::string text;
};

// Every text starts with a declaration or a byte-order mark, then the reader's own opening
// (its root element and whatever leads to the place it reads), then the cut character at the
// end of an attribute value, a text or a comment. With no opening, the first is the 17 bytes
// fuzzing found.
inline std::vector<CutXmlText> cutXmlTexts(const std::string& opening)
{
    const std::pair<const char*, const char*> starts[] = {{"declaration", "<?xml ?>"}, {"byte-order mark", "\xEF\xBB\xBF"}};
    const std::pair<const char*, const char*> places[] = {{"attribute", "<a b=\""}, {"text", "<a>"}, {"comment", "<!-- "}};
    const std::pair<const char*, const char*> cuts[] = {
        {"two-byte leads", "\xC7\xC7\xC7"}, {"three-byte lead", "\xE2\x82"}, {"four-byte lead", "\xF0"},
        {"four-byte lead and two", "\xF0\x9F\x98"}, {"byte-order mark lead", "\xEF"}};
    std::vector<CutXmlText> texts;
    for (const auto& [startName, start] : starts)
        for (const auto& [placeName, place] : places)
            for (const auto& [cutName, cut] : cuts)
                texts.push_back({std::string(startName) + ", " + placeName + ", " + cutName,
                                 std::string(start) + opening + place + cut});
    return texts;
}

}  // namespace testsupport
