// The system page in a core's open editor from the built factory skin, over a fresh
// configuration: its tabs, the rows in registration order and their columns, each kind of change
// (stored, applied, saved, told to every instance or not), refreshes from other instances and
// presets, and the path rows and the content import with scripted desktop dialogs.
#include "source/editor/CSystemPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "framework/IdleList.h"
#include "lib/Merra_CFontDesc.h"
#include "lib/Merra_CTextLabel.h"
#include "support/FakeTextField.h"
#include "platform/gui/window/WindowSystem.h"
#include "platform/os/OsProcess.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ContentImportDialog.h"
#include "source/editor/CSystemPageControls.h"
#include "source/editor/EditorFonts.h"
#include "source/editor/midi/CMidi_MCA_View.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/skin/CSkinSelector.h"
#include "SystemPageFixtures.h"
#include "support/ContentImportRequestRecorder.h"
#include "support/EditorFixtures.h"
#include "support/MessageRecorderView.h"
#include "support/TestSupport.h"
#include "support/editor/RecordingEditorLayer.h"

namespace systempagetest {

namespace {

using Merra::CMyContextMenu;
using Merra::CSystemPageItem;
using Merra::TuneTextEdit;

constexpr uint32_t kReturnKey = 0x0D;

// Returns an empty string when the control is no menu or the menu has no current entry, so a
// comparison fails with a message instead of reading through a null pointer.
std::string shownTitle(const CSystemPageItem* row)
{
    const auto* menu = dynamic_cast<const CMyContextMenu*>(row->getControl());
    const Merra::CMenuItem* current = menu ? menu->getCurrent() : nullptr;
    return current ? current->getTitle() : "";
}

// The tuning row holds a text field and the other settings rows a menu, so the field is tried
// first and the menu's title is the fallback.
std::string shownText(const CSystemPageItem* row)
{
    if (const auto* edit = dynamic_cast<const TuneTextEdit*>(row->getControl()))
        return edit->getText();
    return shownTitle(row);
}

// Chooses the entry with the title as the pop-up does.
void chooseTitle(CSystemPageItem* row, const char* title)
{
    // A failed ASSERT or FAIL leaves only this helper. The calling test goes on, and its own
    // checks then report the unchanged row.
    auto* menu = dynamic_cast<CMyContextMenu*>(row->getControl());
    ASSERT_NE(menu, nullptr) << row->getEntry()->displayName;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        if (std::string(menu->getEntry(i)->getTitle()) == title) {
            // The menu's own listener is passed along, so the choice takes the same way to the
            // page as one made in the pop-up. The first entry with the title wins.
            menu->choose(i, menu->getListener());
            return;
        }
    FAIL() << "no entry " << title << " in " << row->getEntry()->displayName;
}

// The count only grows while a core lives, so tests take it before a step and compare the
// difference afterwards.
int32_t broadcastsTo(CQuorvel& core) { return testsupport::coreMessages(core).count("Notify:ConfigChanged"); }

class SystemPage : public testing::Test {
protected:
    // ASSERT cannot be used in a function that returns a value, so a missing row is recorded as a
    // failure and null is still returned. Callers that go on to use the row have to check it
    // themselves.
    CSystemPageItem* row(const char* name)
    {
        CSystemPageItem* found = world.row(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    SystemPageWorld world;
};

TEST_F(SystemPage, AFreshConfigurationShowsTheSettingsInRegistrationOrderThenTheArpeggiatorRows)
{
    ASSERT_NE(world.page, nullptr);
    const Merra::CSkinFile* skin = Merra::getSkinFile();
    EXPECT_EQ(editortest::text(world.outer->getViewSize()), editortest::text(skin->systemContainerPos));
    EXPECT_NE(world.outer->getBackground(), nullptr) << "the page's picture";
    EXPECT_EQ(editortest::text(world.page->getViewSize()), editortest::text(skin->systemDisplayPos));
    EXPECT_TRUE(world.page->getTransparency());

    CDynamicTabView* tabs = world.tabs();
    ASSERT_EQ(tabs->getTabCount(), 4);
    const char* names[] = {"SETTINGS", "CONTENT", "MIDI", "SKIN"};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_STREQ(tabs->getTab(i).name, names[i]);
    EXPECT_EQ(tabs->getKind(), -1);
    EXPECT_EQ(tabs->getStyle().style, 1) << "forced over the skin's display tabs";
    EXPECT_EQ(tabs->getDefaultTabWidth(), 100);
    EXPECT_STREQ(tabs->getStateName(), "SYS-SUB");
    EXPECT_EQ(tabs->getSelected(), 0);

    // The position in this table is part of the check: entry i is compared with row i. A newly
    // registered setting that is shown needs its line at the same place here, and the index 11
    // used below moves with it.
    struct Shown {
        const char* name;
        const char* value;
    } const expected[] = {
        {"Global Tune", "440.000"},
        {"Global Transpose", "0"},
        {"Master Gain", "-3dB"},
        {"Preview Drum Sample in Sequencer", "Yes"},
        {"Preview Drum Sample in Drum Kit", "No"},
        {"Show Tooltip", "No"},
        {"Ask before deleting a send FX", "Yes"},
        {"Enable Sequencer on Seq. load", "No"},
        {"Chord-Arpeggiator uses ScrollView", "Yes"},
        {"DK midi-note-off stops sample", "Yes"},
        {"FPS Mode", "ECO"},
        {"All Arp Sync Trigger", "FirstNote"},
        {"Arp poly-live-quantize", "Grid"},
    };
    const std::vector<CSystemPageItem*> rows = world.rows(kSettingsTab);
    ASSERT_EQ(rows.size(), std::size(expected));
    const double r = skin->systemRowHeight;
    const double c = world.page->getViewSize().getWidth() / 2;
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(rows[i]->getEntry()->displayName, expected[i].name);
        EXPECT_STREQ(rows[i]->getNameLabel()->getText(), expected[i].name);
        EXPECT_EQ(shownText(rows[i]), expected[i].value);
        // Every setting fits the first column: the arpeggiator rows start the second.
        const bool arp = i >= 11;
        // Row 10 sits at x 0, y 10 * r, row 11 starts the second column at y 0 and row 12 follows
        // at y r. c is half the page's width and also the width of each row.
        const double x = arp ? c : 0;
        const double y = double(arp ? i - 11 : i) * r;
        EXPECT_EQ(editortest::text(rows[i]->getViewSize()), editortest::text(Merra::CRect(x, y, x + c, y + r)));
        // This rectangle is relative to the row, while the row's own is relative to the tab. The
        // control leaves two pixels free above and below.
        EXPECT_EQ(editortest::text(rows[i]->getControl()->getViewSize()),
                  editortest::text(Merra::CRect(220, 2, 290, r - 2)));
        EXPECT_EQ(rows[i]->getNameLabel()->getFont(), &Merra::kFontRoboto);
        EXPECT_EQ(rows[i]->getPathLabel(), nullptr);
    }
    // An empty key marks a row without a stored setting, so there is no configuration value to
    // compare for it.
    EXPECT_TRUE(rows[11]->getEntry()->key.empty());
    EXPECT_TRUE(rows[11]->getEntry()->value.empty()) << "the preset holds what the arpeggiator rows show";

    Merra::CTextLabel* version = nullptr;
    for (int32_t i = 0; i < world.tab(kSettingsTab)->getNbViews(); ++i)
        if (auto* label = dynamic_cast<Merra::CTextLabel*>(world.tab(kSettingsTab)->getView(i)))
            version = label;
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version->getText(), "KDR Quorvel v1.4.2");
    EXPECT_EQ(version->getFont(), &Merra::standardFont);
    const double H = world.page->getViewSize().getHeight();
    // The label is 16 pixels high and as wide as the page. Its top is counted from the page's
    // height, so it keeps its place however many rows there are.
    EXPECT_EQ(editortest::text(version->getViewSize()),
              editortest::text(Merra::CRect(0, H - 50, world.page->getViewSize().getWidth(), H - 34)));

