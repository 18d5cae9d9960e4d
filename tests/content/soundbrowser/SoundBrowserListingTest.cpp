// What the sound browser lists: the seven categories, the groups of a category in the order of
// their first item (basic shapes, the factory library's sub-folders, one group per expansion by
// name), the shortened and slashed group names, the freeform folder, the search over all
// groups and the group reselected by name on a category change. Rows are clicked through the
// frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoundBrowserContentFixtures.h"
#include "source/content/CExpansionManager.h"
#include "source/content/soundbrowser/CSoundBrowserContainer.h"
#include "source/content/soundbrowser/CSoundBrowserListView.h"
#include "source/content/soundbrowser/SoundBrowserContent.h"

namespace soundbrowserlistingtest {

using Strings = std::vector<std::string>;

// Clicks through the category, group and file lists of a browser and compares the rows that
// result. A category click fills the groups and selects one, and the selected group fills the
// files; a file row holds just a key, which leads through itemTable to the item with its path,
// hash and group. The expected names and their order come from the fixture's library, so content
// added there has to be added to these lists too. Searching is driven directly through searchText
// and fillFiles, not by typing.
class SoundBrowserListing : public soundbrowsertest::SoundBrowserTest {
protected:
    // The item a file row stands for.
    Merra::CSoundBrowserContainer::browser_item_info_t* itemOfRow(int32_t row)
    {
        // The row's key is an index into itemTable, and at() throws on a stale one instead of
        // reading past the end. A missing row gives null, so callers check the result before using
        // it.
        const auto* info = browser->fileList->getItem(row);
        return info ? browser->itemTable.at(size_t(info->key)) : nullptr;
    }
};

TEST_F(SoundBrowserListing, CategoriesAreTheSevenKindsInOrderAndAreBuiltOnce)
{
    const Strings expected = {"VA-Shapes", "Freeform",        "Wavetables", "Resample",
                              "Samples",   "Special Samples", "Granular"};
    EXPECT_EQ(texts(browser->categoryList), expected);
    // A category's key equals its row, so moving or inserting a category changes keys as well as
    // texts.
    for (int32_t row = 0; row < browser->categoryList->getItemCount(); ++row)
        EXPECT_EQ(browser->categoryList->getItem(row)->key, row);
    // The flag reads 0 once the list is filled. The next call must then leave the rows alone;
    // filling again would append and give 14.
    EXPECT_EQ(browser->categoriesBuilt, 0);
    browser->fillCategories();
    EXPECT_EQ(browser->categoryList->getItemCount(), 7) << "filled once for the life of the browser";
}

TEST_F(SoundBrowserListing, VaShapesListBasicShapesThenFactoryFoldersThenOneGroupPerExpansionByName)
{
    ASSERT_TRUE(clickRow(browser->categoryList, "VA-Shapes"));
    EXPECT_EQ(texts(browser->groupList),
              (Strings{"Basic Shapes", "Analog", "Digital", "Solo", "Alpha Sounds", "Zeta Sounds"}));
    EXPECT_EQ(selectedText(browser->groupList), "Basic Shapes");
    EXPECT_EQ(texts(browser->fileList), (Strings{"Saw", "Square", "Tri", "Sine", "Noise", "Static Noise"}));

    // Row 0 is Saw because the category click has already selected the first group and filled the
    // files.
    const auto* saw = itemOfRow(0);
    ASSERT_NE(saw, nullptr);
    EXPECT_TRUE(saw->builtin);
    EXPECT_EQ(saw->index, 0);
    EXPECT_EQ(std::string(saw->path), "#WT_PRESET:IDSAW");
    // A built-in shape has no file, so its hash joins the shown name and the identifier, "Saw" and
    // "IDSAW", without the prefix that its path carries.
    EXPECT_EQ(saw->hash, Merra::soundBrowserHash("SawIDSAW"));
    EXPECT_EQ(saw->groupKey, Merra::soundBrowserGroupKey("basic shapes"));

    CExpansionManager& manager = CExpansionManager::getInstance();
    CExpansion* factory = manager.findExpansionById(763165);
    CExpansion* zeta = manager.findExpansionById(soundbrowsertest::kUserZetaId);
    ASSERT_NE(factory, nullptr);
    ASSERT_NE(zeta, nullptr);
    // The map is looked up by group key, and at() fails the test with an exception if the group
    // was never entered.
    EXPECT_EQ(browser->groupExpansions.at(Merra::soundBrowserGroupKey("Basic Shapes")), factory)
        << "the basic shapes show the factory library's icon";
    EXPECT_EQ(browser->groupExpansions.at(Merra::soundBrowserGroupKey("Zeta Sounds")), zeta);

    // Keep Zeta Sounds last: the checks after the loop read row 0 of the group clicked last.
    const struct {
        const char* group;
        Strings files;
    } groups[] = {
        {"Analog", {"Warm"}},
        {"Solo", {"Solo"}},  // a file directly in the content folder forms its own group
        {"Zeta Sounds", {"Z"}},
    };
    for (const auto& group : groups) {
        SCOPED_TRACE(group.group);
        ASSERT_TRUE(clickRow(browser->groupList, group.group));
        EXPECT_EQ(selectedText(browser->groupList), group.group);
        EXPECT_EQ(texts(browser->fileList), group.files);
        EXPECT_EQ(browser->shownGroupKey, Merra::soundBrowserGroupKey(group.group));
    }
    const auto* z = itemOfRow(0);
    ASSERT_NE(z, nullptr);
    EXPECT_FALSE(z->builtin);
    EXPECT_EQ(z->expansion, zeta);
    // The path is relative to the expansion's own folder, and the hash below is built from this
    // relative path and the name with its extension, while the row shows only "Z".
    EXPECT_EQ(std::string(z->path), "/shapes/Z.wt");
    EXPECT_EQ(z->hash, Merra::soundBrowserHash("Z.wt/shapes/Z.wt"));
    // For an item from a file, index is its own place in itemTable, so the item and the key of its
    // row lead to each other.
    EXPECT_EQ(browser->itemTable[size_t(z->index)], z);
}

TEST_F(SoundBrowserListing, GroupNamesFollowTheFoldersOfBothFactoryLibrariesShortenedAndSlashed)
{
    ASSERT_TRUE(clickRow(browser->categoryList, "Granular"));
    // The factory library first, then the granular library's folders in path order.
    EXPECT_EQ(texts(browser->groupList), (Strings{"Textures", "a/b", "Granular Instr. Loops"}));
    // Rows are clicked by their shown text, here the shortened one, while the key checked below
    // comes from the full name.
    ASSERT_TRUE(clickRow(browser->groupList, "Granular Instr. Loops"));
    EXPECT_EQ(texts(browser->fileList), Strings{"Loop"});
    EXPECT_EQ(browser->shownGroupKey, Merra::soundBrowserGroupKey("Granular Instrument Loops"))
        << "the key is the folder's own name";
    ASSERT_TRUE(clickRow(browser->groupList, "a/b"));
    EXPECT_EQ(texts(browser->fileList), Strings{"Bent"});
}

TEST_F(SoundBrowserListing, FreeformShowsTheFreeformFolderAsOneGroup)
{
    ASSERT_TRUE(clickRow(browser->categoryList, "Freeform"));
    EXPECT_EQ(texts(browser->groupList), Strings{"Factory Freeform"});
    EXPECT_EQ(texts(browser->fileList), Strings{"Bright"});
    const auto* bright = itemOfRow(0);
    ASSERT_NE(bright, nullptr);
    // The item belongs to no expansion, so its kind is what tells where the relative path starts.
    EXPECT_EQ(bright->kind, Merra::CSoundBrowserContainer::kKindFreeform);
    EXPECT_EQ(bright->expansion, nullptr);
    EXPECT_EQ(std::string(bright->path), "Bright.qvf") << "relative to the freeform folder";
}

TEST_F(SoundBrowserListing, ASearchFindsNamesInAnyLetterCaseAcrossAllGroupsOfTheCategory)
{
    ASSERT_TRUE(clickRow(browser->categoryList, "Samples"));
    EXPECT_EQ(texts(browser->groupList), (Strings{"Keys", "Pads", "Alpha Sounds", "Zeta Sounds"}));
    ASSERT_TRUE(clickRow(browser->groupList, "Pads"));
    // Kept now because a search resets shownGroupKey to -1. The same key is passed in for every
    // search, to show that the search text takes precedence over the group.
    const int64_t pads = browser->shownGroupKey;
    const struct {
        const char* search;
        Strings files;
    } searches[] = {
        {"pad", {"Soft pad", "PAD 1", "Alpha Pad", "pad zeta"}},
        {"PAD", {"Soft pad", "PAD 1", "Alpha Pad", "pad zeta"}},
        {"a p", {"Alpha Pad"}},
        {"nothing like it", {}},
    };
    for (const auto& search : searches) {
        SCOPED_TRACE(search.search);
        browser->searchText = search.search;
        browser->fillFiles(pads);
        // Matches keep the order of the groups: "Soft pad" comes from Keys, the first group, ahead
        // of "PAD 1" from Pads. Glass is missing although it is in the group passed in.
        EXPECT_EQ(texts(browser->fileList), search.files);
        EXPECT_EQ(browser->shownGroupKey, -1) << "no group is shown while searching";
    }
    // With the text cleared, the same call is confined to the one group again.
    browser->searchText.clear();
    browser->fillFiles(pads);
    EXPECT_EQ(texts(browser->fileList), (Strings{"Glass", "PAD 1"}));
}

TEST_F(SoundBrowserListing, ACategoryClickReselectsTheShownGroupByNameOrTakesTheFirst)
{
    ASSERT_TRUE(clickRow(browser->categoryList, "Samples"));
    ASSERT_TRUE(clickRow(browser->groupList, "Pads"));
    // Both categories have a group named Pads. Noise comes first in the new one, so a browser that
    // simply took the first group would fail here.
    ASSERT_TRUE(clickRow(browser->categoryList, "Special Samples"));
    EXPECT_EQ(selectedText(browser->categoryList), "Special Samples");
    EXPECT_EQ(texts(browser->groupList), (Strings{"Noise", "Pads"}));
    EXPECT_EQ(selectedText(browser->groupList), "Pads");
    EXPECT_EQ(texts(browser->fileList), Strings{"Air"});

    // Wavetables has no Pads, so the selection falls to the first group, Sweeps.
    ASSERT_TRUE(clickRow(browser->categoryList, "Wavetables"));
    EXPECT_EQ(selectedText(browser->groupList), "Sweeps");
    EXPECT_EQ(texts(browser->fileList), Strings{"Sweep"});
}

}  // namespace soundbrowserlistingtest
