// The centre tab view of an open editor: the tabs, their ids and pages, the "EQ" tab shown on
// request, the tab kept across openings and in the host's state, and the drum sequencer's
// "Initialize" entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "Controls/Merra_ActionButton.h"
#include "CenterAreaFixtures.h"
#include "source/editor/drumkit/CDrumKitSampleEditorContainer.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CDynamicTabViewTabBar.h"
#include "source/editor/granular/CGranularEditorContainer.h"
#include "source/editor/granular/CGranularSampleOverlay.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/sample/COscSampleEditorContainer.h"
#include "source/editor/CSystemPage.h"
#include "source/editor/CTabContainer.h"
#include "source/editor/drumseq/CDrumKitSequencerContainer.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/EditorPageBuilders.h"
#include "source/editor/EditorStates.h"
#include "source/editor/freeform/COscFreeformEditorContainer.h"
#include "source/editor/GUI_Mixer/CMixerPageController.h"
#include "source/editor/GUI_Mixer/CMixerPages.h"
#include "source/editor/GUI_Mixer/CSingleMixerContainer.h"
#include "source/editor/views/CKeyZoneView.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/editor/spectral/CSpectralEditor.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/DisplayCanvas.h"

using centerareatest::CenterAreaTest;

namespace {

// Gives the names in bar order, taken from getOrder. A tab that was added but isn't listed, as
// "EQ" is at first, is missing here although getTab still reaches it.
std::vector<std::string> listedTabNames(const CDynamicTabView* tabs)
{
    std::vector<std::string> names;
    for (const CDynamicTabView::TabEntry* tab : tabs->getOrder())
        names.emplace_back(tab->name);
    return names;
}

// The selection is a position in the listed order, so the name comes from getOrder and not from
// getTab. A position outside the list gives an empty name, which makes the comparison fail instead
// of reading past the end.
std::string shownTabName(const CDynamicTabView* tabs)
{
    const int32_t position = tabs->getSelected();
    const auto& order = tabs->getOrder();
    return position >= 0 && position < int32_t(order.size()) ? order[size_t(position)]->name : "";
}

// Searches all added tabs, listed or not, for the exact name. The index suits getTab and
// getTabPage, while clicks and the selection use listed positions; the two agree as long as the
// listed tabs stand in the order they were added. An unknown name gives -1, and the callers pass
// the result on unchecked.
int32_t addedIndexOf(const CDynamicTabView* tabs, const char* name)
{
    for (int32_t i = 0; i < tabs->getTabCount(); ++i)
        if (std::strcmp(tabs->getTab(i).name, name) == 0)
            return i;
    return -1;
}

// The listed tab's centre in frame coordinates.
Merra::CPoint tabCentreInFrame(CDynamicTabView* tabs, int32_t position)
{
    CDynamicTabViewTabBar* bar = tabs->getTabBar();
    // The bar lays its tabs out when it draws.
    displaytest::AggCanvas canvas(1743, 1118);
    bar->draw(canvas.context());
    // The position counts listed tabs. With at(), a position the bar did not lay out throws and
    // fails the test rather than yielding a point somewhere else.
    const Merra::CRect& r = bar->getTabRects().at(size_t(position));
    // The tab rectangles are relative to the bar, so the bar's own corner is added to get a point
    // inside the tab view, and localToFrame does the rest. With the view's left at 481 and the
    // bar's at 0, a tab from 100 to 160 has its centre at 130, which becomes 611 in the frame.
    Merra::CPoint centre((r.left + r.right) / 2 + bar->getViewSize().left, (r.top + r.bottom) / 2 + bar->getViewSize().top);
    tabs->localToFrame(centre);
    return centre;
}

// The "MAIN_TAB_STATE" bytes of the host's state, as the chunk holds them.
std::vector<uint8_t> chunkTabState(CQuorvel& core)
{
    void* chunk = nullptr;
    const int32_t size = core.getChunk(&chunk);
    // The host's state is scrambled like a preset file.
    Core::CDataStore store;
    // Must be set before the load, which would otherwise take the scrambled bytes as they are.
    store.set_scramble(true);
    store.load_from_memory(chunk, uint32_t(size));
    store.set_folder("EDITOR_STATES");
    void* data = nullptr;
    uint32_t length = 0;
    // The pointer keeps its null when the folder has no such entry, and that is how a missing
    // entry becomes an empty vector below.
    store.get_data("MAIN_TAB_STATE", &data, &length);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The bytes are copied out while the store is still alive, so the result doesn't depend on
    // memory the store may own.
    return data ? std::vector<uint8_t>(bytes, bytes + length) : std::vector<uint8_t>();
}

// The host's state of another instance whose editor kept "MAIN_TAB_STATE" as these bytes (none:
// an instance whose editor never built its tabs).
std::vector<uint8_t> hostStateWithTab(const std::vector<uint8_t>& bytes)
{
    // A separate instance makes the state, so the core under test sees it only through setChunk.
    CQuorvel other(nullptr);
    if (!bytes.empty())
        other.getQuorvelEditor()->setEditorState(bytes.data(), int32_t(bytes.size()), "MAIN_TAB_STATE");
    void* chunk = nullptr;
    const int32_t size = other.getChunk(&chunk);
    const auto* b = static_cast<const uint8_t*>(chunk);
    // The copy is complete before the other instance is destroyed at the return, so the caller's
    // bytes outlive it.
    return std::vector<uint8_t>(b, b + size);
}

}  // namespace