    // The two path rows only on CONTENT, two row heights high, nearly the page wide.
    const std::vector<CSystemPageItem*> paths = world.rows(kContentTab);
    ASSERT_EQ(paths.size(), 2u);
    const double W = world.page->getViewSize().getWidth();
    EXPECT_EQ(paths[0]->getEntry()->key, "DefaultPreset");
    EXPECT_EQ(paths[1]->getEntry()->key, "ContentLocation");
    // The rows start at y 60, below the import button, which ends at y 41. The second begins where
    // the first ends, at 60 + 2 * r.
    EXPECT_EQ(editortest::text(paths[0]->getViewSize()), editortest::text(Merra::CRect(0, 60, W - 20, 60 + 2 * r)));
    EXPECT_EQ(editortest::text(paths[1]->getViewSize()),
              editortest::text(Merra::CRect(0, 60 + 2 * r, W - 20, 60 + 4 * r)));
    for (CSystemPageItem* path : paths) {
        SCOPED_TRACE(path->getEntry()->key);
        ASSERT_NE(path->getPathLabel(), nullptr);
        EXPECT_EQ(std::string(path->getPathLabel()->getText()), CConfigStore::getValue(path->getEntry()->key.c_str()));
        // The path line fills the lower half of the double row. The row is W - 20 wide, so from 5
        // to W - 25 leaves five pixels free at either side.
        EXPECT_EQ(editortest::text(path->getPathLabel()->getViewSize()),
                  editortest::text(Merra::CRect(5, r + 2, W - 25, 2 * r - 1)));
        EXPECT_STREQ(path->getControl()->getClassName(), "CSelectControl");
    }

