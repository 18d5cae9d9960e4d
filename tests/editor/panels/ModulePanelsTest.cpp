// The amplifier, filter and master filter pages as the editor builds them from the built
// factory skin, driven through the fake window system and drawn on the CPU canvas: dials,
// the envelope-source blackout, the reso-mode menu following the type, the tab states and the
// reveal of an envelope's modulation source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_TextEdit.h"
#include "PanelFixtures.h"
#include "lib/Merra_CSkinFile.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CTabContainer.h"
#include "source/editor/panels/CAmpContainer.h"
#include "source/editor/panels/CFilterContainer.h"
#include "source/editor/panels/CFilterTypeSelector.h"
#include "source/editor/panels/CMaterFilterContainer.h"
#include "source/editor/widgets/CAnalogEnvelopeSelector.h"
#include "source/editor/widgets/CCustomOptionMenuModable.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "support/FakeFrameWindow.h"

namespace modulepanelstest {

using Merra::CPoint;
using Merra::CRect;

// The page container of a tab (the first view of the tab's page).
template <typename Page>
Page* pageOf(CDynamicTabView* tabs, int32_t tab)
{
    CTabContainer* holder = tabs->getTabPage(tab);
    // Null comes back when the tab has no page, when the page is empty or when its first view is
    // of another type, so a wrong page shows up as a failed null check in the test.
    return holder && holder->getNbViews() ? dynamic_cast<Page*>(holder->getView(0)) : nullptr;
}

// Looks at the direct children only, in view order, and returns null for a null container or when
// no child has the type. controlBoundTo below is the one that searches at every depth.
template <typename View>
View* firstChild(Merra::CViewContainer* container)
{
    for (int32_t i = 0; container && i < container->getNbViews(); ++i)
        if (auto* view = dynamic_cast<View*>(container->getView(i)))
            return view;
    return nullptr;
}

// A page's skin rectangle in frame coordinates.
CRect pageRectInFrame(Merra::CView* page, const char* key)
{
    // Skin rectangles count from the page's own corner. A key at (10, 20) on a page at (300, 100)
    // in the frame gives (310, 120).
    CRect r = Merra::getSkinFile()->getRect(key);
    const CRect origin = paneltest::rectInFrame(page);
    r.offset(CPoint(origin.left, origin.top));
    return r;
}

// The sum of the three colour channels, from 0 for black to 765 for white; alpha is ignored. The
// thresholds in the tests below are on this scale.
int brightness(const Merra::CColor& c) { return c.red + c.green + c.blue; }

std::vector<std::string> entryTitles(Merra::COptionMenu* menu)
{
    // The titles keep the order of the menu, so comparing the vectors checks the order and the
    // number of entries as well. An empty menu gives an empty vector.
    std::vector<std::string> titles;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        titles.emplace_back(menu->getEntry(i)->getTitle());
    return titles;
}

// Puts the amplifier and filter tab views side by side in one window, with the first tab of each
// selected. Parameter changes go through paneltest::setPlain, which also tells the editor, so that
// the views follow before a test looks at them.
class PanelsInWindow : public testing::Test {
protected:
    void SetUp() override
    {
        // The modules have to be active before the tab views are created, so that each of them has
        // its tab.
        paneltest::activateAllPanelModules(world.core());
        amps = CreateAmpGUIModules(&world.core(), world.frame());
        filters = CreateFilterGUIModule(&world.core(), world.frame());
        ASSERT_EQ(amps->getOrder().size(), 4u);
        // Four voice filters and the master filter, which sits last at tab 4.
        ASSERT_EQ(filters->getOrder().size(), 5u);
        amps->selectTab(0);
        filters->selectTab(0);
    }