TEST_F(CenterAreaTest, ANewInstanceShowsEditorAmongNineTabsWithTheirIdsAndPages)
{
    // The recorder has to be in the frame before the tabs are built, because the sample editor
    // page sends its message during createCenterTabs and a later listener would miss it.
    auto* recorder = new centerareatest::MessageRecorderView();
    frame()->addView(recorder);
    editor()->createCenterTabs(frame(), &core());
    CDynamicTabView* tabs = editor()->pages.centerTabs;
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(editortest::text(tabs->getViewSize()), "(481, 478, 1263, 850)");

    // Ten names are listed although eleven tabs are added: "EQ" is the one with flags 1 in the
    // rows below, and it stays off the list until it is asked for.
    EXPECT_EQ(listedTabNames(tabs), (std::vector<std::string>{"EDITOR", "ARP", "DRM SQ", "STEP SQ", "PITCH",
                                                               "MOD ENV", "MIXER", "ZONES", "SYS", "FX"}));
    EXPECT_EQ(shownTabName(tabs), "EDITOR");
    ASSERT_EQ(tabs->getTabCount(), 11);
    struct IdRow {
        const char* name;
        int32_t id;
        int32_t flags;
    };
    // The rows follow the order in which the tabs were added. Five of them carry a module type of
    // their own, the other six have kNoModuleType.
    const IdRow rows[] = {{"EDITOR", CDynamicTabView::kNoModuleType, 0}, {"ARP", 7, 0},      {"DRM SQ", 14, 0},
                          {"STEP SQ", 8, 0},  {"PITCH", 9, 0},  {"MOD ENV", 10, 0}, {"MIXER", CDynamicTabView::kNoModuleType, 0},
                          {"ZONES", CDynamicTabView::kNoModuleType, 0}, {"SYS", CDynamicTabView::kNoModuleType, 0},
                          {"FX", CDynamicTabView::kNoModuleType, 0},    {"EQ", CDynamicTabView::kNoModuleType, 1}};
    for (int32_t i = 0; i < 11; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_STREQ(tabs->getTab(i).name, rows[i].name);
        EXPECT_EQ(tabs->getTab(i).moduleType, rows[i].id);
        EXPECT_EQ(tabs->getTab(i).flags, rows[i].flags);
    }
    // These are indices among the added tabs, so "EQ" has 10 even while it is not listed. As it
    // was added last, hiding it shifts no other tab's position.
    EXPECT_EQ(editor()->pages.editorTab, 0);
    EXPECT_EQ(editor()->pages.effectsTab, 9);
    EXPECT_EQ(editor()->pages.eqTab, 10);

    // The pages sit on their tabs; the editor keeps the ones it reaches.
    const CQuorvelEditor::PageViews& p = editor()->pages;
    struct PageRow {
        const char* tab;
        Merra::CView* page;
    };
    // Five of the pages share the "EDITOR" tab, so the same tab page is expected as the parent of
    // each. The null check comes first because the parent is read through the pointer.
    for (const PageRow& row : {PageRow{"ARP", p.arpPage}, PageRow{"DRM SQ", p.drumSequencerPage},
                               PageRow{"STEP SQ", p.tranceGatePage}, PageRow{"PITCH", p.pitchPage},
                               PageRow{"ZONES", p.keyZonePage}, PageRow{"EDITOR", p.sampleEditor},
                               PageRow{"EDITOR", p.spectralEditor}, PageRow{"EDITOR", p.wavetableEditor},
                               PageRow{"EDITOR", p.drumKitSampleEditor}, PageRow{"EDITOR", p.granularEditor}}) {
        SCOPED_TRACE(row.tab);
        ASSERT_NE(row.page, nullptr);
        EXPECT_EQ(row.page->getParentView(), tabs->getTabPage(addedIndexOf(tabs, row.tab)));
    }
    EXPECT_NE(dynamic_cast<Merra::CKeyZoneView*>(static_cast<Merra::CViewContainer*>(p.keyZonePage)->getView(0)),
              nullptr)
        << "ZONES holds the key-zone page";
    EXPECT_TRUE(p.arpPage->getTransparency());
    EXPECT_TRUE(p.pitchPage->getTransparency());
    // The granular editor shares its tab with the sample editor, so it must stay hidden although
    // "EDITOR" is the tab shown.
    EXPECT_FALSE(p.granularEditor->isVisible());
    EXPECT_EQ(p.granularOverlay->getParentView(), frame()) << "the overlay lies over every page";
    EXPECT_EQ(p.spectralEditor->getCompanion(), static_cast<Merra::CView*>(p.wavetableEditor));
    EXPECT_EQ(p.wavetableEditor->getSpectralPage(), static_cast<Merra::CView*>(p.spectralEditor))
        << "the freeform page leads back to the spectral page";
    // The view is 1263 - 481 = 782 wide and 850 - 478 = 372 high; taking off the bar leaves 372 -
    // 19 = 353 for the page, whose own coordinates start at zero.
    EXPECT_EQ(editortest::text(p.drumSequencerPage->getViewSize()), "(0, 0, 782, 353)") << "below the 19-pixel bar";
    EXPECT_NE(dynamic_cast<Merra::CDrumKitSequencerContainer*>(p.drumSequencerPage), nullptr) << "DRM SQ holds the drum sequencer";
    EXPECT_NE(dynamic_cast<Merra::CMixerPageController*>(tabs->getTabPage(addedIndexOf(tabs, "MIXER"))->getView(0)),
              nullptr)
        << "MIXER holds the mixer";

    // The sample editor page told the others who it is.
    const auto told = std::find(recorder->messages.begin(), recorder->messages.end(), Notify::SetSampleEditor);
    ASSERT_NE(told, recorder->messages.end());
    // The recorder keeps messages and senders in step, so the position of the message found is
    // also that of its sender.
    EXPECT_EQ(recorder->senders[size_t(told - recorder->messages.begin())], p.sampleEditor);
    EXPECT_STREQ(tabs->getStateName(), "MAIN_TAB_STATE");
    CQuorvelEditor::createMacroArea(editor(), frame(), &core());
    centerareatest::writeFramePngIfAsked(frame(), "centre-tabs-100", 1.0);
    centerareatest::writeFramePngIfAsked(frame(), "centre-tabs-50", 0.5);
    // The tab changes serve only the pictures. They come last so that they can't alter what the
    // expectations above look at.
    if (std::getenv("QUORVEL_TEST_PNG_DIR")) {
        tabs->selectTab(7);
        centerareatest::writeFramePngIfAsked(frame(), "centre-tabs-zones-100", 1.0);
        tabs->selectTab(8);
        centerareatest::writeFramePngIfAsked(frame(), "centre-tabs-sys-100", 1.0);
        centerareatest::writeFramePngIfAsked(frame(), "centre-tabs-sys-50", 0.5);
    }
}