    CTabContainer* midi = world.tab(kMidiTab);
    ASSERT_EQ(midi->getNbViews(), 1);
    auto* assignments = dynamic_cast<Merra::CMidi_MCA_View*>(midi->getView(0));
    ASSERT_NE(assignments, nullptr);
    EXPECT_EQ(assignments->getCore(), &world.core());
    EXPECT_EQ(assignments->getViewSize().getWidth(), midi->getViewSize().getWidth() / 2);
    CTabContainer* skins = world.tab(kSkinTab);
    ASSERT_EQ(skins->getNbViews(), 1);
    ASSERT_NE(dynamic_cast<Merra::CSkinSelector*>(skins->getView(0)), nullptr);
    EXPECT_EQ(skins->getView(0)->getViewSize().getHeight(), skins->getViewSize().getHeight());
}

TEST_F(SystemPage, TheSubTabShownIsKeptInTheEditorStateAndShownByTheNextPage)
{
    world.tabs()->selectTab(kMidiTab);
    // Starts at a value no tab has, so a state that was found but not filled in shows up as a
    // failure.
    int32_t stored = -1;
    ASSERT_NE(world.core().getQuorvelEditor()->getEditorState(&stored, "SYS-SUB"), nullptr);
    EXPECT_EQ(stored, int32_t(kMidiTab));
    EXPECT_TRUE(world.tab(kMidiTab)->isVisible());
    EXPECT_FALSE(world.tab(kSettingsTab)->isVisible());

    // No tab is selected on the second page and no notification is sent, so it can only have taken
    // the tab from the stored state while it was being built.
    Merra::CViewContainer* again = createSystemPage(world.frame, &world.core());
    world.frame->addView(again);
    auto* page = dynamic_cast<Merra::CSystemPage*>(again->getView(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getTabView()->getSelected(), int32_t(kMidiTab));
}

// Rows of a column exactly 5 rows high over settings of the test's own, with and without a row
// on every order.
TEST(SystemPageColumns, AColumnOfFiveRowHeightsHoldsFourRowsAndTheArpeggiatorRowsFollow)
{
    // The configuration and the skin are set up by hand because this test has no open editor. The
    // skin has to be loaded before the row height is read, as the tab's height is computed from
    // it.
    testsupport::ScratchConfig config;
    skinmodeltest::InstalledModel skin{"", skinmodeltest::keptFromCaseToCase};
    topbartest::loadBuiltFactorySkin(skin);
    const double r = Merra::getSkinFile()->systemRowHeight;
    ASSERT_GT(r, 0);

    struct Case {
        const char* name;
        int32_t settings;  // setting i is shown unless listed hidden
        // Hiding 1 and 4 of six leaves 0, 2, 3 and 5, so the expected places are those of the case
        // with four settings.
        std::vector<int32_t> hidden;
        // Columns and tops of the shown rows, the two arpeggiator rows last.
        std::vector<std::pair<int, int>> places;
    } const cases[] = {
        {"six rows: the fifth starts the second column", 6, {}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}},
        {"four rows fill the column", 4, {}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}}},
        {"two rows: the arpeggiator rows start the second column", 2, {}, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {"hidden settings take no place", 6, {1, 4}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case starts from an empty list of settings. If those of the case before stayed, the
        // case with four settings would show the six of the first one and fail on the row count.
        CConfigStore::staticInit();
        for (int32_t i = 0; i < test.settings; ++i) {
            const std::string key = "Switch" + std::to_string(i);
            const bool hidden = std::find(test.hidden.begin(), test.hidden.end(), i) != test.hidden.end();
            // The key serves as the displayed name too. The fourth argument is the order, and 0
            // hides the setting.
            CConfigStore::registerSetting(key.c_str(), "true", key.c_str(), hidden ? 0 : 1, nullptr);
        }
        auto* page = new Merra::CSystemPage(Merra::CRect(0, 0, 600, 400), nullptr, nullptr);
        // Five row heights hold four rows, the fifth moving to the next column. With six settings,
        // 0 to 3 go left, 4 and 5 go to the top of the right column, and the arpeggiator rows take
        // the third and fourth place there.
        auto* tab = new Merra::CViewContainer(Merra::CRect(0, 20, 600, 20 + 5 * r), nullptr, nullptr);
        page->addView(tab);
        page->buildSettingsTab(tab);
        const std::vector<CSystemPageItem*> rows = rowsOf(tab);
        ASSERT_EQ(rows.size(), test.places.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i]->getEntry()->displayName);
            // The page is 600 wide, so a column is 300 and the first number of a place picks x 0
            // or x 300. The second counts row heights from the top of the tab.
            EXPECT_EQ(rows[i]->getViewSize().left, test.places[i].first * 300.0);
            EXPECT_EQ(rows[i]->getViewSize().top, test.places[i].second * r);
        }
        // The arpeggiator rows show entries that are members of the page, not settings of the
        // store, which is why they appear although the test registered none.
        EXPECT_EQ(rows.back()->getEntry(), &page->arpQuantizeEntry);
        // The rows and their entries are used up to the line above, so the page is released only
        // at the end of each case.
        page->forget();
    }
}