    mixertest::MixerWindow world{1743, 1118};
    CDynamicTabView* amps = nullptr;
    CDynamicTabView* filters = nullptr;
};

TEST_F(PanelsInWindow, ADialDragMovesTheAmplifierVolumeAndItsPointer)
{
    auto* page = pageOf<CAmpContainer>(amps, 0);
    ASSERT_NE(page, nullptr);
    Ostra::IPluginParameter* volume = world.core().getModuleParameter(kParamKindAmplifier, 0, 0);
    // Makes sure that kind, module and index really lead to the volume before the test relies on
    // it.
    ASSERT_STREQ(volume->getInternalName()->get(), "AMP_ 0_Volume");
    const CRect dial = pageRectInFrame(page, "amp.dials.volume.pos");
    // A low start leaves room for the upward drag, which has to add more than 0.1.
    paneltest::setPlain(world.editor, volume, 0.2);
    const double before = volume->getNormalized();
    auto canvasBefore = paneltest::drawFrame(world.frame(), "amp-page");
    const int cx = int(dial.left + dial.getWidth() / 2), cy = int(dial.top + dial.getHeight() / 2);
    // The drag starts at the dial's centre and climbs 60 pixels in two moves. Rows grow downwards,
    // so a smaller y means up and a larger value.
    world.drag({CPoint(cx, cy), CPoint(cx, cy - 20), CPoint(cx, cy - 60)});
    EXPECT_GT(volume->getNormalized(), before + 0.1) << "dragged up";
    auto canvasAfter = paneltest::drawFrame(world.frame(), "amp-page-dragged");
    // Counts the pixels inside the dial's rectangle that differ between the two frames. Changes
    // elsewhere on the page do not count.
    int changed = 0;
    for (int y = int(dial.top); y < int(dial.bottom); ++y)
        for (int x = int(dial.left); x < int(dial.right); ++x)
            changed += brightness(canvasBefore->at(x, y)) != brightness(canvasAfter->at(x, y));
    EXPECT_GT(changed, 20) << "the value arc and pointer moved";
}

TEST_F(PanelsInWindow, AnExternalEnvelopeDarkensTheEnvelopeAreaAndNoneRestoresIt)
{
    auto* page = pageOf<CAmpContainer>(amps, 0);
    auto* source = firstChild<Merra::CAnalogEnvelopeSelector>(page);
    ASSERT_NE(source, nullptr);
    ASSERT_GT(source->getNbEntries(), 1);
    const CRect area = pageRectInFrame(page, "amp.external.blackout.pos");
    const CPoint spot(area.left + 3, area.top + 3);  // clear of the dials and labels
    const int open = brightness(paneltest::drawFrame(world.frame(), "amp-own-envelope")->at(int(spot.x), int(spot.y)));

    // The last entry stands for an external envelope and entry 0 for none. Passing the menu's own
    // listener lets the page hear of the choice as it does after a click.
    source->choose(source->getNbEntries() - 1, source->getListener());
    EXPECT_TRUE(page->isExternalActive());
    const int dark = brightness(paneltest::drawFrame(world.frame(), "amp-external")->at(int(spot.x), int(spot.y)));
    // Black at 100 of 255 over the panel keeps about 60 % of its brightness.
    EXPECT_NEAR(double(dark) / double(open), 155.0 / 255.0, 0.05) << open << " -> " << dark;

    source->choose(0, source->getListener());
    EXPECT_FALSE(page->isExternalActive());
    // Exact equality, because the blackout has to be gone entirely and not just lighter.
    EXPECT_EQ(brightness(paneltest::drawFrame(world.frame(), "amp-none")->at(int(spot.x), int(spot.y))), open);

    // A preset that assigns another envelope darkens the area without a click.
    world.core().setAmpEnvelopeAssignment(0, 2);
    // The assignment was made in the core, past the menu. The notice goes to the tab view and has
    // to reach the page from there, which then darkens exactly as it did after the choice in the
    // menu.
    amps->notify(nullptr, Notify::PresetChanged);
    EXPECT_TRUE(page->isExternalActive());
    EXPECT_EQ(brightness(paneltest::drawFrame(world.frame(), "amp-preset")->at(int(spot.x), int(spot.y))), dark);
}

TEST_F(PanelsInWindow, TheResoModeMenuFollowsTheTypeAndGivesWayToTheResoLabel)
{
    auto* page = pageOf<CFilterContainer>(filters, 0);
    ASSERT_NE(page, nullptr);
    Ostra::IPluginParameter* type = page->getTypeParameter();
    Ostra::IPluginParameter* mode = world.core().getModuleParameter(kParamKindFilter, 0, CFilterModule::kResoMode);
    Merra::CCustomOptionMenuModable* menu = page->getResoModeMenu();
    ASSERT_NE(menu, nullptr);

    paneltest::setPlain(world.editor, type, 47);  // "COMB KEY"
    // The whole list is compared, so a missing, additional or reordered entry fails. Its twelve
    // entries carry the mode values 0 to 11.
    EXPECT_EQ(entryTitles(menu), (std::vector<std::string>{"DAMP 1x", "DAMP 2x", "DAMP 3x", "DAMP 4x", "DAMP 5x",
                                                            "DAMP 6x", "DAMP 7x", "DAMP 8x", "DAMP 9x", "DAMP 10x",
                                                            "ZONED 1", "ZONED 2"}));
    // Mode 11 is the last valid choice of this list. The next type offers two entries, 0 and 1, so
    // 11 would point past the end and has to fall back to 0.
    paneltest::setPlain(world.editor, mode, 11);  // "ZONED 2"
    paneltest::setPlain(world.editor, type, 1);   // "NEX LP12"
    ASSERT_EQ(menu->getNbEntries(), 2);
    EXPECT_STREQ(menu->getEntry(0)->getTitleText(), "Reso additive");
    EXPECT_STREQ(menu->getEntry(1)->getTitle(), "RESO =");
    EXPECT_NEAR(paneltest::plainOf(mode), 0.0, 1e-6) << "a choice past the new list is reset";
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(page->getResoLabel()->isVisible());

    // A type without the choice: the label's ink in the menu's place.
    int32_t without = -1;
    // Walks the type values 0 to 47 and stops at the first one without a reso mode. The type is
    // set before it is asked about, so the filter still has the found type when the loop ends and
    // the checks below look at that state.
    for (int32_t t = 0; t < 48 && without < 0; ++t) {
        paneltest::setPlain(world.editor, type, t);
        if (!world.core().getFilterModule(0)->isResoModeAvailable())
            without = t;
    }
    ASSERT_GE(without, 0) << "some type offers no reso mode";
    EXPECT_FALSE(menu->isVisible());
    ASSERT_TRUE(page->getResoLabel()->isVisible());
    EXPECT_STREQ(page->getResoLabel()->getText(), "RESO");
    const CRect box = pageRectInFrame(page, "filter.textbox.resomode.pos");
    auto canvas = paneltest::drawFrame(world.frame(), "filter-reso-label");
    // The label is looked for in the rectangle of the menu it replaces. Only pixels brighter than
    // 450 of 765 count as text.
    int ink = 0;
    for (int y = int(box.top); y < int(box.bottom); ++y)
        for (int x = int(box.left); x < int(box.right); ++x)
            ink += brightness(canvas->at(x, y)) > 450;
    EXPECT_GT(ink, 10) << "\"RESO\" is drawn";
}

// The control bound to the parameter of that internal name, anywhere under the container.
Merra::CControl* controlBoundTo(Merra::CViewContainer* container, const std::string& name)
{
    // Searches depth first and checks a view before its children, so the outer control wins if two
    // are bound to the same name. A null container ends the loop at once, which the recursion
    // relies on.
    for (int32_t i = 0; container && i < container->getNbViews(); ++i) {
        Merra::CView* view = container->getView(i);
        if (auto* control = dynamic_cast<Merra::CControl*>(view))
            if (Ostra::IPluginParameter* p = control->getParameter(); p && name == p->getInternalName()->get())
                return control;
        // For a view that is not a container the cast gives null and the inner call returns null.
        if (Merra::CControl* inner = controlBoundTo(dynamic_cast<Merra::CViewContainer*>(view), name))
            return inner;
    }
    return nullptr;
}

TEST_F(PanelsInWindow, EachControlSitsWhereItsKeyPutsItAndEditsItsOwnModule)
{
    // One control to check: the tab it is on, the skin key that places it and the internal name of
    // the parameter it must edit.
    struct Row {
        int32_t tab;  // amplifier tab, or 10 + filter tab
        const char* key;
        const char* parameter;
    };
    // Amplifier tab n goes with envelope n, filter tab n with envelope n + 4: filter 0 uses ENV_ 4
    // and filter 2 uses ENV_ 6. Tabs other than the first are included because a page wired to
    // module 0 by mistake would pass on the first tab.
    const Row rows[] = {
        {1, "amp.dials.volume.pos", "AMP_ 1_Volume"},       {1, "amp.slider.volvelo.pos", "AMP_ 1_Velocity"},
        {1, "amp.slider.spikevelo.pos", "AMP_ 1_Velo2Spike"}, {1, "amp.dials.spread.pos", "AMP_ 1_Spread"},
        {1, "amp.dials.envattack.pos", "ENV_ 1_Attack"},     {3, "amp.dials.envrelease.pos", "ENV_ 3_Release"},
        {10, "filter.dials.cutoff.pos", "FLT_ 0_Cutoff"},     {10, "filter.dials.envattack.pos", "ENV_ 4_Attack"},
        {12, "filter.dials.envsustain.pos", "ENV_ 6_Sustain"}, {12, "filter.textbox.envmode.pos", "FLT_ 2_EnvMode"},
        {12, "filter.slider.envvelo.pos", "FLT_ 2_VelToEnvAmount"}, {13, "filter.textbox.keytrack.pos", "FLT_ 3_Keytrack"},
        {14, "masterfilter.dial.gain.pos", "MasterFLT_Gain"}, {14, "masterfilter.enable.pos", "MasterFLT_Enable"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.parameter);
        // A tab value of 12 means the filter view's tab 2, and 14 its tab 4, the master filter.
        CDynamicTabView* tabs = row.tab >= 10 ? filters : amps;
        tabs->selectTab(row.tab % 10);
        Merra::CViewContainer* page = tabs->getTabPage(row.tab % 10);
        ASSERT_NE(page, nullptr);
        Merra::CControl* control = controlBoundTo(page, row.parameter);
        ASSERT_NE(control, nullptr);
        // The search starts at the tab's holder, but the skin keys count from the page container
        // inside it, which is the holder's first view.
        const CRect where = pageRectInFrame(page->getView(0), row.key);
        const CRect at = paneltest::rectInFrame(control);
        // Only the centre has to lie in the skin rectangle, so a control whose size differs a
        // little from its key still passes.
        const CPoint centre((at.left + at.right) / 2, (at.top + at.bottom) / 2);
        EXPECT_TRUE(where.pointInside(centre)) << centre.x << "," << centre.y;
    }
}

TEST_F(PanelsInWindow, EveryPageIsDrawnForALookAtZoomOneAndHalf)
{
    // The filter page with a type, the master page, the amplifier's third page.
    paneltest::setPlain(world.editor, world.core().getModuleParameter(kParamKindFilter, 0, 0), 3);
    // The returned canvas is dropped here. The draw serves the PNGs, which are written only when
    // the environment variable names a folder.
    paneltest::drawFrame(world.frame(), "filter-page");
    filters->selectTab(4);
    auto canvas = paneltest::drawFrame(world.frame(), "master-filter-page");
    auto* master = pageOf<CMaterFilterContainer>(filters, 4);
    ASSERT_NE(master, nullptr);
    // The type menu writes the master filter's type name in the filter accent.
    const CRect box = pageRectInFrame(master, "masterfilter.textbox.filtertype.pos");
    // Red above 150 together with blue below 110 leaves out grey and white, whose channels are
    // equal, so plain text does not count as accent.
    int accent = 0;
    for (int y = int(box.top); y < int(box.bottom); ++y)
        for (int x = int(box.left); x < int(box.right); ++x)
            accent += canvas->at(x, y).red > 150 && canvas->at(x, y).blue < 110;
    EXPECT_GT(accent, 10);
    amps->selectTab(2);
    paneltest::drawFrame(world.frame(), "amp-page-3");
}

// The panels in a frame of the core's own editor, which keeps the editor states.
class PanelsInEditor : public testing::Test {
protected:
    void SetUp() override
    {
        // The skin comes first because the panels take their rectangles from it, and the window
        // has to be open before its frame can be handed to them.
        topbartest::loadBuiltFactorySkin(skin);
        paneltest::activateAllPanelModules(engine.core());
        window.open(CRect(0, 0, 1743, 1118), editor());
        amps = CreateAmpGUIModules(&engine.core(), window.frame.get());
        filters = CreateFilterGUIModule(&engine.core(), window.frame.get());
    }
    CQuorvelEditor* editor() { return engine.core().getQuorvelEditor(); }
    int32_t stored(const char* name)
    {
        // -99 is no tab number, so a state that was never stored cannot be mistaken for a selected
        // tab.
        int32_t value = -99;
        return editor()->getEditorState(&value, name) ? value : -99;
    }