TEST_F(CenterAreaTest, EqShowsOnlyWhenAskedAndHidingItMovesToTheFirstTab)
{
    editor()->createCenterTabs(frame(), &core());
    CDynamicTabView* tabs = editor()->pages.centerTabs;
    // Starting from a tab other than the first tells the two outcomes apart later: hiding "EQ"
    // must lead to "EDITOR", not back to "STEP SQ".
    click(tabCentreInFrame(tabs, 3));
    EXPECT_EQ(shownTabName(tabs), "STEP SQ");

    editor()->notify(Notify::ShowEQTab);
    // The list grows from ten to eleven, with "EQ" at the end in position 10, and the request also
    // selects it.
    EXPECT_EQ(listedTabNames(tabs).size(), 11u);
    EXPECT_EQ(listedTabNames(tabs).back(), "EQ");
    EXPECT_EQ(shownTabName(tabs), "EQ");
    // Beside the narrow "FX" tab the "EQ" tab still lies on the bar.
    const Merra::CPoint eq = tabCentreInFrame(tabs, 10);
    // The centre must keep more than 8 pixels from the view's right edge: with that edge at 1263
    // it has to lie left of 1255.
    EXPECT_LT(eq.x, tabs->getViewSize().right - 8);
    // The request has already selected "EQ", so another tab is chosen first; only then does the
    // click on the stored point prove that the tab can be hit. The point stays valid because the
    // listed tabs don't change in between.
    click(tabCentreInFrame(tabs, 9));
    EXPECT_EQ(shownTabName(tabs), "FX");
    click(eq);
    EXPECT_EQ(shownTabName(tabs), "EQ");
    editor()->notify(Notify::HideEQTab);
    EXPECT_EQ(listedTabNames(tabs).size(), 10u);
    EXPECT_EQ(shownTabName(tabs), "EDITOR");

    // Hiding it while another tab shows leaves that tab.
    editor()->notify(Notify::ShowEQTab);
    click(tabCentreInFrame(tabs, 6));
    editor()->notify(Notify::HideEQTab);
    EXPECT_EQ(shownTabName(tabs), "MIXER");
}