// The text typed into the tuning field and committed with Return.
class SystemPageTuning : public SystemPage {
protected:
    void SetUp() override
    {
        // Ownership passes to the installed maker and a plain pointer is kept for typing. That
        // pointer is good only until TearDown installs null.
        auto owned = std::make_unique<gui::FakeTextFields>();
        fields = owned.get();
        gui::installTextFieldMaker(std::move(owned));
        tune = row("Global Tune");
        ASSERT_NE(tune, nullptr);
    }
    void TearDown() override
    {
        // The editor is closed while the text field maker is still in place, so a field that a
        // failed test left open can go before the object that made it.
        world.world.close();
        gui::installTextFieldMaker(nullptr);
    }
    void type(const char* text)
    {
        Merra::CPoint centre = centreInFrame(tune->getControl());
        // A double click opens the field for typing. The release is sent as well, so that the
        // mouse is up again before the text is typed.
        world.frame->onMouseDown(centre, Merra::kLButton | Merra::kDoubleClick);
        world.frame->onMouseUp(centre, Merra::kLButton);
        auto* edit = static_cast<TuneTextEdit*>(tune->getControl());
        ASSERT_TRUE(edit->isEditing());
        ASSERT_NE(fields->last(), nullptr);
        // The field opens with the shown value in it. Without clearing, the typed text would be
        // added to that value instead of replacing it.
        fields->last()->setText(u"");
        fields->type(text);
        fields->press(kReturnKey);
        ASSERT_FALSE(edit->isEditing());
    }

    gui::FakeTextFields* fields = nullptr;
    CSystemPageItem* tune = nullptr;
};

TEST_F(SystemPageTuning, TypedTextIsClampedStoredShownAndTunesOrIsRefused)
{
    // The rows build on each other, and from "abc" on each one expects the 442 that "442 Hz" left
    // behind. A decimal comma and trailing text are accepted, and values outside 415 to 466 are
    // moved to the nearer limit. Infinity, nan and the overflowing 1e999 are refused, not clamped.
    struct Row {
        const char* typed;
        const char* stored;  // also after a refused text: the previous value stays
        const char* shown;
        float tuning;
        bool told;
    } const rows[] = {
        {"432,5", "432.5000", "432.500", 432.5f, true},
        {"500", "466.0000", "466.000", 466.0f, true},
        {"400", "415.0000", "415.000", 415.0f, true},
        {"442 Hz", "442.0000", "442.000", 442.0f, true},
        {"abc", "442.0000", "442.000", 442.0f, false},
        {"", "442.0000", "442.000", 442.0f, false},
        {"1e999", "442.0000", "442.000", 442.0f, false},
        {"inf", "442.0000", "442.000", 442.0f, false},
        {"nan", "442.0000", "442.000", 442.0f, false},
    };
    for (const Row& step : rows) {
        SCOPED_TRACE(step.typed);
        const int32_t told = broadcastsTo(world.core());
        const int32_t saves = CConfigStore::getSaveCount();
        type(step.typed);
        EXPECT_EQ(CConfigStore::getValue("A_Tune"), step.stored);
        EXPECT_EQ(shownText(tune), step.shown);
        EXPECT_FLOAT_EQ(CQuorvel::getReferenceTuning(), step.tuning);
        // An accepted text gives exactly one message and one save, a refused one neither. Each
        // accepted text here differs from the value before it, so the table says nothing about
        // typing the same value again.
        EXPECT_EQ(broadcastsTo(world.core()), told + (step.told ? 1 : 0));
        EXPECT_EQ(CConfigStore::getSaveCount(), saves + (step.told ? 1 : 0));
    }
    EXPECT_TRUE(world.fileHolds("A_Tune", "442.0000")) << world.configText();
}

TEST_F(SystemPageTuning, AMiddleClickStores440AndTellsEveryInstanceOnce)
{
    // A second core without an editor of its own, to show that the message goes to every instance
    // and not just to the one whose page was clicked.
    enginetest::EngineTestHarness second;
    // Moves the tuning away from 440 first, so the middle click has something to reset and the
    // counts taken afterwards leave this change out.
    type("450");
    ASSERT_EQ(CConfigStore::getValue("A_Tune"), "450.0000");
    const int32_t first = broadcastsTo(world.core());
    const int32_t other = broadcastsTo(second.core());
    Merra::CPoint centre = centreInFrame(tune->getControl());
    world.frame->onMouseDown(centre, Merra::kMButton);
    world.frame->onMouseUp(centre, Merra::kMButton);
    EXPECT_EQ(CConfigStore::getValue("A_Tune"), "440.0000");
    EXPECT_EQ(shownText(tune), "440.000");
    EXPECT_FLOAT_EQ(CQuorvel::getReferenceTuning(), 440.0f);
    EXPECT_EQ(broadcastsTo(world.core()), first + 1);
    EXPECT_EQ(broadcastsTo(second.core()), other + 1);
}

