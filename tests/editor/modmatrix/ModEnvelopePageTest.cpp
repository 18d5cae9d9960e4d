// The modulation-envelope page as the open editor builds it in its "MOD ENV" centre tab: a tab per
// envelope carrying its source, pages under the tab bar, the option bar's trigger and offset
// sections bound to their envelope, a source dropped on the offset box, the last tab kept across
// reopening, and a copied page with a working preset kind.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../CenterAreaFixtures.h"
#include "libFX/CNPointEnvelope.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CTabContainer.h"
#include "source/editor/CModDragContainer.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/modmatrix/CModEnvelopeContainer.h"
#include "source/editor/modmatrix/CModEnvelopeDisplay.h"
#include "source/editor/modmatrix/CTriggerModeContext.h"
#include "source/editor/widgets/CZoomScrollView.h"
#include "source/editor/widgets/IModDragNDropResponderMulti.h"
#include "source/editor/widgets/Merra_TextEditModable.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CModEnvelope.h"
#include "source/modmatrix/CModHandler.h"

namespace modenvpagetest {

// Checks the modulation-envelope page through a live editor: how it is built, how it takes a
// dropped source, how it repaints, and what survives reopening and copying. The helpers walk from
// the editor's centre tabs down to the page's own tab view and one envelope page, giving null when
// a step of that walk is missing. Tests therefore assert the result before using it. Tests that
// depend on real visibility bring the "MOD ENV" centre tab to the front first, and those that
// select an envelope by number first make all eight active.
class ModEnvelopePage : public centerareatest::CenterAreaTest {
protected:
    // The page's tab view inside the editor's "MOD ENV" tab.
    CDynamicTabView* envelopeTabs()
    {
        // The path is centre tab, its page, an outer container, then the tab view as that
        // container's first child. Each cast and child count is checked, so a changed nesting
        // gives null instead of a bad pointer.
        CDynamicTabView* centre = editor()->pages.centerTabs;
        if (!centre)
            return nullptr;
        for (int32_t i = 0; i < centre->getTabCount(); ++i)
            if (std::string(centre->getTab(i).name) == "MOD ENV") {
                CTabContainer* page = centre->getTabPage(i);
                auto* outer = page && page->getNbViews() > 0 ? dynamic_cast<Merra::CViewContainer*>(page->getView(0)) : nullptr;
                return outer && outer->getNbViews() > 0 ? dynamic_cast<CDynamicTabView*>(outer->getView(0)) : nullptr;
            }
        return nullptr;
    }
    Merra::CModEnvelopeContainer* envelopePage(CDynamicTabView* tabs, int32_t tab)
    {
        // The envelope page is expected as the first child of the tab's page; an empty page or
        // another view type gives null.
        CTabContainer* page = tabs->getTabPage(tab);
        return page && page->getNbViews() > 0 ? dynamic_cast<Merra::CModEnvelopeContainer*>(page->getView(0)) : nullptr;
    }
    void showCentreTab(const char* name)
    {
        CDynamicTabView* centre = editor()->pages.centerTabs;
        // selectTab takes a position in the shown order, not the index that getTab uses, so the
        // name is looked up in getOrder. A name that is not listed leaves the selection alone.
        const auto& order = centre->getOrder();
        for (size_t i = 0; i < order.size(); ++i)
            if (std::string(order[i]->name) == name)
                centre->selectTab(int32_t(i));
    }
    // Every envelope in use: the tab view lists the active ones.
    void activateEnvelopes()
    {
        // Listed tabs follow module activity, so with all eight active there is a position for
        // each envelope. Callers check envelopeTabs() for null beforehand, because the count check
        // below dereferences it.
        for (int32_t i = 0; i < 8; ++i)
            core().getModuleKeeper()->setModuleActive(core().getModEnvelope(i), true);
        ASSERT_EQ(envelopeTabs()->getOrder().size(), 8u);
    }
    CQuorvelParam* envelopeParameter(int32_t index, int32_t number)
    {
        return core().getModuleParam(kParamKindModEnvelope, index, number);
    }
};

TEST_F(ModEnvelopePage, EightTabsCarryTheEnvelopeSourcesOverPagesUnderTheTabBar)
{
    CDynamicTabView* tabs = envelopeTabs();
    ASSERT_NE(tabs, nullptr);
    EXPECT_STREQ(tabs->getStateName(), "ACTIVE_MOD_ENV");
    ASSERT_EQ(tabs->getTabCount(), 8);
    const Merra::CSkinFile::tabs_item_t item = Merra::getSkinFile()->getTabsItem("center.modenv.container");
    // The tab bar takes its height out of the skin item: an item 400 high with a bar of 30 would
    // leave pages of 370.
    const double pageHeight = item.pos.getHeight() - item.tabs_pos.getHeight();
    char name[32];
    for (int32_t i = 0; i < 8; ++i) {
        // Source names count from zero, so the tabs carry MOD_ENV_0 to MOD_ENV_7.
        std::snprintf(name, sizeof name, "MOD_ENV_%d", int(i));
        ASSERT_NE(tabs->getTab(i).object, nullptr) << i;
        EXPECT_STREQ(tabs->getTab(i).object->name, name);
        EXPECT_EQ(tabs->getTab(i).module, core().getModEnvelope(i));
        Merra::CModEnvelopeContainer* page = envelopePage(tabs, i);
        ASSERT_NE(page, nullptr) << i;
        EXPECT_EQ(page->getIndex(), i);
        EXPECT_EQ(page->getViewSize().left, 0.0);
        EXPECT_EQ(page->getViewSize().top, 0.0);
        EXPECT_EQ(page->getViewSize().getHeight(), pageHeight);

        // Its parts are bound to its own envelope.
        ASSERT_NE(page->getTriggerMenu(), nullptr);
        EXPECT_EQ(page->getTriggerMenu()->getModeParameter(), envelopeParameter(i, CModEnvelope::kMode));
        // The menu hands back the envelope as its CTriggerHandler base, so the expected pointer is
        // converted to that type before comparing.
        EXPECT_EQ(page->getTriggerMenu()->getTriggerHandler(), static_cast<CTriggerHandler*>(core().getModEnvelope(i)));
        ASSERT_NE(page->getOffsetEdit(), nullptr);
        EXPECT_EQ(page->getOffsetEdit()->getParameter(), envelopeParameter(i, CModEnvelope::kOffset));
        ASSERT_NE(page->getDisplay(), nullptr);
        // Comparing addresses proves that the display works on the engine's envelope itself and
        // not on a duplicate with equal points.
        EXPECT_EQ(page->getDisplay()->getEnvelope(), &core().getModEnvelope(i)->getEnvelope());
        EXPECT_EQ(page->getOptionBar()->getSyncControl()->getParameter(), envelopeParameter(i, CModEnvelope::kSync));
        // The bar answers to the general type name while reporting its own class name, so both
        // lookups are covered.
        EXPECT_TRUE(page->getOptionBar()->isTypeOf("CEnvelopeOptionBar"));
        EXPECT_STREQ(page->getOptionBar()->getClassName(), "CModEnvelopeOptionBar");
    }
}

TEST_F(ModEnvelopePage, ASourceDroppedOnTheOffsetBoxModulatesThatEnvelopesOffset)
{
    // The box must be visible in the hierarchy before the drop, so the centre tab is shown first
    // and the envelope's tab selected after it.
    showCentreTab("MOD ENV");
    CDynamicTabView* tabs = envelopeTabs();
    ASSERT_NE(tabs, nullptr);
    // With fewer active envelopes, position 2 in the tab bar could belong to a different envelope
    // than tab index 2, which envelopePage uses.
    activateEnvelopes();
    tabs->selectTab(2);
    Merra::CModEnvelopeContainer* page = envelopePage(tabs, 2);
    ASSERT_NE(page, nullptr);
    Merra::Merra_TextEditModable* box = page->getOffsetEdit();
    ASSERT_TRUE(box->isVisibleInHierarchy());
    Merra::CPoint centre;
    // The box's rectangle is in the option bar's coordinates, while the frame's drag calls take
    // frame coordinates, hence the conversion through the bar.
    box->getViewSize().getCenter(centre);
    page->getOptionBar()->localToFrame(centre);

    CModHandler* matrix = core().getModHandler();
    mod_source_t* velocity = matrix->findSourceByName("MMX_MIDI_VELO");
    ASSERT_NE(velocity, nullptr);
    Merra::CDragContainer* drag = Merra::CModDragContainer::create(velocity, Merra::CPoint(1, 1));
    frame()->onDragEnter(drag, centre);
    frame()->onDragMove(drag, centre);
    EXPECT_TRUE(frame()->onDrop(drag, centre));
    // Gives up the reference held since create; the drag is not used after this.
    drag->forget();

    CQuorvelParam* offsetParameter = envelopeParameter(2, CModEnvelope::kOffset);
    EXPECT_STREQ(offsetParameter->getInternalName()->get(), "MODENV_2_OFFSET");
    mod_target_t* offsetTarget = Merra::findModTargetOfParameter(offsetParameter);
    ASSERT_NE(offsetTarget, nullptr);
    // The test does not assume which slot the drop fills, so it scans them all; source and target
    // must match in the same slot to count.
    bool routed = false;
    for (int32_t i = 0; i < matrix->getNumSlots(); ++i)
        routed = routed || (matrix->getSlot(i)->source == velocity && matrix->getSlot(i)->target == offsetTarget);
    EXPECT_TRUE(routed);
}

// The display asks for the next frame at every draw, so that its markers and modulated scale
// move; on a hidden centre tab it asks for nothing, or the hidden page would keep the editor
// painting while nothing shows.
TEST_F(ModEnvelopePage, AShownEnvelopeDisplayAsksForTheNextFrameAndAHiddenOneQueuesNoPaint)
{
    // Draws one frame, then returns the area still dirty, which is what waits for the following
    // one. With nothing dirty it returns an empty rectangle, so callers can test it directly.
    const auto paintedThenPending = [this] {
        centerareatest::drawFrameOnCanvas(frame(), 1.0);
        Merra::CRect pending;
        if (!frame()->getDirtyArea(pending))
            pending = Merra::CRect();
        return pending;
    };
    showCentreTab("MOD ENV");
    CDynamicTabView* tabs = envelopeTabs();
    ASSERT_NE(tabs, nullptr);
    Merra::CModEnvelopeContainer* page = envelopePage(tabs, tabs->getSelected());
    ASSERT_NE(page, nullptr);
    Merra::CModEnvelopeDisplay* display = page->getDisplay();
    ASSERT_TRUE(display->isVisibleInHierarchy());
    Merra::CRect shown;
    display->getVisibleSize(shown);
    // The dirty area is in frame coordinates, so the display's visible part is converted to them
    // before the two are compared.
    Merra::convertRectToAncestor(frame(), display, shown);
    ASSERT_FALSE(shown.isEmpty());
    // Repeating the draw shows that the request is renewed each time; a single leftover request
    // would pass just the first round. The pending area may be larger than the display, so
    // containment is tested, not equality.
    for (int frameNumber = 0; frameNumber < 3; ++frameNumber) {
        const Merra::CRect pending = paintedThenPending();
        EXPECT_TRUE(pending.left <= shown.left && pending.top <= shown.top && pending.right >= shown.right &&
                    pending.bottom >= shown.bottom)
            << "the shown display waits for the next frame, frame " << frameNumber;
    }

    showCentreTab("EDITOR");
    ASSERT_FALSE(display->isVisibleInHierarchy());
    // One unchecked frame paints whatever the tab switch itself left dirty, so the loop measures
    // the hidden state alone.
    paintedThenPending();
    for (int frameNumber = 0; frameNumber < 3; ++frameNumber) {
        // Marking the hidden display dirty by hand makes the check stricter: even an explicit
        // request must leave nothing pending in its area.
        display->setDirty(true);
        // Other views of the page may repaint on their own timers (the status row); none of the
        // display's area may wait.
        Merra::CRect pending = paintedThenPending();
        // Cuts the pending area down to where the display was shown, so a repaint elsewhere on the
        // frame becomes empty and does not fail the test.
        if (!pending.isEmpty())
            pending.bound(shown);
        EXPECT_TRUE(pending.isEmpty()) << "nothing of the hidden display waits for a frame, frame " << frameNumber;
    }
}

TEST_F(ModEnvelopePage, ReopeningTheEditorShowsTheLastEnvelopeTabAgain)
{
    CDynamicTabView* tabs = envelopeTabs();
    ASSERT_NE(tabs, nullptr);
    activateEnvelopes();
    tabs->selectTab(5);
    reopen();
    CDynamicTabView* again = envelopeTabs();
    ASSERT_NE(again, nullptr);
    // A different address shows that the view was built anew, so the selection must have been kept
    // outside it. The old pointer is compared here and not dereferenced.
    EXPECT_NE(again, tabs);
    EXPECT_EQ(again->getSelected(), 5);
}

TEST_F(ModEnvelopePage, ACopiedPageKeepsItsIndexAndAPresetKindWhoseSavedPresetReadsBack)
{
    CDynamicTabView* tabs = envelopeTabs();
    ASSERT_NE(tabs, nullptr);
    Merra::CModEnvelopeContainer* page = envelopePage(tabs, 3);
    ASSERT_NE(page, nullptr);
    auto* copy = dynamic_cast<Merra::CModEnvelopeContainer*>(page->newCopy());
    ASSERT_NE(copy, nullptr);
    // The copy is released through forget() and not delete, and this also happens when a later
    // ASSERT leaves the test early.
    const std::unique_ptr<Merra::CModEnvelopeContainer, void (*)(Merra::CModEnvelopeContainer*)> owned(
        copy, [](Merra::CModEnvelopeContainer* view) { view->forget(); });
    EXPECT_EQ(copy->getIndex(), 3);
    EXPECT_EQ(copy->getCore(), &core());
    EXPECT_STREQ(copy->getClassName(), "CModEnvelopeContainer");
    // Page and copy each need a preset interface of their own; a shared one would tie the copy to
    // the page it came from.
    EXPECT_NE(&copy->getPresetInterface(), &page->getPresetInterface());
    ASSERT_NE(copy->getPresetInterface().getFileType(), nullptr);
    EXPECT_STREQ(copy->getPresetInterface().getFileType()->getExtension(0), "modenvPreset");
    ASSERT_NE(copy->getTriggerMenu(), nullptr) << "the copy's children are copies";
    EXPECT_NE(copy->getOptionBar(), page->getOptionBar());

    libFX::CNPointEnvelope& envelope = core().getModEnvelope(3)->getEnvelope();
    // Writes the level straight into each point until getPoint returns null, then updates the
    // envelope once for all the changes.
    const auto setLevels = [&](float level) {
        for (int32_t i = 0; libFX::NPoint* p = envelope.getPoint(i); ++i)
            p->level = level;
        envelope.updateAllPoints();
    };
    // Without a point the loops below would run zero times and pass without checking anything.
    ASSERT_NE(envelope.getPoint(0), nullptr);
    setLevels(0.3f);
    const std::string path = testing::TempDir() + "modenv-copy.modenvPreset";
    ASSERT_TRUE(copy->getPresetInterface().savePresetFile(path.c_str()));
    setLevels(0.9f);
    // Saved through the copy at 0.3, overwritten with 0.9, then loaded through the original page:
    // reading 0.3 again shows that both interfaces act on envelope 3 and agree on the file format.
    page->getPresetInterface().loadPresetFile(path.c_str());
    for (int32_t i = 0; const libFX::NPoint* p = envelope.getPoint(i); ++i)
        EXPECT_FLOAT_EQ(p->level, 0.3f) << i;
    // 0.6 differs from the 0.3 in the saved file, so a load that wrongly fell back on that file
    // would show up.
    setLevels(0.6f);
    page->getPresetInterface().loadPresetFile((path + ".missing").c_str());
    for (int32_t i = 0; const libFX::NPoint* p = envelope.getPoint(i); ++i)
        EXPECT_FLOAT_EQ(p->level, 0.6f) << "a missing file changes nothing, point " << i;
    std::remove(path.c_str());
}

}  // namespace modenvpagetest
