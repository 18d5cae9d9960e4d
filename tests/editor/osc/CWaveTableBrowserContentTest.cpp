// The wavetable browser's content from generated expansion folders (lists, ids, the pop-up menu's
// sections and sub-menus), the names it shows for stored references and chosen entries, and the
// configuration value that selects the old style.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "WaveTableBrowserFixtures.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "CORE/PathUtils.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "source/content/CExpansionManager.h"
#include "source/editor/osc/CWaveTableBrowser.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/wavetable/BasicWaveforms.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/ScratchConfig.h"
#include "support/engine/EngineTestHarness.h"

namespace wavetablebrowsercontenttest {

using wavetablebrowsertest::countOf;
using wavetablebrowsertest::describeMenu;

constexpr int64_t kFactory = CExpansionManager::kFactoryExpansionId;
constexpr int32_t kAllKinds = 15;

// Tests put files into the library first and make the browser afterwards, since its lists are
// built at construction. No frame is needed here: the browser stands alone and is held by the
// fixture.
class WaveTableBrowserContentTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto system = std::make_unique<gui::FakeWindowSystem>();
        fake = system.get();
        gui::installWindowSystem(std::move(system));
        // The expansion manager is one instance for the whole process. Anything left in it by
        // another test would shift the counts and ids below, so SetUp stops there.
        std::vector<CExpansion*> listed;
        CExpansionManager::getInstance().getExpansionList(listed);
        ASSERT_TRUE(listed.empty()) << "the tests start from an empty content library";
    }
    void TearDown() override
    {
        // The browser is released while the window system is still installed.
        browser.reset();
        gui::installWindowSystem(nullptr);
    }

    // An old-style browser of oscillator 0 with its first content swapped in.
    CWaveTableBrowser* makeBrowser(int32_t kinds = kAllKinds, bool stackerAware = false)
    {
        // The style is read from the configuration, so it has to be set before the constructor
        // runs.
        wavetablebrowsertest::setOldStyleSoundBrowser("true");
        CWaveTableBrowser::CInfo info;
        info.right = 200, info.bottom = 24;
        info.core = &engine.core();
        info.contentKinds = kinds;
        info.stackerAware = stackerAware;
        browser.reset(new CWaveTableBrowser(info));
        settle();
        return browser.get();
    }
    // Lets the running rebuild end and its record reach the browser.
    void settle()
    {
        // Each round waits for the job and then pumps, because the finished record is handed over
        // by a message. Eight rounds are the limit, so a stuck rebuild fails the check below and
        // does not hang the run.
        for (int i = 0; i < 8 && browser->isUpdating(); ++i) {
            browser->waitForUpdateJob();
            fake->pump();
        }
        ASSERT_FALSE(browser->isUpdating());
        ASSERT_NE(browser->getContent(), nullptr);
    }
    // The menu as a flat list of texts: a sub-menu appears as its name with ">" behind it, then
    // its entries, then "<". A count over this list therefore reaches into the sub-menus too.
    std::vector<std::string> menu() { return describeMenu(browser->getPopupMenu()); }
    // The ids are the entry index's positions, and every entry of the five lists is indexed once.
    void expectIdsMatchIndex()
    {
        const CWaveTableBrowser::CContent* content = browser->getContent();
        // Equal totals show that nothing is missing from the index or in it twice over; the loop
        // then checks that each id is its own position. Menu tags and choices rely on this, as an
        // id is used to find its entry.
        size_t listed = 0;
        for (const auto* list : {&content->shapes, &content->samples, &content->specialSamples, &content->wavetables,
                                 &content->granular})
            listed += list->size();
        EXPECT_EQ(listed, content->index.size());
        for (size_t i = 0; i < content->index.size(); ++i)
            EXPECT_EQ(content->index[i]->id, int32_t(i));
    }

    testsupport::ScratchConfig config;
    wavetablebrowsertest::ContentLibrary library;
    enginetest::EngineTestHarness engine;
    gui::FakeWindowSystem* fake = nullptr;
    // A browser is given up through forget(), not delete, so the unique_ptr needs this deleter.
    struct Forget {
        void operator()(CWaveTableBrowser* b) const { b->forget(); }
    };
    std::unique_ptr<CWaveTableBrowser, Forget> browser;
};