TEST_F(SystemPage, EachKindOfChangeIsStoredAppliedSavedAndToldAsItsSettingNeeds)
{
    CQuorvelPreset& preset = *world.core().getPresetHolder();
    CDrumKitSequencer& sequencer = *world.core().getDrumKitSequencer();
    struct Row {
        // The title and the stored text may differ: "Yes" is stored as "true", while the gain,
        // transpose and frame rate rows store the title itself.
        const char* row;
        const char* choice;
        const char* key;     // the stored setting, or none for the preset's rows
        const char* stored;  // its text afterwards
        bool told;
        std::function<void()> check;
    } const rows[] = {
        {"Master Gain", "-18dB", "MasterGain", "-18dB", false,
         [&] {
             // The core limits the level to -6 dB.
             EXPECT_NEAR(world.core().getMasterGain(), std::pow(10.0, -6.0 / 20.0), 1e-5);
             EXPECT_EQ(preset.getMasterGainText(), "-18dB");
         }},
        {"Master Gain", "+3dB", "MasterGain", "+3dB", false,
         [&] { EXPECT_NEAR(world.core().getMasterGain(), std::pow(10.0, 3.0 / 20.0), 1e-5); }},
        {"All Arp Sync Trigger", "Independent", nullptr, nullptr, false,
         [&] {
             // One choice has to reach all eight arpeggiators and the sequencer's own mode. A
             // fresh preset shows "FirstNote", so "Independent" comes first and the step back is a
             // real change as well.
             for (int32_t a = 0; a < 8; ++a)
                 EXPECT_EQ(preset.arpKeySettings[a].syncTrigger, CDrumKitSequencer::kSyncOwnRange) << a;
             EXPECT_EQ(sequencer.getSyncMode(), 0x617270);
         }},
        {"All Arp Sync Trigger", "FirstNote", nullptr, nullptr, false,
         [&] {
             for (int32_t a = 0; a < 8; ++a)
                 EXPECT_EQ(preset.arpKeySettings[a].syncTrigger, CDrumKitSequencer::kSyncGlobal) << a;
             EXPECT_EQ(sequencer.getSyncMode(), CDrumKitSequencer::kSyncGlobal);
         }},
        {"Arp poly-live-quantize", "Loose", nullptr, nullptr, false, [&] { EXPECT_EQ(preset.arpQuantize, 2); }},
        {"Show Tooltip", "Yes", "ShowToolTip", "true", true, [] {}},
        {"Show Tooltip", "No", "ShowToolTip", "false", true, [] {}},
        {"DK midi-note-off stops sample", "No", "DKModeMidiOff", "false", false,
         [&] { EXPECT_FALSE(preset.drumKitMidiOffMode); }},
        {"Global Transpose", "+12", "GlobalTranspose", "+12", true,
         [] { EXPECT_EQ(CQuorvel::getGlobalTranspose(), 12) << "the instance read it when told"; }},
        {"FPS Mode", "HIGH", "FPSMode", "HIGH", true, [] { EXPECT_EQ(Ostra::IdleList::instance().getInterval(), 16); }},
        {"FPS Mode", "MID", "FPSMode", "MID", true, [] { EXPECT_EQ(Ostra::IdleList::instance().getInterval(), 33); }},
    };
    for (const Row& step : rows) {
        SCOPED_TRACE(std::string(step.row) + " " + step.choice);
        // Both counts are taken anew for each step, because the steps share one world and earlier
        // steps have already raised them.
        const int32_t told = broadcastsTo(world.core());
        const int32_t saves = CConfigStore::getSaveCount();
        CSystemPageItem* changed = row(step.row);
        ASSERT_NE(changed, nullptr);
        chooseTitle(changed, step.choice);
        EXPECT_EQ(shownTitle(changed), step.choice);
        if (step.key) {
            EXPECT_EQ(CConfigStore::getValue(step.key), step.stored);
            EXPECT_TRUE(world.fileHolds(step.key, step.stored)) << world.configText();
        }
        // Holds for the preset's rows too: they have no key, yet choosing an entry still writes
        // the file once.
        EXPECT_EQ(CConfigStore::getSaveCount(), saves + 1) << "config.xml written";
        EXPECT_EQ(broadcastsTo(world.core()), told + (step.told ? 1 : 0));
        // Runs after the choice has been stored and told, so it can look at effects that come only
        // through the message, such as the transpose the instance reads then.
        step.check();
    }
}