    // Members are destroyed in reverse order: the window goes first, then the engine whose editor
    // it shows, and the skin last.
    skinmodeltest::InstalledModel skin{"", skinmodeltest::keptFromCaseToCase};
    enginetest::EngineTestHarness engine;
    testsupport::FakeFrameWindow window;
    CDynamicTabView* amps = nullptr;
    CDynamicTabView* filters = nullptr;
};

TEST_F(PanelsInEditor, TabsAreKeptInTheEditorStatesAndComeBackWithAPreset)
{
    amps->selectTab(2);
    EXPECT_EQ(stored("AMP_ACTIVE_TAB"), 2);
    filters->selectTab(4);
    EXPECT_EQ(stored("FILTER_ACTIVE_TAB"), 4) << "\"MST.FILTER\"";
    EXPECT_STREQ(filters->getTab(4).name, "MST.FILTER");
    EXPECT_EQ(filters->getTab(4).width, 80);
    EXPECT_EQ(filters->getTab(4).moduleType, kModuleMasterFilter);
    filters->selectTab(1);
    EXPECT_EQ(stored("FILTER_ACTIVE_TAB"), 1);

    // A preset whose editor states name the third amplifier tab.
    amps->selectTab(0);
    // Tab 0 has just been selected, so finding tab 2 afterwards can only come from the store.
    Core::CDataStore store;
    store.set_folder("EDITOR_STATES");
    const int32_t third = 2;
    store.set_data("AMP_ACTIVE_TAB", &third, sizeof third);
    // Loading fills the editor's states, and the notice after it has the tab view take its
    // selection from them. The order matters: a notice sent first would find the old state with
    // tab 0.
    editor()->loadEditorStates(&store);
    amps->notify(nullptr, Notify::PresetChanged);
    EXPECT_EQ(amps->getSelected(), 2);
    EXPECT_TRUE(amps->getTab(2).page->isVisible());
    EXPECT_FALSE(amps->getTab(0).page->isVisible());
}

TEST_F(PanelsInEditor, RevealingAnEnvelopesSourceSelectsItsTab)
{
    CModHandler* matrix = engine.core().getModHandler();
    // The numbers in these names start at 0: ANA_ENV_2 belongs to amplifier tab 2, and ANA_ENV_5
    // below to filter tab 5 - 4 = 1.
    mod_source_t* amplifierEnvelope = matrix->findSourceByName("ANA_ENV_2");
    ASSERT_NE(amplifierEnvelope, nullptr);
    EXPECT_EQ(amps->getTab(2).object, amplifierEnvelope);
    amps->selectTab(0);
    // Only the source is passed, not a tab view, so the source itself has to lead to the right
    // panel and tab.
    locateModSource(amplifierEnvelope);
    EXPECT_EQ(amps->getSelected(), 2);
    EXPECT_FALSE(amps->getTab(2).flash.isFinished()) << "the tab's highlight restarts";

    mod_source_t* filterEnvelope = matrix->findSourceByName("ANA_ENV_5");
    ASSERT_NE(filterEnvelope, nullptr);
    locateModSource(filterEnvelope);
    EXPECT_EQ(filters->getSelected(), 1) << "filter 2 is driven by envelope 6 (index 5)";

    // Closing the panels takes their callbacks out of the matrix.
    window.frame->removeView(amps);
    // A callback left on the source would let a later reveal call into a panel that is no longer
    // in the frame.
    EXPECT_EQ(amplifierEnvelope->locateCallback, nullptr);
}

}  // namespace modulepanelstest