TEST_F(WaveTableBrowserContentTest, OnlyTheFactoryGivesNoExpansionsTitleAndSubFoldersBecomeSubMenus)
{
    // Four files in three folders and no granular one. The "!" in a!b.wav is deliberate: the menu
    // shows it as "a/b".
    library.addExpansion(kFactory, "Factory", {"Shapes", "Samples", "WaveTables"},
                         {"Shapes/Glass.wt", "Samples/Pads/x.wav", "Samples/a!b.wav", "WaveTables/Big.table"});
    makeBrowser();
    const std::vector<std::string> texts = menu();
    // The factory's files sit directly in the top menu, so with no other expansion there is
    // neither the title nor a sub-menu.
    EXPECT_EQ(countOf(texts, "Expansions"), 0);
    EXPECT_TRUE(browser->getSubMenus().empty());
    for (const char* title : {"Basic", "Shapes", "Freeform", "Glass", "Wavetables", "Resample", "Big", "Samples",
                              "!GRANULAR!", "a/b"})
        EXPECT_EQ(countOf(texts, title), 1) << title;
    EXPECT_EQ(countOf(texts, "Granular"), 0) << "the factory has no granular folder";
    const auto pads = std::find(texts.begin(), texts.end(), "Pads>");
    ASSERT_NE(pads, texts.end()) << "the sub-folder is a sub-menu";
    // Makes sure that two more texts follow before they are read.
    ASSERT_LT(pads + 2, texts.end());
    EXPECT_EQ(*(pads + 1), "x");
    EXPECT_EQ(*(pads + 2), "<");
    // The sub-menu must come after the section's title, which shows that it was not put at the
    // head of the menu.
    EXPECT_GT(pads - texts.begin(), std::find(texts.begin(), texts.end(), "Samples") - texts.begin())
        << "inside the Samples section";

    // Section titles are titles tagged -100000; the basic shapes come first, tagged by their row.
    Merra::CCustomOptionMenu* popup = browser->getPopupMenu();
    EXPECT_EQ(popup->getStyle(), 1024u);
    Merra::CMenuItem* basic = popup->getEntry(0);
    ASSERT_NE(basic, nullptr);
    EXPECT_TRUE(basic->isTitle());
    EXPECT_EQ(basic->getTag(), CWaveTableBrowser::kSectionTag);
    // Entry 0 is the section title, so shape row stands at entry row + 1 and carries the tag row:
    // the first shape is entry 1 with tag 0.
    for (int32_t row = 0; row < getNumBasicShapes(); ++row) {
        EXPECT_STREQ(popup->getEntry(row + 1)->getTitleText(), getBasicShapeInfo(row)->displayName);
        EXPECT_EQ(popup->getEntry(row + 1)->getTag(), row);
    }
    expectIdsMatchIndex();
    // The basic shapes plus the four files; the freeform, resample and empty granular entries have
    // ids of their own and are not in the index.
    EXPECT_EQ(browser->getContent()->index.size(), size_t(getNumBasicShapes()) + 4);
}

TEST_F(WaveTableBrowserContentTest, AnExpansionWithoutContentFlagsGetsNoSubMenuAndOneWithSamplesGetsItsOwn)
{
    // One expansion of each sort: the factory, one without folders, and one whose only sample lies
    // in a sub-folder.
    library.addExpansion(kFactory, "Factory", {"Samples"}, {"Samples/x.wav"});
    library.addExpansion(9, "Empty", {}, {});
    library.addExpansion(7, "Alpha", {"Samples"}, {"Samples/Pads/y.wav"});
    makeBrowser();
    const std::vector<std::string> texts = menu();
    EXPECT_EQ(countOf(texts, "Expansions"), 1);
    EXPECT_EQ(countOf(texts, "Empty>"), 0) << "flags 0: no sub-menu";
    // Only Alpha counts here, since the factory is spread over the top menu and Empty has nothing
    // to show.
    ASSERT_EQ(browser->getSubMenus().size(), 1u);
    const std::vector<std::string> alpha = describeMenu(browser->getSubMenus()[0]);
    EXPECT_EQ(alpha, (std::vector<std::string>{"Samples", "Pads>", "y", "<"}))
        << "an expansion's sub-menu has its sections but no special entries";
    // The file is listed in Alpha's sub-menu and not a second time in the top Samples section.
    EXPECT_EQ(countOf(texts, "y"), 1);
    EXPECT_EQ(countOf(texts, "!GRANULAR!"), 1);
    // The factory's entries first, then the other expansion's.
    const CWaveTableBrowser::CContent* content = browser->getContent();
    ASSERT_EQ(content->samples.size(), 2u);
    EXPECT_STREQ(content->samples.front().title, "x");
    EXPECT_STREQ(content->samples.back().title, "y");
    expectIdsMatchIndex();
}