TEST_F(CenterAreaTest, EveryMixerStripLiesWhollyInsideTheMixerTabsPage)
{
    editor()->createCenterTabs(frame(), &core());
    CDynamicTabView* tabs = editor()->pages.centerTabs;
    click(tabCentreInFrame(tabs, 6));
    ASSERT_EQ(shownTabName(tabs), "MIXER");
    Merra::CMixerPageController* mixer = nullptr;
    CTabContainer* tabPage = tabs->getTabPage(6);
    // The controller is looked for among the direct children instead of being taken as the first
    // one. A missing tab page ends the loop at once and is caught by the check below.
    for (int32_t i = 0; tabPage && i < tabPage->getNbViews() && !mixer; ++i)
        mixer = dynamic_cast<Merra::CMixerPageController*>(tabPage->getView(i));
    ASSERT_NE(mixer, nullptr);
    // The page below the tab bar: what the tab view shows of its pages.
    const Merra::CRect page = centerareatest::rectInFrame(tabPage);
    // Left, right and bottom come from the tab view and only the top from the page, so the tab bar
    // is excluded and a page reaching below the view is still measured against what can be seen.
    const Merra::CRect shown(tabs->getViewSize().left, page.top, tabs->getViewSize().right, tabs->getViewSize().bottom);
    for (int32_t which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        const Merra::CRect button = centerareatest::rectInFrame(mixer->getButton(which));
        // The middle is rounded down to a whole pixel, as events carry integer positions: a button
        // from 100 to 131 is clicked at 115.
        click(Merra::CPoint(std::floor((button.left + button.right) / 2), std::floor((button.top + button.bottom) / 2)));
        // The order has to match the button numbers 0, 1 and 2, since the same index picks the
        // button and the page it should show.
        const Merra::CMixerPage* pages[3] = {mixer->getOscillatorPage(), mixer->getDrumPage(), mixer->getAmpPage()};
        const Merra::CMixerPage* sub = pages[which];
        ASSERT_NE(sub, nullptr);
        // Proves that the click really switched the page; otherwise the strips of a hidden page
        // would be measured.
        EXPECT_TRUE(sub->isVisibleInHierarchy());
        std::vector<Merra::CSingleMixerContainer*> strips = sub->getChannelStrips();
        // Both kinds of strip go into one copied list, so the fixed ones are held to the same
        // limits as the channel strips.
        strips.insert(strips.end(), sub->getFixedStrips().begin(), sub->getFixedStrips().end());
        // Without this check a page with no strips would pass, as the loop below would test
        // nothing.
        ASSERT_FALSE(strips.empty());
        for (const Merra::CSingleMixerContainer* strip : strips) {
            const Merra::CRect r = centerareatest::rectInFrame(strip);
            SCOPED_TRACE(editortest::text(r));
            EXPECT_GE(r.top, shown.top);
            EXPECT_LE(r.bottom, shown.bottom) << "the strip's foot (scale end, fader value) is cut";
            EXPECT_GE(r.left, shown.left);
            EXPECT_LE(r.right, shown.right);
        }
    }
}

