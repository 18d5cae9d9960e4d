// Drag payloads as the views judge them: the extension test on the first item, host regions by
// the file they name, the flags of modulation and MIDI drags, the region reader's positions and
// the drag origins of the editor's own drags.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Controls/Merra_CDragContainer.h"
#include "Controls/Merra_HostRegionDrag.h"
#include "platform/gui/dnd/DragData.h"
#include "source/editor/CInternalDragContainer.h"
#include "source/editor/CMidiDragContainer.h"
#include "source/editor/CModDragContainer.h"
#include "source/editor/InternalDragOffset.h"
#include "source/modmatrix/ModRecords.h"
#include "support/CutXmlTexts.h"

using Merra::CDragContainer;
using Merra::CPoint;

namespace {

// Wraps the elements in the nesting the region reader asks for. Rows that need a wrong or broken
// nesting write out their text in full.
std::string regionXml(const std::string& inside)
{
    return "<?xml version=\"1.0\"?><vst-xml><region>" + inside + "</region></vst-xml>";
}

// The container counts the items when it is made: the data comes first.
gui::MemoryDragData textData(const std::string& text)
{
    gui::MemoryDragData data;
    data.setText(text.data(), text.size());
    return data;
}

// The paths keep their order, which matters because only the first one is judged.
gui::MemoryDragData fileData(const std::vector<std::string>& paths)
{
    gui::MemoryDragData data;
    for (const std::string& path : paths)
        data.addFile(path);
    return data;
}

// The data must stay declared before the container: members are built in the order of declaration,
// and the container counts the items of the data it points to while it is being built.
struct DroppedText {
    explicit DroppedText(const std::string& text) : data(textData(text)) {}
    gui::MemoryDragData data;
    CDragContainer drag{&data};
};

// Relies on the same member order, with files in place of the text.
struct DroppedFiles {
    explicit DroppedFiles(const std::vector<std::string>& paths) : data(fileData(paths)) {}
    gui::MemoryDragData data;
    CDragContainer drag{&data};
};

}  // namespace

TEST(DragPayloads, FilesAndTextsMatchByTheExtensionOfTheirFirstFile)
{
    // The rows cover the comparison rules: case is ignored on both sides, a dot in the list is
    // optional, "|" separates the entries, and the whole extension must match, so "wave" is not
    // "wav". A null list matches no file.
    struct Row {
        std::vector<std::string> files;  // empty: the text is dropped instead
        std::string text;
        const char* list;
        bool matches;
    } const rows[] = {
        {{"/samples/Kick.WAV"}, "", "wav|aif", true},
        {{"/samples/kick.wave"}, "", "wav|aif", false},
        {{"/samples/pad.aif"}, "", ".wav|.AIF", true},
        // Only the first file counts.
        {{"/a/notes.txt", "/a/kick.wav"}, "", "wav", false},
        {{"/a/kick.wav", "/a/notes.txt"}, "", "wav", true},
        {{"/samples/Kick.WAV"}, "", nullptr, false},
        {{}, regionXml("<filename>C:\\Audio\\Take 3.aif</filename><start>10</start>"), "wav|aif|aiff", true},
        {{}, regionXml("<filename>C:\\Audio\\Take 3.mp3</filename>"), "wav|aif|aiff", false},
        // Not a region: the text itself is taken as the name.
        {{}, "/home/u/loop.wav", "wav", true},
        {{}, "<vst-xml><other/></vst-xml>", "wav", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.files.empty() ? row.text : row.files[0]);
        if (row.files.empty()) {
            DroppedText dropped(row.text);
            // Both flags are set, yet the rows expected to fail still do: the flags decide nothing
            // for files and texts.
            EXPECT_EQ(CDragContainer::matchFileExtension(&dropped.drag, row.list, true, true), row.matches);
        } else {
            DroppedFiles dropped(row.files);
            EXPECT_EQ(CDragContainer::matchFileExtension(&dropped.drag, row.list, true, true), row.matches);
        }
    }

    // An internal drag is judged by its path as a file is. It matches with both flags off and
    // fails with both on, so the extension alone decides.
    CInternalDragContainer internal("/presets/Bass.QRVL");
    EXPECT_TRUE(CDragContainer::matchFileExtension(&internal, "qrvl", false, false));
    EXPECT_FALSE(CDragContainer::matchFileExtension(&internal, "wav", true, true));
    // Data without items and a null drag both give false instead of reading a first item that
    // isn't there.
    gui::MemoryDragData nothing;
    CDragContainer empty(&nothing);
    EXPECT_FALSE(CDragContainer::matchFileExtension(&empty, "wav", true, true));
    EXPECT_FALSE(CDragContainer::matchFileExtension(nullptr, "wav", true, true));
}