TEST_F(WaveTableBrowserContentTest, WithoutAFactoryEveryFileIsListedOnceInItsExpansionsSubMenu)
{
    // No factory is added, so the top menu has only its built-in entries and the two sub-menus.
    library.addExpansion(7, "Alpha", {"Samples", "Granular"}, {"Samples/y.wav", "Granular/g.grnlr"});
    library.addExpansion(8, "Beta", {"Samples"}, {"Samples/z.wav"});
    makeBrowser();
    const std::vector<std::string> texts = menu();
    for (const char* file : {"y", "z", "g"})
        EXPECT_EQ(countOf(texts, file), 1) << file;
    for (const char* top : {"Basic", "Freeform", "Resample", "empty Granular", "!GRANULAR!", "Expansions", "Alpha>",
                            "Beta>"})
        EXPECT_EQ(countOf(texts, top), 1) << top;
    const CWaveTableBrowser::CContent* content = browser->getContent();
    EXPECT_EQ(content->samples.size(), 2u);
    EXPECT_EQ(content->granular.size(), 1u);
    // The basic shapes plus y, z and g: the shapes do not depend on a factory being there.
    EXPECT_EQ(content->index.size(), size_t(getNumBasicShapes()) + 3);
    expectIdsMatchIndex();
}

TEST_F(WaveTableBrowserContentTest, ASecondRebuildKeepsOneEntryPerFileWithIdsMatchingTheIndex)
{
    library.addExpansion(kFactory, "Factory", {"Shapes", "Samples"}, {"Shapes/Glass.wt", "Samples/x.wav"});
    library.addExpansion(7, "Alpha", {"Samples"}, {"Samples/y.wav"});
    makeBrowser();
    // Only the number is kept, not the content pointer, because the rebuild swaps in another
    // record.
    const size_t first = browser->getContent()->index.size();
    browser->notify(nullptr, Notify::ExpansionsChanged);
    // Checked before anything is pumped: the message alone must start the rebuild.
    EXPECT_TRUE(browser->isUpdating());
    settle();
    // The build started by the constructor is the first, the one after the message the second.
    EXPECT_EQ(browser->getRebuildCount(), 2);
    EXPECT_EQ(browser->getContent()->index.size(), first);
    EXPECT_EQ(browser->getContent()->samples.size(), 2u);
    EXPECT_EQ(countOf(menu(), "x"), 1);
    EXPECT_EQ(countOf(menu(), "y"), 1);
    EXPECT_EQ(browser->getSubMenus().size(), 1u) << "the old build's sub-menus are gone";
    expectIdsMatchIndex();
}

TEST_F(WaveTableBrowserContentTest, KindsLimitTheListsAndLongPathsAreCut)
{
    // Five folder levels of 60 characters: the relative path is far longer than a field.
    std::string folders;
    // Each level is 60 letters and a slash, so five levels make 305 characters before the file
    // name.
    for (char c : std::string("abcde"))
        folders += std::string(60, c) + "/";
    library.addExpansion(kFactory, "Factory", {"Shapes", "Samples"}, {"Shapes/Glass.wt", "Samples/" + folders + "deep.wav"});
    // Glass.wt is in the library as well, yet must not be listed when only samples are asked for.
    makeBrowser(CWaveTableBrowser::kKindSamples);
    const CWaveTableBrowser::CContent* content = browser->getContent();
    EXPECT_TRUE(content->shapes.empty()) << "no shapes, not even the basic ones";
    ASSERT_EQ(content->samples.size(), 1u);
    const CWaveTableBrowser::CEntry& entry = content->samples.front();
    // The title is kept apart from the paths and stays whole although both paths are cut.
    EXPECT_STREQ(entry.title, "deep");
    // The cut falls inside the fifth folder: four levels of 61 are 244 characters, and ten more
    // make 254.
    EXPECT_EQ(std::string(entry.menuPath).size(), 254u);
    // In the menu path the folders are parted by "|" in place of the slash.
    EXPECT_EQ(std::string(entry.menuPath).substr(0, 61), std::string(60, 'a') + "|");
    EXPECT_EQ(std::string(entry.fullPath).size(), 254u);
    EXPECT_EQ(countOf(menu(), "Basic"), 0);
    EXPECT_EQ(countOf(menu(), "Samples"), 1);
}