TEST_F(CenterAreaTest, TheSystemPagesDisplayLiesWhollyInsideItsTabsPage)
{
    editor()->createCenterTabs(frame(), &core());
    CDynamicTabView* tabs = editor()->pages.centerTabs;
    click(tabCentreInFrame(tabs, 8));
    ASSERT_EQ(shownTabName(tabs), "SYS");
    CTabContainer* tabPage = tabs->getTabPage(8);
    Merra::CSystemPage* system = nullptr;
    // The system page can be nested at any depth, so the containers still to be searched wait on a
    // stack. The search ends at the first match or when the stack runs empty.
    std::vector<Merra::CViewContainer*> open{tabPage};
    while (!open.empty() && !system) {
        Merra::CViewContainer* container = open.back();
        open.pop_back();
        for (int32_t i = 0; i < container->getNbViews() && !system; ++i) {
            system = dynamic_cast<Merra::CSystemPage*>(container->getView(i));
            // The match itself may be pushed too, which does no harm because the outer loop stops
            // once the page is found.
            if (auto* inner = dynamic_cast<Merra::CViewContainer*>(container->getView(i)))
                open.push_back(inner);
        }
    }
    ASSERT_NE(system, nullptr);
    const Merra::CRect page = centerareatest::rectInFrame(tabPage);
    const Merra::CRect display = centerareatest::rectInFrame(system);
    EXPECT_GE(display.top, page.top);
    EXPECT_LE(display.bottom, tabs->getViewSize().bottom) << "the display's frame is cut";
}

TEST_F(CenterAreaTest, TheChosenTabIsInTheHostsStateAndShowsAgainAfterReopening)
{
    editor()->createCenterTabs(frame(), &core());
    CDynamicTabView* tabs = editor()->pages.centerTabs;
    click(tabCentreInFrame(tabs, 6));
    ASSERT_EQ(shownTabName(tabs), "MIXER");
    // The chosen tab is stored as a four-byte index with the lowest byte first, so position 6
    // reads 6, 0, 0, 0. It is there right after the click, before the editor closes.
    EXPECT_EQ(chunkTabState(core()), (std::vector<uint8_t>{6, 0, 0, 0}));

    // The tab view fetched above belongs to the old window and isn't used from here on; the new
    // one is read from the editor's pages.
    reopen();
    // The opening builds the tabs anew, into the new window's frame.
    ASSERT_NE(editor()->pages.centerTabs, nullptr);
    EXPECT_TRUE(frame()->isChild(editor()->pages.centerTabs));
    EXPECT_EQ(shownTabName(editor()->pages.centerTabs), "MIXER");
}

