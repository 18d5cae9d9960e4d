/*
 * Checks how CDatabaseItemList identifies and names its items. An item is keyed by its path: the
 * digest is taken from a fixed prefix and the path, and adding the same path again returns the
 * same pointer. addItem takes the name from the caller, collect derives it from the path, and both
 * work on the list that getDatabaseItemList shares across the process.
 */
#include "source/files/CDatabaseItemList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

std::string hexOf(const database_item_t& item)
{
    // MD5DigestToHex hands over a C buffer that must be released with free, not delete. The
    // returned string is a copy made before that happens.
    std::unique_ptr<char, decltype(&std::free)> text(MD5DigestToHex(item.digest), &std::free);
    return text.get();
}

TEST(CDatabaseItemList, DigestsAreMD5OfThePrefixedPath)
{
    struct Case {
        const char* path;
        const char* digest;  // MD5 of "QRV_DB_ITEM" + path, computed independently
    };
    const Case cases[] = {{"C:\\Samples", "96eaeddd751060f2a029dcc45517cb21"},
                          {"/", "555d449879e4861dc018e35047ae8cae"},
                          {"/home/user/Drums", "bd44c9b7e323d113859e8e09e7141691"}};
    CDatabaseItemList list;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.path);
        const database_item_t* item = list.addItem("name", row.path, 1);
        EXPECT_EQ(hexOf(*item), row.digest);
        EXPECT_EQ(item->path, row.path);
        EXPECT_EQ(item->reserved, 0);
        // The same digest through the whole-text helper.
        uint8_t digest[16];
        // The prefix and path hashed as one text must give the digest stored in the item, byte for
        // byte.
        MD5String((std::string("QRV_DB_ITEM") + row.path).c_str(), digest);
        EXPECT_EQ(std::memcmp(digest, item->digest, 16), 0);
    }
}

TEST(CDatabaseItemList, APathAddedAgainIsTheSameItem)
{
    CDatabaseItemList list;
    database_item_t* first = list.addItem("Drums", "/content/Drums", 1);
    database_item_t* again = list.addItem("Other name", "/content/Drums", 2);
    EXPECT_EQ(first, again);
    // The kinds are combined as bits, 1 | 2 = 3, and adding the path with 4 further down makes 7.
    // The first name stays.
    EXPECT_EQ(first->kindFlags, 3);
    EXPECT_EQ(first->name, "Drums");
    // Case and separator direction make other locations.
    EXPECT_NE(list.addItem("Drums", "/content/drums", 1), first);
    EXPECT_NE(list.addItem("Drums", "\\content\\Drums", 1), first);
    EXPECT_EQ(list.size(), 3u);

    // Items never move: many later additions leave the first pointer valid.
    for (int i = 0; i < 500; ++i)
        list.addItem("x", ("/folder/" + std::to_string(i)).c_str(), 1);
    EXPECT_EQ(list.addItem("Drums", "/content/Drums", 4), first);
    EXPECT_EQ(first->kindFlags, 7);
}

TEST(CDatabaseItemList, CollectNamesItemsAfterTheirPaths)
{
    struct Case {
        const char* path;
        const char* name;
    };
    // The name is normally the part after the last separator. A path that ends in a separator
    // loses just that character, so "/home/user/Drums/" is named by the whole rest, not "Drums".
    // The stored path keeps its ending.
    const Case cases[] = {
        {"My.Samples", "My.Samples"},
        {"/home/user/Kick.wav", "Kick.wav"},
        {"C:\\", "C:"},
        {"/home/user/Drums/", "/home/user/Drums"},
        // The drive root of this platform keeps its one character.
        {"/", "/"},
    };
    CDatabaseItemList list;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.path);
        const database_item_t* item = list.collect(row.path, 1);
        EXPECT_EQ(item->name, row.name);
        EXPECT_EQ(item->path, row.path);
        EXPECT_EQ(item->kindFlags, 1);
    }
}

TEST(CDatabaseItemList, OneListServesTheProcess)
{
    CDatabaseItemList& list = getDatabaseItemList();
    EXPECT_EQ(&list, &getDatabaseItemList());
    // Items in the shared list outlive this test, so the path is one that other tests are unlikely
    // to add.
    database_item_t* item = list.collect("/process/wide/list/test", 1);
    EXPECT_EQ(getDatabaseItemList().addItem("test", "/process/wide/list/test", 2), item);
}

}  // namespace