TEST_F(WaveTableBrowserContentTest, ACopyRebuildsItsOwnContentAndMenu)
{
    library.addExpansion(kFactory, "Factory", {"Samples"}, {"Samples/x.wav"});
    library.addExpansion(7, "Alpha", {"Samples"}, {"Samples/y.wav"});
    makeBrowser();
    // With only the basic shapes in front, the first file's id equals their number, so this names
    // x.
    browser->setNameForEntry(getNumBasicShapes());
    // Choosing a section tag changes the current id but not the name. The two now differ from a
    // new browser's values, so the checks on the copy show that both were carried over.
    browser->selectEntry(CWaveTableBrowser::kSectionTag, 0);
    std::unique_ptr<CWaveTableBrowser, Forget> copy(static_cast<CWaveTableBrowser*>(browser->newCopy()));
    // Read before the copy's own rebuild is waited for: name and id come with the copying and not
    // from the new lists.
    EXPECT_EQ(copy->getName(), "x");
    EXPECT_EQ(copy->getCurrentEntryId(), CWaveTableBrowser::kSectionTag);
    EXPECT_EQ(copy->getContentKinds(), kAllKinds);
    EXPECT_NE(copy->getPopupMenu(), browser->getPopupMenu());
    // The settle helper works on the fixture's browser only, so the loop is repeated for the copy.
    for (int i = 0; i < 8 && copy->isUpdating(); ++i) {
        copy->waitForUpdateJob();
        fake->pump();
    }
    ASSERT_NE(copy->getContent(), nullptr);
    EXPECT_NE(copy->getContent(), browser->getContent()) << "a rebuild of its own";
    EXPECT_EQ(copy->getContent()->index.size(), browser->getContent()->index.size());
    ASSERT_EQ(copy->getSubMenus().size(), 1u);
    EXPECT_NE(copy->getSubMenus()[0], browser->getSubMenus()[0]);
    // The original going away leaves the copy's menu whole.
    browser.reset();
    // Reads through the copy's sub-menu as well, which would fail if it still leaned on the
    // original's menus.
    EXPECT_EQ(countOf(describeMenu(copy->getPopupMenu()), "y"), 1);
}

// ---- Names ----------------------------------------------------------------------------------

TEST_F(WaveTableBrowserContentTest, NamesFromStoredReferences)
{
    // No expansion is added: these names come from the reference text alone, even for the file in
    // expansion 7, which does not exist here.
    makeBrowser();
    const std::string sawId = getBasicShapeInfo(2)->id;
    // The shape with an unknown id falls back to the first basic shape, a file reference gives the
    // file's title without folder and ending, and an empty reference gives an empty name.
    const struct {
        std::string reference;
        std::string name;
    } rows[] = {
        {"#FREEFORM:", "Freeform"},
        {"#RESAMPLE:", "Resampler"},
        {"#WT_PRESET:" + sawId, getBasicShapeInfo(2)->displayName},
        {"#WT_PRESET:NO_SUCH_SHAPE", getBasicShapeInfo(0)->displayName},
        {"#FREEFORM:x", Core::get_file_title_str("#FREEFORM:x")},
        {"#ID#7/Samples/Pads/Warm Pad.wav", "Warm Pad"},
        {"", ""},
    };
    CQuorvelPreset& preset = engine.presets();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reference);
        preset.oscFileName[0][0] = row.reference;
        browser->refreshName();
        EXPECT_EQ(browser->getName(), row.name);
        // Reading a reference chooses nothing, so the current id stays at -1.
        EXPECT_EQ(browser->getCurrentEntryId(), -1);
        if (row.reference == "#FREEFORM:x") {
            EXPECT_NE(browser->getName(), "Freeform") << "only the exact reference is the freeform source";
        }
    }
}

