// The conversion-target menus over generated expansions: each kind's title and content folder,
// "[root]" and the folders one level down in natural order (dot folders and container
// expansions left out), the tags with the kind in their top byte, and the trim entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "source/editor/osc/ShapeFolderMenu.h"
#include "support/ContentLocation.h"

namespace {

using Merra::CRect;

// Every row builds a fresh menu over the same scanned content and walks down three levels: the
// title entry, its sub-menu of expansions, and below that the folder entries.
TEST(ConversionMenu, EachKindListsItsContentFolderOneLevelDeepInNaturalOrder)
{
    testsupport::ContentLocation location;
    // Folder 10 is written before Folder 2 so that natural order shows. Deeper lies two levels
    // down and must not be listed. The text names no folder for granular or resampler, yet kinds
    // 7, 8 and 9 must still find them under the expansion.
    location.folderExpansion("Mine.qvxp", "Name=Mine\r\nUID=4242\r\nShapes=/shapes\r\nSamples=/samples\r\n",
                             {{"samples/Folder 10/a.wav", "x"}, {"samples/Folder 2/Deeper/b.wav", "x"},
                              {"samples/.git/c", "x"}, {"shapes/Leads/x", "x"}, {"granular/Grains/g", "x"},
                              {"resampler/r.txt", "x"}});
    // It has a samples folder too, so for kind 2 it would show up as a second expansion if it were
    // not left out.
    location.containerExpansion("Packed.qvxp", "Name=Packed\r\nUID=4343\r\nSamples=/samples\r\n",
                                {{"samples/Sub/d.wav", "x"}});
    location.scan();
    const std::string root = (location.expansions() / "Mine.qvxp").string();
    const struct {
        int32_t kind;
        const char* title;
        std::vector<std::string> entries;  // below the title and the expansion
        std::vector<std::string> folders;
    } cases[] = {
        {2, "Convert multisample", {"[root]", "Folder 2", "Folder 10"},
         {root + "/samples/", root + "/samples/Folder 2/", root + "/samples/Folder 10/"}},
        {4, "Convert shape", {"[root]", "Leads"}, {root + "/shapes/", root + "/shapes/Leads/"}},
        {7, "Convert resampler file", {"[root]"}, {root + "/resampler/"}},
        {8, "Convert granular file", {"[root]", "Grains"}, {root + "/granular/", root + "/granular/Grains/"}},
        {9, "Convert granular file", {"[root]", "Grains"}, {root + "/granular/", root + "/granular/Grains/"}},
    };
    for (const auto& c : cases) {
        Merra::CCustomOptionMenu menu(CRect(), nullptr, nullptr, nullptr, 0);
        // The list starts with an entry so that the comparison below also proves the builder
        // replaces its contents instead of appending.
        std::vector<std::string> folders{"stale"};
        buildSampleConversionMenu(c.kind, &menu, folders);
        std::vector<std::string> normalised;
        // The folder is copied because the loop below edits it. Each pass erases one slash and
        // searches again from the start, so "a///b" becomes "a//b" and then "a/b".
        for (std::string folder : folders) {
            // The folder key may add a separator of its own after the root.
            for (size_t at; (at = folder.find("//")) != std::string::npos;)
                folder.erase(at, 1);
            normalised.push_back(folder);
        }
        EXPECT_EQ(normalised, c.folders) << c.kind;
        // The counts and sub-menu pointers are asserted, not just expected, because the next lines
        // dereference what they promise.
        ASSERT_EQ(menu.getNbEntries(), 1) << c.kind;
        EXPECT_EQ(std::string(menu.getEntry(0)->getTitleText()), c.title) << c.kind;
        Merra::COptionMenu* byExpansion = menu.getSubMenu(0);
        ASSERT_NE(byExpansion, nullptr);
        ASSERT_EQ(byExpansion->getNbEntries(), 1) << "the container expansion is left out";
        EXPECT_EQ(std::string(byExpansion->getEntry(0)->getTitleText()), "Mine");
        Merra::COptionMenu* entries = byExpansion->getSubMenu(0);
        ASSERT_NE(entries, nullptr);
        std::vector<std::string> titles;
        for (int32_t i = 0; i < entries->getNbEntries(); ++i) {
            titles.push_back(entries->getEntry(i)->getTitleText());
            // The low 24 bits hold the row, which is also the index into the folders list. For
            // kind 2, "Folder 10" is row 2: its tag is 0x02000002 and its path is folders[2].
            EXPECT_EQ(entries->getEntry(i)->getTag(), i | (c.kind << 24));
            EXPECT_EQ(getViewTagKind(entries->getEntry(i)), c.kind);
        }
        EXPECT_EQ(titles, c.entries) << c.kind;
    }
}

TEST(ConversionMenu, TrimIsOneEntryAndAKindWithoutFoldersAddsNothing)
{
    testsupport::ContentLocation location;
    location.folderExpansion("Mine.qvxp", "Name=Mine\r\nUID=4242\r\nSamples=/samples\r\n", {{"samples/a.wav", "x"}});
    location.scan();
    Merra::CCustomOptionMenu menu(CRect(), nullptr, nullptr, nullptr, 0);
    std::vector<std::string> folders{"stale"};
    buildSampleConversionMenu(3, &menu, folders);
    ASSERT_EQ(menu.getNbEntries(), 1);
    EXPECT_EQ(std::string(menu.getEntry(0)->getTitleText()), "Trim Multisamples");
    // The trim tag is a fixed value and not a row with the kind above it: its top byte is 0x74,
    // not 3.
    EXPECT_EQ(menu.getEntry(0)->getTag(), 0x7472696D);
    EXPECT_TRUE(folders.empty());
    Merra::CCustomOptionMenu none(CRect(), nullptr, nullptr, nullptr, 0);
    // Kind 6 adds not even a title entry, so the menu stays empty.
    buildSampleConversionMenu(6, &none, folders);
    EXPECT_EQ(none.getNbEntries(), 0);
    EXPECT_EQ(getViewTagKind(nullptr), 0);
    // No expectation follows; the call passes by returning without touching the null menu.
    buildSampleConversionMenu(2, nullptr, folders);  // no menu: nothing happens
}

}  // namespace
