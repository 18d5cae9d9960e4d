// Handing XML texts to the parser: through a copy with room for its widest step, with the same
// outcome as a parse of a text followed by plenty of zero bytes.
#include "CORE/XmlText.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "support/CutXmlTexts.h"

namespace {

// Parses each sample text twice, once with Core::parse_xml_text and once from a zero-padded copy,
// reduces both documents to a ParseOutcome and compares them field by field. The second test does
// the same kind of comparison for files, with TiXmlDocument::LoadFile as the reference. Every
// parse gets a new document, so no error state carries over from one row to the next.
struct ParseOutcome {
    bool error;
    int id;
    int row;
    int column;
    std::string printed;
};

ParseOutcome outcomeOf(const TiXmlDocument& document)
{
    // The printed tree is taken even after an error, so the two parses also have to agree on
    // whatever they built before they stopped.
    TiXmlPrinter printer;
    document.Accept(&printer);
    return {document.Error(), document.ErrorId(), document.ErrorRow(), document.ErrorCol(), printer.Str()};
}

// The reference: the text followed by far more zero bytes than any step of the parser crosses.
ParseOutcome referenceParse(const std::string& text)
{
    std::vector<char> padded(text.begin(), text.end());
    // Besides giving room, the added zeros terminate the buffer, because a vector's data() has no
    // terminator of its own.
    padded.resize(text.size() + 64, '\0');
    TiXmlDocument document;
    document.Parse(padded.data());
    return outcomeOf(document);
}

}  // namespace

TEST(XmlText, ParsesAsTheParserReadsATextWithRoomPastItsEnd)
{
    std::vector<testsupport::CutXmlText> texts = testsupport::cutXmlTexts("<root>");
    texts.push_back({"whole document", "<?xml version=\"1.0\" ?><root a=\"\xC3\xA9\"><b>t\xE2\x82\xAC</b><!-- c --></root>"});
    // The length is given because a plain literal would end at the zero byte: 7 characters of
    // <root/>, the zero, and 6 of <other make 14.
    texts.push_back({"zero byte inside", std::string("<root/>\0<other", 14)});
    texts.push_back({"empty", ""});
    for (const testsupport::CutXmlText& row : texts) {
        SCOPED_TRACE(row.name);
        TiXmlDocument document;
        const bool parsed = Core::parse_xml_text(document, row.text);
        const ParseOutcome got = outcomeOf(document);
        const ParseOutcome expected = referenceParse(row.text);
        EXPECT_EQ(parsed, !got.error);
        EXPECT_EQ(got.error, expected.error);
        EXPECT_EQ(got.id, expected.id);
        EXPECT_EQ(got.row, expected.row);
        EXPECT_EQ(got.column, expected.column);
        EXPECT_EQ(got.printed, expected.printed);
    }

    TiXmlDocument whole;
    // Rows are picked by their distance from the end: size() - 3 is the whole document and size()
    // - 2 the one with the zero byte. A row pushed after them shifts both.
    ASSERT_TRUE(Core::parse_xml_text(whole, texts[texts.size() - 3].text));
    EXPECT_STREQ(whole.RootElement()->Attribute("a"), "\xC3\xA9");
    EXPECT_STREQ(whole.RootElement()->FirstChildElement("b")->GetText(), "t\xE2\x82\xAC");
    TiXmlDocument stopped;
    ASSERT_TRUE(Core::parse_xml_text(stopped, texts[texts.size() - 2].text));
    EXPECT_EQ(stopped.RootElement()->NextSiblingElement(), nullptr) << "the zero byte ends the text";
    for (const testsupport::CutXmlText& row : testsupport::cutXmlTexts("<root>")) {
        TiXmlDocument document;
        EXPECT_FALSE(Core::parse_xml_text(document, row.text)) << row.name;
    }
}

TEST(XmlText, LoadsAFileWithTheLineEndsOfTheParsersOwnReader)
{
    coretest::TemporaryFolder folder("qv-xml-text");
    // The attribute holds all three line ends: CR LF after x, a lone CR after y and a lone LF
    // after z. Each is expected to come out as one LF.
    const std::string lineEnds = folder.write("ends.xml", "<?xml version=\"1.0\" ?>\r\n<a v=\"x\r\ny\rz\n\"/>\r");
    TiXmlDocument ours;
    ASSERT_TRUE(Core::load_xml_file(ours, lineEnds.c_str()));
    EXPECT_STREQ(ours.RootElement()->Attribute("v"), "x\ny\nz\n");
    TiXmlDocument theirs;
    ASSERT_TRUE(theirs.LoadFile(lineEnds.c_str()));
    EXPECT_STREQ(ours.RootElement()->Attribute("v"), theirs.RootElement()->Attribute("v"));

    struct Row {
        const char* name;
        std::string path;
    } const failures[] = {
        {"no file", folder / "missing.xml"},
        {"a folder", folder.str()},
        {"empty file", folder.write("empty.xml", "")},
        {"cut character", folder.write("cut.xml", "<?xml ?><a b=\"\xC7\xC7\xC7")},
        {"no path", ""},
    };
    for (const Row& row : failures) {
        SCOPED_TRACE(row.name);
        TiXmlDocument document;
        // The empty path of the last row stands for a null pointer here, so that row tests a null
        // argument and not an empty name.
        EXPECT_FALSE(Core::load_xml_file(document, row.path.empty() ? nullptr : row.path.c_str()));
    }
}