TEST_F(WaveTableBrowserContentTest, NamesForChosenEntriesAndTheStackerAndFailureFlags)
{
    library.addExpansion(kFactory, "Factory", {"Samples"}, {"Samples/x.wav"});
    makeBrowser();
    browser->setNameForEntry(CWaveTableBrowser::kResampleId);
    EXPECT_EQ(browser->getName(), "Resample") << "the menu's entry, not the stored reference's Resampler";
    browser->setNameForEntry(CWaveTableBrowser::kFreeformId);
    EXPECT_EQ(browser->getName(), "Freeform");
    browser->setNameForEntry(CWaveTableBrowser::kGranularId);
    EXPECT_EQ(browser->getName(), "empty Granular") << "never the first entry's title";
    // The first id after the basic shapes, which is the only file in the library.
    browser->setNameForEntry(getNumBasicShapes());
    EXPECT_EQ(browser->getName(), "x");
    browser->setNameForEntry(12345);
    EXPECT_EQ(browser->getName(), "x") << "an id no entry carries leaves the name";

    CQuorvelPreset& preset = engine.presets();
    // Name and flag are set for slot 2 only, so the answers for slot 2 and slot 0 can be told
    // apart.
    preset.oscFileName[0][2] = "#ID#763165/Samples/x.wav";
    preset.setOscFlag(1, 0, 2);
    // Changing the slot returns that slot's failure flag and takes over its name in the same call.
    EXPECT_EQ(browser->setSlotIndex(2), 1);
    EXPECT_EQ(browser->getName(), "x");
    EXPECT_EQ(browser->setSlotIndex(-1), 0) << "a negative slot reads slot 0's flag";
    // With slot 0's flag raised the same call must now give 1, which shows that the 0 before was
    // read from the slot and was not a fixed answer.
    preset.setOscFlag(1, 0, 0);
    EXPECT_EQ(browser->setSlotIndex(-1), 1);
}

TEST_F(WaveTableBrowserContentTest, OnlyExactlyTrueSelectsTheOldStyle)
{
    makeBrowser();
    // The near misses differ in case, by a trailing space or letter, or use another usual form of
    // yes, so a looser comparison would fail at least one row.
    const struct {
        const char* value;
        bool old;
    } rows[] = {{"true", true}, {"true ", false}, {"TRUE", false}, {"True", false}, {"truex", false}, {"", false},
                {"1", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        // The value is written through the returned reference; the browser takes it up only with
        // the message that follows.
        CConfigStore::getValue("OldStyleSoundBrowser") = row.value;
        browser->notify(nullptr, Notify::ConfigChanged);
        EXPECT_EQ(browser->isOldStyle(), row.old);
        // Lets a rebuild started by the change finish, so the next row begins with an idle
        // browser. It also checks that there is still content after a switch to the new style.
        settle();
    }
    CConfigStore::staticInit();
    browser->notify(nullptr, Notify::ConfigChanged);
    EXPECT_FALSE(browser->isOldStyle()) << "a key that is not set selects the new style";
}

TEST_F(WaveTableBrowserContentTest, TheNewStyleBuildsNoLists)
{
    // The browser is made by hand here, because makeBrowser switches to the old style and then
    // insists on content.
    wavetablebrowsertest::setOldStyleSoundBrowser("false");
    CWaveTableBrowser::CInfo info;
    info.right = 200, info.bottom = 24;
    info.core = &engine.core();
    info.contentKinds = kAllKinds;
    browser.reset(new CWaveTableBrowser(info));
    // Anything the constructor might have posted gets delivered first, so the checks below do not
    // pass merely because it was still waiting.
    fake->pump();
    EXPECT_FALSE(browser->isUpdating());
    EXPECT_EQ(browser->getContent(), nullptr);
    EXPECT_EQ(browser->getRebuildCount(), 0);
    EXPECT_EQ(browser->getPopupMenu()->getNbEntries(), 0);
}

}  // namespace wavetablebrowsercontenttest