TEST(DragPayloads, ModulationAndMidiDragsAnswerTheirFlagsWhateverTheList)
{
    mod_source_t source{};
    std::strcpy(source.name, "LFO_1");
    // Made by create and released by forget at the end, while the MIDI container lives on the
    // stack. The drag hands back the very pointer it was given, so the source has to stay alive as
    // long as the drag is used.
    Merra::CModDragContainer* modulation = Merra::CModDragContainer::create(&source, CPoint(30, 40));
    Merra::CMidiDragContainer midi(74, CPoint(5, 6));
    for (const char* list : {static_cast<const char*>(nullptr), "wav"}) {
        SCOPED_TRACE(list ? list : "null");
        for (const bool flag : {true, false}) {
            // The third argument answers for modulation and the fourth for MIDI. The other flag is
            // given the opposite value each time, so reading the wrong one would fail.
            EXPECT_EQ(CDragContainer::matchFileExtension(modulation, list, flag, !flag), flag);
            EXPECT_EQ(CDragContainer::matchFileExtension(&midi, list, !flag, flag), flag);
        }
    }
    // The record names the source; the MIDI item is 8 bytes, its text "CC " and the number.
    EXPECT_EQ(modulation->getItemText(0), "LFO_1");
    EXPECT_EQ(modulation->getSource(), &source);
    int32_t size = 0, type = 0;
    // The call returns the item and fills in its size and type; the pointer is checked before the
    // first byte, which holds the controller number, is read.
    const auto* item = static_cast<const uint8_t*>(midi.first(size, type));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(type, Merra::kDragMidiAssignment);
    EXPECT_EQ(item[0], 74);
    EXPECT_EQ(midi.getItemText(0), "CC 74");
    // The lowest and highest MIDI controller numbers, written without padding.
    EXPECT_EQ(Merra::CMidiDragContainer(0).getItemText(0), "CC 0");
    EXPECT_EQ(Merra::CMidiDragContainer(127).getItemText(0), "CC 127");
    modulation->forget();
}

TEST(DragPayloads, TheDragOriginIsKeptOnlyByTheEditorsOwnDrags)
{
    mod_source_t source{};
    Merra::CModDragContainer* modulation = Merra::CModDragContainer::create(&source, CPoint(30, 40));
    Merra::CMidiDragContainer midi(9, CPoint(5, 6));
    const uint8_t record[2] = {1, 2};
    // The same class built from raw bytes has no origin and gives (0, 0), so the origin comes from
    // how the drag was made and not from its type.
    Merra::CModDragContainer bare(record, sizeof(record));
    CInternalDragContainer internal("/a.wav");
    DroppedFiles files({"/b.wav"});
    struct Row {
        CDragContainer* drag;
        CPoint origin;
    } const rows[] = {{modulation, CPoint(30, 40)}, {&midi, CPoint(5, 6)},      {&bare, CPoint(0, 0)},
                      {&internal, CPoint(0, 0)},  {&files.drag, CPoint(0, 0)}, {nullptr, CPoint(0, 0)}};
    // A null drag is asked as well and must give (0, 0).
    for (const Row& row : rows) {
        const CPoint origin = Merra::getInternalDragOffset(row.drag);
        EXPECT_EQ(origin.x, row.origin.x);
        EXPECT_EQ(origin.y, row.origin.y);
    }
    modulation->forget();
}

TEST(DragPayloads, TheRegionReaderTakesPositionsWhereTheyAreAndLeavesTheRest)
{
    struct Row {
        std::string xml;
        bool found;
        std::string file;
        int32_t start;
        int32_t end;
    };
    // The value -7 and the text "unchanged" mark what the reader did not write. Numbers are read
    // past leading spaces up to the first other character, so "  12abc" gives 12; an empty element
    // gives 0, and 99999999999 stops at the largest 32-bit value.
    std::vector<Row> rows = {
        {regionXml("<filename>/a/b.wav</filename><start>44100</start>"), true, "/a/b.wav", 44100, -7},
        {regionXml("<start>  12abc</start><end>99</end><filename>x.aif</filename>"), true, "x.aif", 12, 99},
        {regionXml("<filename/><start/><end>-5</end>"), true, "", 0, -5},
        // Positions are written even without a file.
        {regionXml("<start>3</start>"), false, "unchanged", 3, -7},
        {regionXml("<filename>big.wav</filename><start>99999999999</start>"), true, "big.wav", INT32_MAX, -7},
        {"<vst-xml><notregion><filename>a.wav</filename></notregion></vst-xml>", false, "unchanged", -7, -7},
        {"<other><region><filename>a.wav</filename></region></other>", false, "unchanged", -7, -7},
        {"not xml at all", false, "unchanged", -7, -7},
        {"", false, "unchanged", -7, -7},
    };
    // Regions that break off early must be refused with nothing written, neither file nor
    // positions.
    for (const testsupport::CutXmlText& cut : testsupport::cutXmlTexts("<vst-xml><region>"))
        rows.push_back({cut.text, false, "unchanged", -7, -7});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.xml);
        // Set afresh for each row, so a value written by one row can't pass for the result of the
        // next.
        std::string file = "unchanged";
        int32_t start = -7, end = -7;
        EXPECT_EQ(Merra::parseHostRegionDrag(row.xml.c_str(), file, &start, &end), row.found);
        EXPECT_EQ(file, row.file);
        EXPECT_EQ(start, row.start);
        EXPECT_EQ(end, row.end);
        // Positions not asked for are skipped.
        EXPECT_EQ(Merra::parseHostRegionDrag(row.xml.c_str(), file, nullptr, nullptr), row.found);
    }
    std::string file;
    // A null text is refused like an empty one.
    EXPECT_FALSE(Merra::parseHostRegionDrag(nullptr, file, nullptr, nullptr));
}