TEST_F(SystemPage, RowsFollowOtherInstancesAndPresetLoads)
{
    // A second instance with its own open editor and page.
    enginetest::EngineTestHarness second;
    int parentWindow = 0;
    CQuorvelEditor* editor = second.core().getQuorvelEditor();
    editor->open(&parentWindow);
    Merra::CFrame* otherFrame = editor->getFrame();
    ASSERT_NE(otherFrame, nullptr);
    // The page is built by hand over the second core and added to that core's frame, so it hears
    // only what arrives through its own instance.
    Merra::CViewContainer* otherPage = createSystemPage(otherFrame, &second.core());
    otherFrame->addView(otherPage);
    auto* other = dynamic_cast<Merra::CSystemPage*>(otherPage->getView(0));
    ASSERT_NE(other, nullptr);
    CSystemPageItem* otherTooltip = nullptr;
    for (CSystemPageItem* r : rowsOf(other->getTabView()->getTabPage(kSettingsTab)))
        if (r->getEntry()->key == "ShowToolTip")
            otherTooltip = r;
    ASSERT_NE(otherTooltip, nullptr);
    EXPECT_EQ(shownTitle(otherTooltip), "No");

    chooseTitle(row("Show Tooltip"), "Yes");
    EXPECT_EQ(shownTitle(otherTooltip), "Yes") << "told through its core";

    // A preset load shows the preset's own values.
    CQuorvelPreset& preset = *world.core().getPresetHolder();
    preset.setMasterGainText("0dB");
    preset.arpQuantize = 3;
    preset.drumKitMidiOffMode = false;
    world.core().getDrumKitSequencer()->setSyncMode(CDrumKitSequencer::kSyncOwnRange);
    // The four values were written straight into the preset and the sequencer, so the rows still
    // show the old ones until this message makes them read again.
    world.frame->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(shownTitle(row("Master Gain")), "0dB");
    EXPECT_EQ(shownTitle(row("Arp poly-live-quantize")), "Off");
    EXPECT_EQ(shownTitle(row("DK midi-note-off stops sample")), "No");
    EXPECT_EQ(shownTitle(row("All Arp Sync Trigger")), "Independent");
    // A master-gain text that is none of the entries leaves the menu where it was.
    preset.setMasterGainText("-4dB");
    // "-4dB" is not in the menu, so no entry can be made current and the "0dB" of the load before
    // stays shown.
    world.frame->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(shownTitle(row("Master Gain")), "0dB");
    // The frame-rate row shows only what it was built with.
    CConfigStore::getValue("FPSMode") = "HIGH";
    // The value was changed in memory only, without the menu. The same message makes the tooltip
    // row follow another instance, but this row keeps its "ECO".
    world.frame->notify(nullptr, Notify::ConfigChanged);
    EXPECT_EQ(shownTitle(row("FPS Mode")), "ECO");
    // Closed by hand because parentWindow, declared after second, is destroyed before it. The
    // frame, page and row pointers of the second editor must not be used from here on.
    editor->close();
}

