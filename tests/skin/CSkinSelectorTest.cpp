// The skin selector's list: which skins become cards and in which order, what each card says,
// which card is the stored choice, and what a skin that cannot be opened shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SkinContainerTestSupport.h"
#include "SkinSelectorTestSupport.h"
#include "SkinsFolderFixture.h"
#include "framework/ResourceStore.h"
#include "source/engine/CoreNotifications.h"
#include "source/skin/CSkinSelector.h"

namespace {

using Merra::CRect;
using Merra::CSkinSelector;
using skinselectortest::cardTitles;
using skinselectortest::describedSkin;
using skinselectortest::setSkinSetting;

// The width and height of the selector in the window tests, moved to the origin. The selectors
// here get no frame: the list is built by the constructor alone.
const CRect kSelectorRect(0, 0, 782, 352);

// Finds a card by its list name: the file name with its extension for a user's skin, the full
// internal@ name for a built-in one. The result points into the selector's own list, or is null if
// no card has that name.
const CSkinSelector::entry_t* cardListedAs(const CSkinSelector& selector, const std::string& listName)
{
    for (const CSkinSelector::entry_t* entry : selector.getEntries())
        if (entry->list_name == listName)
            return entry;
    return nullptr;
}

TEST(SkinSelectorList, FactoryCardsFirstThenNaturalOrderOfTitlesUpperCaseFirst)
{
    skinarchivetest::SkinsFolder folder;
    // Compared character by character, Skin10 would come before Skin9 because 1 is less than 9.
    // Natural order compares the numbers 10 and 9.
    folder.addZipEntries("Skin10.zip", describedSkin("Ten"));
    folder.addZipEntries("Skin9.zip", describedSkin("Nine"));
    // Lower case sorts after the upper-case titles, so only the rule for factory cards can put
    // this one in front.
    folder.addZipEntries("factory.zip", describedSkin("Mine"));
    folder.addZip(".hidden.zip", "hidden");
    skinarchivetest::writeBytes(folder.path() / "notes.txt", "not a skin");
    setSkinSetting("");

    const CSkinSelector selector(kSelectorRect, nullptr);
    const std::vector<std::string> titles = cardTitles(selector);
    // Four built-in skins and three zips of the user's; the hidden file and the text file add
    // none.
    ASSERT_EQ(titles.size(), 7u);
    // The built-in and the user's factory card, in either order.
    EXPECT_EQ(titles[0], "factory");
    EXPECT_EQ(titles[1], "factory");
    EXPECT_EQ(std::vector<std::string>(titles.begin() + 2, titles.end()),
              (std::vector<std::string>{"Miravelde_Chrono_Jade", "Miravelde_Cobalt-Blue", "Miravelde_Vintage", "Skin9",
                                        "Skin10"}));
    EXPECT_EQ(cardListedAs(selector, ".hidden.zip"), nullptr);
    EXPECT_EQ(cardListedAs(selector, "notes.txt"), nullptr);
    EXPECT_FALSE(Ostra::ResourceStore::isArchiveOpen()) << "the pack is closed after the list";
}

TEST(SkinSelectorList, CardsCarryTheirNamesAndPrefixedDescriptionLines)
{
    skinarchivetest::SkinsFolder folder;
    folder.addZipEntries("Night Blue.zip", describedSkin("Night"));
    // This skin has no description and no preview, so its card shows what is left without them.
    folder.addZip("Bare.zip", "a.pos=(1,2),(3,4)\n");
    folder.addSkinFile("Shipped.qv_skin", "description.name=\"Shipped\"\n");
    setSkinSetting("");
    const CSkinSelector selector(kSelectorRect, nullptr);

    // One skin goes by several names: the container name is the list name without the file's
    // extension, while a built-in skin has the same text for both. The display name comes from the
    // skin's description.
    struct Row {
        const char* listName;
        const char* containerName;
        const char* displayName;
        const char* authorLine;
        const char* infoLine;
    } const rows[] = {
        // Our own skins name no address: there is none to give.
        {"internal@skins/factory.zip", "internal@skins/factory.zip", "Factory", "AUTHOR: KDR", "INFO: "},
        {"internal@skins/Miravelde_Vintage.zip", "internal@skins/Miravelde_Vintage.zip", "Miravelde Vintage",
         "AUTHOR: KDR", "INFO: "},
        {"Night Blue.zip", "Night Blue", "Night", "AUTHOR: Ann", "INFO: http://skins.example/Night"},
        {"Bare.zip", "Bare", "", "AUTHOR: ", "INFO: "},
        {"Shipped.qv_skin", "Shipped", "Shipped", "AUTHOR: ", "INFO: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.listName);
        const CSkinSelector::entry_t* card = cardListedAs(selector, row.listName);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->container_name, row.containerName);
        EXPECT_EQ(card->display_name, row.displayName);
        EXPECT_EQ(card->author_line, row.authorLine);
        EXPECT_EQ(card->info_line, row.infoLine);
        ASSERT_NE(card->canvas, nullptr);
        EXPECT_EQ(card->canvas->getWidth(), CSkinSelector::kCanvasWidth);
        EXPECT_EQ(card->canvas->getHeight(), CSkinSelector::kCanvasHeight);
        EXPECT_FALSE(card->focused);
        EXPECT_FALSE(card->active);
    }
    EXPECT_NE(cardListedAs(selector, "internal@skins/factory.zip")->preview, nullptr);
    EXPECT_EQ(cardListedAs(selector, "Bare.zip")->preview, nullptr) << "no editor/preview.png";
}

TEST(SkinSelectorList, ASkinThatCannotBeOpenedShowsTheFactoryCardUnderItsOwnListName)
{
    skinarchivetest::SkinsFolder folder;
    folder.addZipEntries("Alpha.zip", describedSkin("Alpha"));
    // Listed, but gone by the time it is opened.
    std::filesystem::create_symlink(folder.path() / "nowhere.zip", folder.path() / "Gone.zip");
    setSkinSetting("");
    const CSkinSelector selector(kSelectorRect, nullptr);

    const CSkinSelector::entry_t* gone = cardListedAs(selector, "Gone.zip");
    ASSERT_NE(gone, nullptr);
    // The fallback is named without the internal@ prefix, which tells it from the built-in factory
    // card.
    EXPECT_EQ(gone->container_name, "skins/factory.zip");
    EXPECT_EQ(gone->display_name, "Factory");
    EXPECT_EQ(gone->author_line, "AUTHOR: KDR");
    EXPECT_EQ(gone->info_line, "INFO: ");
    EXPECT_NE(gone->preview, nullptr);
    // It sorts among the factory cards.
    const std::vector<std::string> titles = cardTitles(selector);
    // Four built-in cards, Alpha and Gone. By its list name Gone would follow Alpha; the factory
    // title of the fallback moves it ahead.
    ASSERT_EQ(titles.size(), 6u);
    EXPECT_EQ(titles[0], "factory");
    EXPECT_EQ(titles[1], "factory");
    EXPECT_EQ(titles[2], "Alpha");
}

TEST(SkinSelectorList, TheStoredSkinIsFocusedAndActiveAndTheStripStartsAtIt)
{
    skinarchivetest::SkinsFolder folder;
    folder.addZipEntries("Skin9.zip", describedSkin("Nine"));
    folder.addZipEntries("DEFAULT.zip", describedSkin("Default"));
    // The focused numbers are indexes into the order checked below: Miravelde_Cobalt-Blue is the
    // fourth of six cards, so 3.
    struct Row {
        const char* setting;
        int32_t focused;  // -1: none
        std::vector<std::string> active;
    } const rows[] = {
        {"internal@skins/Miravelde_Cobalt-Blue.zip", 3, {"Miravelde_Cobalt-Blue"}},
        {"Skin9", 5, {"Skin9"}},
        {"skin9", -1, {}},  // case counts
        {"", -1, {"DEFAULT"}},
        {"Nothing", -1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.setting);
        setSkinSetting(row.setting);
        const CSkinSelector selector(kSelectorRect, nullptr);
        // A fatal check, because the focused indexes in the rows depend on this order.
        ASSERT_EQ(cardTitles(selector),
                  (std::vector<std::string>{"factory", "DEFAULT", "Miravelde_Chrono_Jade", "Miravelde_Cobalt-Blue",
                                            "Miravelde_Vintage", "Skin9"}));
        std::vector<std::string> active;
        int32_t focused = -1;
        for (size_t k = 0; k < selector.getEntries().size(); ++k) {
            const CSkinSelector::entry_t* entry = selector.getEntries()[k];
            if (entry->active)
                active.push_back(skinselectortest::cardTitle(entry));
            if (entry->focused) {
                EXPECT_EQ(focused, -1) << "one focused card";
                focused = int32_t(k);
            }
        }
        EXPECT_EQ(focused, row.focused);
        EXPECT_EQ(active, row.active);
        // Without a focused card the strip starts at card 0.
        const int32_t selected = row.focused < 0 ? 0 : row.focused;
        EXPECT_EQ(selector.getSelected(), selected);
        // A card takes 400 of the strip, so Skin9 at index 5 means 2000. Scroll equals target from
        // the start: a new selector opens at its card and does not glide there.
        EXPECT_EQ(selector.getTargetScroll(), selected * 400.0);
        EXPECT_EQ(selector.getScroll(), selected * 400.0);
        // The selector's 782 x 352 less 40 on the left and right and 5 at the top and bottom.
        const CRect& inner = selector.getInnerRect();
        EXPECT_EQ((std::vector<double>{inner.left, inner.top, inner.right, inner.bottom}),
                  (std::vector<double>{40, 5, 742, 347}));
    }
}

TEST(SkinSelectorList, ConfigChangedFocusesTheNewChoiceAtOnceButLeavesTheActiveMarks)
{
    // Nothing is added to the folder, so only the four built-in cards exist and Miravelde_Vintage
    // is card 3.
    skinarchivetest::SkinsFolder folder;
    setSkinSetting("internal@skins/factory.zip");
    CSkinSelector selector(kSelectorRect, nullptr);
    setSkinSetting("internal@skins/Miravelde_Vintage.zip");
    selector.notify(nullptr, Notify::ConfigChanged);
    EXPECT_EQ(selector.getSelected(), 3);
    // The scroll has already arrived at 3 * 400 = 1200 without a single draw, unlike after a
    // click, where painting moves the strip.
    EXPECT_EQ(selector.getScroll(), 1200.0);
    EXPECT_EQ(selector.getTargetScroll(), 1200.0);
    EXPECT_TRUE(selector.getEntries()[3]->focused);
    EXPECT_FALSE(selector.getEntries()[0]->focused);
    EXPECT_TRUE(selector.getEntries()[0]->active) << "active follows activation only";
    EXPECT_FALSE(selector.getEntries()[3]->active);

    // Another message, or a text equal to the message's but not the message itself, changes nothing.
    setSkinSetting("internal@skins/factory.zip");
    // Messages are told apart by address, not by text. The setting names card 0 by now, so a
    // handled message would show as selection 0.
    selector.notify(nullptr, "Notify:ConfigChanged");
    EXPECT_EQ(selector.getSelected(), 3);
    setSkinSetting("Nothing");
    selector.notify(nullptr, Notify::ConfigChanged);
    EXPECT_EQ(selector.getSelected(), 3) << "no card matches: the selection stays";
    // Selection and focus part here: card 3 stays selected although no card is focused any more.
    for (const CSkinSelector::entry_t* entry : selector.getEntries())
        EXPECT_FALSE(entry->focused);
}

}  // namespace
