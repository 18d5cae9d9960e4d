// Drag payloads: files and text from another application, read item by item, and the
// containers of drags that start inside the editor.
#include "Controls/Merra_CDragContainer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/dnd/DragData.h"
#include "source/editor/CInternalDragContainer.h"
#include "source/editor/CMidiDragContainer.h"
#include "source/editor/CModDragContainer.h"

using Merra::CDragContainer;

namespace {

// Every item in order, as a caller loops while next gives one.
std::vector<std::string> readAll(CDragContainer& drag)
{
    // For file payloads only, since each item is expected to be a path whose size leaves out the
    // terminator. The loop ends at the first null item.
    std::vector<std::string> items;
    int32_t size = 0, type = 0;
    for (void* item = drag.first(size, type); item; item = drag.next(size, type)) {
        EXPECT_EQ(type, Merra::kDragFilePath);
        EXPECT_EQ(size_t(size), std::strlen(static_cast<char*>(item)));
        items.emplace_back(static_cast<char*>(item), size_t(size));
    }
    return items;
}

}  // namespace

TEST(CDragContainerTest, ThreeFilesComeInOrderAndFirstRestarts)
{
    gui::MemoryDragData data;
    for (const char* path : {"/a/one.wav", "/b/two three.aif", "/c/four"})
        data.addFile(path);
    CDragContainer drag(&data);
    EXPECT_EQ(drag.getCount(), 3);
    EXPECT_EQ(drag.getType(), Merra::kDragFilePath);

    int32_t size = 0, type = 0;
    EXPECT_STREQ(static_cast<char*>(drag.first(size, type)), "/a/one.wav");
    // The length of the path without its terminator.
    EXPECT_EQ(size, 10);
    EXPECT_STREQ(static_cast<char*>(drag.next(size, type)), "/b/two three.aif");
    EXPECT_STREQ(static_cast<char*>(drag.next(size, type)), "/c/four");
    // Past the last file the item is null and the size 0, while the type still names the payload.
    EXPECT_EQ(drag.next(size, type), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(type, Merra::kDragFilePath);
    // The walk above has run to its end, so this also shows that first goes back to the first
    // file.
    EXPECT_EQ(readAll(drag), (std::vector<std::string>{"/a/one.wav", "/b/two three.aif", "/c/four"}));
}

TEST(CDragContainerTest, TextKeepsItsBytesWithOneMoreZeroAndHasOneItem)
{
    gui::MemoryDragData data;
    data.setText("abc", 4);  // with its own terminator
    CDragContainer drag(&data);
    EXPECT_EQ(drag.getCount(), 1);
    EXPECT_EQ(drag.getType(), Merra::kDragText);
    int32_t size = 0, type = 0;
    auto* item = static_cast<const uint8_t*>(drag.first(size, type));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(type, Merra::kDragText);
    // Compares five bytes although the size is 4: the fourth is the text's own terminator and the
    // fifth is the zero added behind it.
    EXPECT_EQ(std::memcmp(item, "abc\0\0", 5), 0);
    EXPECT_EQ(drag.next(size, type), nullptr);
    EXPECT_EQ(type, Merra::kDragText);
    // The item text ends at the first zero, so the terminator counted in the size is not part of
    // the string.
    EXPECT_EQ(drag.getItemText(0), "abc");

    // Without a terminator of its own the item still ends in one.
    data.setText("xy", 2);
    CDragContainer bare(&data);
    EXPECT_EQ(bare.getItemText(0), "xy");
    // An empty block has no item.
    data.setText("", 0);
    // A block of length 0 gives a null item and an empty string, which callers must tell apart
    // from text.
    CDragContainer empty(&data);
    EXPECT_EQ(empty.first(size, type), nullptr);
    EXPECT_EQ(empty.getItemText(0), "");
}

// Files are chosen whenever both kinds are present, and the text is then not counted as a second
// item.
TEST(CDragContainerTest, FilesWinOverTextAndOtherPayloadsHaveNoItems)
{
    gui::MemoryDragData both;
    both.addFile("/x/y.txt");
    both.setText("hello", 5);
    CDragContainer drag(&both);
    EXPECT_EQ(drag.getType(), Merra::kDragFilePath);
    EXPECT_EQ(drag.getCount(), 1);
    EXPECT_EQ(drag.getItemText(0), "/x/y.txt");

    gui::MemoryDragData nothing;
    // A payload with neither files nor text is unknown, while a null payload further down is none.
    // Both give no items, and only the type tells them apart.
    CDragContainer unknown(&nothing);
    int32_t size = 7, type = 0;
    EXPECT_EQ(unknown.getType(), Merra::kDragUnknown);
    EXPECT_EQ(unknown.getCount(), 0);
    EXPECT_EQ(unknown.first(size, type), nullptr);
    EXPECT_EQ(type, Merra::kDragUnknown);

    CDragContainer none(nullptr);
    EXPECT_EQ(none.getType(), Merra::kDragNone);
    EXPECT_EQ(none.getCount(), 0);
    EXPECT_EQ(none.first(size, type), nullptr);
    EXPECT_EQ(type, Merra::kDragNone);
    EXPECT_EQ(none.getItemText(0), "");
}

TEST(CDragContainerTest, ShortcutsAndLongPathsPassUnchanged)
{
    gui::MemoryDragData data;
    // 3005 characters in all, so a copy through a shorter fixed buffer would be noticed.
    const std::string longPath = "/" + std::string(3000, 'p') + ".wav";
    for (const std::string& path : {std::string("/home/u/Kick.LNK"), std::string("/home/my.folder/pad.lnk"), longPath})
        data.addFile(path);
    CDragContainer drag(&data);
    // The shortcut's own path comes back, with its case kept and its target not looked up.
    EXPECT_EQ(drag.getItemText(0), "/home/u/Kick.LNK");
    EXPECT_EQ(drag.getItemText(1), "/home/my.folder/pad.lnk");
    EXPECT_EQ(drag.getItemText(2), longPath);
}

// An index outside the list, negative ones included, falls back to item 0 instead of failing, so a
// caller can't detect the end by the text.
TEST(CDragContainerTest, ItemTextPastTheCountGivesTheFirstItem)
{
    gui::MemoryDragData data;
    data.addFile("/one");
    data.addFile("/two");
    CDragContainer drag(&data);
    for (const auto& [index, text] : std::vector<std::pair<int32_t, std::string>>{
             {0, "/one"}, {1, "/two"}, {2, "/one"}, {9, "/one"}, {-1, "/one"}})
        EXPECT_EQ(drag.getItemText(index), text) << index;
}

// For these containers the type after the last item is kDragNone, unlike file and text drags,
// which keep theirs.
TEST(CDragContainerTest, InternalModulationAndMidiContainersHaveOneItemOfTheirType)
{
    // The size here counts the terminator: 17 characters and a zero make 18.
    CInternalDragContainer internal("/presets/Bass.qvp");
    // The zero in the middle cuts the item text to one character, although all 3 bytes are counted
    // in the size.
    const uint8_t record[3] = {7, 0, 9};
    Merra::CModDragContainer modulation(record, sizeof(record));
    Merra::CMidiDragContainer midi(74);
    struct Row {
        CDragContainer* drag;
        int32_t type;
        int32_t size;
        std::string text;
    };
    for (const Row& row : {Row{&internal, 1024, 18, "/presets/Bass.qvp"}, Row{&modulation, 1000, 3, std::string("\x07")},
                           Row{&midi, 2048, 8, "CC 74"}}) {
        SCOPED_TRACE(row.type);
        int32_t size = 0, type = 0;
        EXPECT_NE(row.drag->first(size, type), nullptr);
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(size, row.size);
        EXPECT_EQ(row.drag->getType(), row.type);
        EXPECT_EQ(row.drag->getCount(), 1);
        EXPECT_EQ(row.drag->next(size, type), nullptr);
        EXPECT_EQ(type, Merra::kDragNone);
        EXPECT_EQ(row.drag->getItemText(0), row.text);
        // With a single item, any index past it gives that item again.
        EXPECT_EQ(row.drag->getItemText(5), row.text);
    }
}