// The desktop's dialogs as the runner seam plays them: "zenity" found in PATH, the chosen path
// on its output, or a cancel.
class SystemPageDialogs : public SystemPage {
protected:
    void SetUp() override
    {
        programs = testsupport::makeTemporaryFolder("system-page-programs");
        std::filesystem::path zenity = programs / "zenity";
        // An empty file is enough. It only has to be found in PATH and be executable, as the
        // runner installed below answers in its place and never starts it.
        std::FILE* file = std::fopen(zenity.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
        std::filesystem::permissions(zenity, std::filesystem::perms::owner_all);
        // PATH holds nothing but this folder, so the result does not depend on which dialog
        // programs the machine has installed.
        environment.set("PATH", programs.c_str());
        environment.set("DISPLAY", ":99");
        environment.set("WAYLAND_DISPLAY", nullptr);
        // The function keeps a pointer to the fixture and reads chosen and cancel at each call, so
        // a test can change them between dialogs. TearDown has to remove it before the fixture is
        // gone.
        os::installProcessRunner([this](const std::vector<std::string>& arguments, std::string& out, int& exitCode) {
            dialogs.push_back(arguments);
            // The path ends in a newline, like a line printed by a program, so the reader has to
            // strip it. It is also handed out on a cancel, which makes the exit code the only sign
            // that nothing was chosen.
            out = chosen + "\n";
            exitCode = cancel ? 1 : 0;
            return true;
        });
    }
    void TearDown() override
    {
        os::installProcessRunner(nullptr);
        // With an error code remove_all reports a failed clean-up there instead of throwing out of
        // TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(programs, ignored);
    }
    // Presses and releases the row's "Select..." control.
    void select(CSystemPageItem* path)
    {
        // The CONTENT page has to be the visible one, or the click would not reach the control.
        // The dialog has been run and recorded by the time the release returns, as the scripted
        // runner answers at once.
        world.tabs()->selectTab(kContentTab);
        Merra::CPoint centre = centreInFrame(path->getControl());
        world.frame->onMouseDown(centre, Merra::kLButton);
        world.frame->onMouseUp(centre, Merra::kLButton);
    }
    bool hasArgument(const std::string& argument) const
    {
        // Looks only at the dialog run last and compares whole arguments, so a longer argument
        // that merely contains the text does not count.
        return !dialogs.empty() &&
               std::find(dialogs.back().begin(), dialogs.back().end(), argument) != dialogs.back().end();
    }

    testsupport::EnvironmentOverride environment;
    std::filesystem::path programs;
    std::vector<std::vector<std::string>> dialogs;
    testsupport::ContentImportRequestRecorder imports;
    std::string chosen;
    bool cancel = false;
};

TEST_F(SystemPageDialogs, AConfirmedContentFolderIsStoredShownAndRescannedACancelledOneOnlyRescanned)
{
    CSystemPageItem* location = row("Factory Library location");
    ASSERT_NE(location, nullptr);
    CExpansionManager& manager = CExpansionManager::getInstance();
    const std::string before = CConfigStore::getValue("ContentLocation");

    // The first step shows the backslash turned into '/' before the path is stored. The second
    // names a different folder and cancels, so the path of the first has to remain.
    struct Step {
        const char* name;
        const char* chosen;
        bool cancel;
        std::string stored;
    } const steps[] = {
        {"confirmed", "/music/Library\\Quorvel", false, "/music/Library/Quorvel"},
        {"cancelled", "/elsewhere", true, "/music/Library/Quorvel"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        chosen = step.chosen;
        cancel = step.cancel;
        const int32_t rescans = manager.getRescanCount();
        const int32_t told = broadcastsTo(world.core());
        select(location);
        // The rescan runs on a worker thread. Waiting for it here makes the count below final and
        // keeps the next step from overlapping with it.
        location->finishContentRescan();
        ASSERT_FALSE(dialogs.empty());
        EXPECT_TRUE(hasArgument("--directory"));
        EXPECT_EQ(CConfigStore::getValue("ContentLocation"), step.stored);
        EXPECT_EQ(std::string(location->getPathLabel()->getText()), step.stored);
        // Expected for the cancelled step as well, although its stored path did not change. The
        // messages are checked with a lower limit only, as a step may send more than one.
        EXPECT_EQ(manager.getRescanCount(), rescans + 1);
        EXPECT_GE(broadcastsTo(world.core()), told + 1);
        EXPECT_TRUE(world.fileHolds("ContentLocation", step.stored)) << world.configText();
    }
    // The dialog starts in the stored folder, its '/' kept.
    EXPECT_TRUE(hasArgument("--filename=/music/Library/Quorvel/")) << dialogs.back().back();
    EXPECT_NE(before, CConfigStore::getValue("ContentLocation"));
}

TEST_F(SystemPageDialogs, TheContentRescanRunsOnAWorkerAndTheFrameHearsOfItOnTheGuiThread)
{
    CSystemPageItem* location = row("Factory Library location");
    ASSERT_NE(location, nullptr);
    gui::WindowSystem& windows = gui::activeWindowSystem();
    windows.pump();  // this thread is the GUI thread
    // Notes the thread on which each message arrives and then passes it on, so the count() of the
    // base class keeps working beside the list of threads.
    struct ThreadRecorder : testsupport::MessageRecorderView {
        Merra::CMessageResult notify(Merra::CBaseObject* sender, const char* message) override
        {
            if (message == Notify::ExpansionsChanged)
                threads.push_back(std::this_thread::get_id());
            return MessageRecorderView::notify(sender, message);
        }
        std::vector<std::thread::id> threads;
    };
    auto* recorder = new ThreadRecorder;
    // Put into the frame like any other view, so it receives what the frame passes on to its
    // views.
    world.frame->addView(recorder);
    chosen = "/music/Elsewhere";
    const int32_t rescans = CExpansionManager::getInstance().getRescanCount();

    select(location);
    location->finishContentRescan();
    EXPECT_EQ(CExpansionManager::getInstance().getRescanCount(), rescans + 1);
    // The worker has finished, yet the frame has heard nothing. Its message is waiting in the
    // queue, and a direct call from the worker would already have been counted here.
    EXPECT_EQ(recorder->count(Notify::ExpansionsChanged), 0) << "the worker's news waits for the loop";
    // Stops after 100 rounds, so a lost message fails the size check below instead of hanging the
    // test.
    for (int tries = 0; tries < 100 && recorder->threads.empty(); ++tries)
        windows.pump();
    ASSERT_EQ(recorder->threads.size(), 1u);
    EXPECT_EQ(recorder->threads[0], std::this_thread::get_id());
}

TEST_F(SystemPageDialogs, TheInitPresetDialogStartsInTheStoredFilesFolder)
{
    CSystemPageItem* init = row("Init Preset");
    ASSERT_NE(init, nullptr);
    // Set directly in the entry, without a dialog, to give the next one a known starting place.
    // updateFromConfig() then makes the row take up the new value.
    init->getEntry()->value = "/presets/mine/Warm Pad.qrvl";
    init->updateFromConfig();
    chosen = "/presets/other/Bright.qrvl";
    const int32_t rescans = CExpansionManager::getInstance().getRescanCount();
    select(init);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(hasArgument("--title=Select new Init-Preset"));
    // The whole argument has to match, so this also shows that the extension ".qrvl" is cut off
    // the suggested name while the folder and the space in the name are kept.
    EXPECT_TRUE(hasArgument("--filename=/presets/mine/Warm Pad"));
    EXPECT_TRUE(hasArgument("--file-filter=Quorvel Preset | *.qrvl"));
    EXPECT_FALSE(hasArgument("--directory"));
    EXPECT_EQ(CConfigStore::getValue("DefaultPreset"), "/presets/other/Bright.qrvl");
    EXPECT_STREQ(init->getPathLabel()->getText(), "/presets/other/Bright.qrvl");
    // No call to finishContentRescan() is needed before this line, since this row is expected to
    // start no worker.
    EXPECT_EQ(CExpansionManager::getInstance().getRescanCount(), rescans) << "only the content location rescans";

    // The scripted dialog still prints the new path on a cancel, so this fails if the output is
    // used without a look at the exit code.
    cancel = true;
    chosen = "/presets/never.qrvl";
    select(init);
    EXPECT_EQ(CConfigStore::getValue("DefaultPreset"), "/presets/other/Bright.qrvl");
}

TEST_F(SystemPageDialogs, OnlyAContentFileOpensTheImportDialog)
{
    // The button is the first view of the CONTENT tab, ahead of the path rows. Adding a view
    // before it would make the cast give null and stop the test here.
    auto* button = dynamic_cast<Merra::CSyspageButton*>(world.tab(kContentTab)->getView(0));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(editortest::text(button->getViewSize()), "(155, 5, 295, 41)");
    EXPECT_EQ(button->getLabel(), "IMPORT CONTENT");
    // The extension counts in any case but needs its dot: "PACK2.QuorvelContent" opens the import,
    // while a file named just "quorvelcontent" does not. The last row cancels with a name that
    // would have been accepted.
    struct Row {
        const char* chosen;
        bool cancel;
        bool opens;
    } const rows[] = {
        {"/downloads/Pack.quorvelcontent", false, true},
        {"/downloads/PACK2.QuorvelContent", false, true},
        {"/downloads/Pack.zip", false, false},
        {"/downloads/quorvelcontent", false, false},
        {"/downloads/Pack.quorvelcontent", true, false},
    };
    world.tabs()->selectTab(kContentTab);
    for (const Row& step : rows) {
        SCOPED_TRACE(step.chosen);
        chosen = step.chosen;
        cancel = step.cancel;
        // Emptied for each row, so the expected count is 1 or 0 and does not include requests of
        // earlier rows.
        imports.clear();
        Merra::CPoint centre = centreInFrame(button);
        world.frame->onMouseDown(centre, Merra::kLButton);
        world.frame->onMouseUp(centre, Merra::kLButton);
        EXPECT_TRUE(hasArgument("--title=select content file to import"));
        EXPECT_TRUE(hasArgument("--file-filter=All Files | *"));
        EXPECT_TRUE(hasArgument("--file-filter=Quorvel Content | *.quorvelcontent"));
        const auto& requests = imports.requests();
        ASSERT_EQ(requests.size(), step.opens ? 1u : 0u);
        if (step.opens) {
            EXPECT_EQ(requests[0].path, step.chosen);
            EXPECT_EQ(requests[0].frame, world.frame);
            EXPECT_NE(dynamic_cast<Merra::CContentImportDlg*>(world.frame->getModalView()), nullptr);
        } else {
            EXPECT_EQ(world.frame->getModalView(), nullptr);
        }
        // The dialog is modal: the next row's click would not reach the page while it is open.
        if (Merra::CView* modal = world.frame->getModalView()) {
            // The dialog is taken off the frame first and released afterwards, so the frame never
            // holds a pointer to a view that is already gone.
            world.frame->setModalView(nullptr);
            modal->forget();
        }
    }
}

}  // namespace

}  // namespace systempagetest