TEST_F(CenterAreaTest, AHostStateSetsTheTabAtThePresetChangeAndAPresetFileKeepsIt)
{
    editor()->createCenterTabs(frame(), &core());
    CDynamicTabView* tabs = editor()->pages.centerTabs;
    ASSERT_EQ(shownTabName(tabs), "EDITOR");
    struct Row {
        const char* name;
        std::vector<uint8_t> stored;  // empty: no entry
        const char* shown;
    };
    // Only a four-byte index of an existing tab is taken; the rest leads to the first tab. The
    // short entry follows "MIXER" and the missing one follows "DRM SQ", so "EDITOR" can't simply
    // be left over from the row before. Index 40 lies past the eleven tabs.
    const Row rows[] = {
        {"index 6", {6, 0, 0, 0}, "MIXER"},
        {"one byte", {6}, "EDITOR"},
        {"index 2", {2, 0, 0, 0}, "DRM SQ"},
        {"no entry", {}, "EDITOR"},
        {"past the last tab", {40, 0, 0, 0}, "EDITOR"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<uint8_t> state = hostStateWithTab(row.stored);
        core().setChunk(state.data(), int32_t(state.size()));
        // The load may still be running when setChunk returns. Waiting here ensures that the
        // notification finds the finished state.
        core().getPresetHolder()->waitForPendingLoad();
        editor()->notify(Notify::PresetChanged);
        EXPECT_EQ(shownTabName(tabs), row.shown);
    }

    // A preset file carries no tab of its own: the one shown stays.
    click(tabCentreInFrame(tabs, 4));
    ASSERT_EQ(shownTabName(tabs), "PITCH");
    const std::string path = (location.expansions().parent_path() / "tab.qrvl").string();
    ASSERT_TRUE(core().getPresetHolder()->savePresetFile(path.c_str(), false));
    // The file was saved with "PITCH" showing, so another tab is chosen before loading. A tab
    // stored in the file would bring "PITCH" back; "ARP" must stay.
    click(tabCentreInFrame(tabs, 1));
    ASSERT_TRUE(core().getPresetHolder()->loadPresetFile(path.c_str()));
    core().getPresetHolder()->waitForPendingLoad();
    editor()->notify(Notify::PresetChanged);
    EXPECT_EQ(shownTabName(tabs), "ARP");
}

TEST_F(CenterAreaTest, InitializeOnTheDrumSequencerTabClearsTheSequenceAndTellsThePages)
{
    editor()->createCenterTabs(frame(), &core());
    CDynamicTabView* tabs = editor()->pages.centerTabs;
    auto* recorder = new centerareatest::MessageRecorderView();
    frame()->addView(recorder);
    CDrumKitSequencer* sequencer = core().getDrumKitSequencer();
    ASSERT_NE(sequencer, nullptr);
    sequencer->addEvent(0.0, 0, 1.0f);
    sequencer->addEvent(1.0, 3, 0.5f);
    ASSERT_GT(sequencer->getNumEvents(), 0);

    // This must be a reference to the view's own entry, because the loop below recognises the drum
    // tab by its address.
    const CDynamicTabView::TabEntry& drums = tabs->getTab(addedIndexOf(tabs, "DRM SQ"));
    ASSERT_EQ(drums.menuEntries.size(), 1u);
    EXPECT_EQ(drums.menuEntries[0].label, "Initialize");
    for (int32_t i = 0; i < tabs->getTabCount(); ++i) {
        if (&tabs->getTab(i) != &drums) {
            EXPECT_TRUE(tabs->getTab(i).menuEntries.empty()) << tabs->getTab(i).name;
        }
    }
    // The entry's action is called directly, without opening the menu.
    drums.menuEntries[0].action(nullptr);
    EXPECT_EQ(sequencer->getNumEvents(), 0);
    // The recorder was already in the frame when the two events were added, so a count of one
    // covers those calls as well as the clearing.
    EXPECT_EQ(recorder->count(Notify::DrumSequenceChanged), 1);
}

TEST_F(CenterAreaTest, ShowingATabLeavesWhatItsPageHidHidden)
{
    editor()->createCenterTabs(frame(), &core());
    CDynamicTabView* tabs = editor()->pages.centerTabs;
    CTabContainer* sysTab = tabs->getTabPage(addedIndexOf(tabs, "SYS"));
    // The "SYS" tab holds a container whose first child is the system page; each step is checked
    // before the next one uses it.
    auto* outer = dynamic_cast<Merra::CViewContainer*>(sysTab->getView(0));
    ASSERT_NE(outer, nullptr);
    auto* page = dynamic_cast<Merra::CSystemPage*>(outer->getView(0));
    ASSERT_NE(page, nullptr);
    CDynamicTabView* subTabs = page->getTabView();
    // The second round shows the tab again after it was hidden, where a page that makes all its
    // children visible would give itself away.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        click(tabCentreInFrame(tabs, 8));
        ASSERT_EQ(shownTabName(tabs), "SYS");
        EXPECT_TRUE(sysTab->isVisible());
        // The system page has a tab view of its own, nested in this one. If showing the outer tab
        // made everything below it visible, the count would equal the number of inner tabs instead
        // of one.
        int shownPages = 0;
        for (int32_t i = 0; i < subTabs->getTabCount(); ++i)
            shownPages += subTabs->getTabPage(i)->isVisible() ? 1 : 0;
        EXPECT_EQ(shownPages, 1) << "one of the system page's own tabs";
        // The inner entry's index leads to its page, and the page visible must be that of the
        // first inner tab.
        EXPECT_TRUE(subTabs->getTabPage(subTabs->getTab(0).index)->isVisible());
        click(tabCentreInFrame(tabs, 0));
        EXPECT_FALSE(sysTab->isVisible());
    }
    // The granular page stays hidden on the "EDITOR" tab.
    EXPECT_FALSE(editor()->pages.granularEditor->isVisible());
}
