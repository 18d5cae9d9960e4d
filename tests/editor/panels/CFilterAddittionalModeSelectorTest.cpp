// The additional-mode menu: what each type's kind shows, the word of the filter it belongs to
// shown and stored, and the master page's choice reaching the master filter's sound.
#include "source/editor/panels/CFilterAddittionalModeSelector.h"

#include <gtest/gtest.h>

#include "PanelFixtures.h"
#include "source/editor/CTabContainer.h"
#include "source/editor/panels/CFilterContainer.h"
#include "source/editor/panels/CMaterFilterContainer.h"
#include "source/engine/filters/CMasterFilter.h"
#include "source/engine/modules/CFilterModule.h"
#include "support/engine/EngineTestHarness.h"

namespace additionalmodetest {

// The rows show how the type and the stored word combine. Type 1 lets the word pick the text (0
// DRIVE, 1 DRIVE-O, 2 COMB), while type 27 shows BAND even though word 2 is stored.
TEST(CFilterAddittionalModeSelector, EachTypeKindShowsItsTextAndOnlyTheChoiceKindHasEntries)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    Ostra::IPluginParameter* type = core.getModuleParameter(kParamKindFilter, 2, 0);
    // This menu is not added to a frame, so the test holds it by itself and has to release it with
    // forget at the end.
    auto* menu = new CFilterAddittionalModeSelector(Merra::CRect(0, 0, 64, 16), nullptr, type);
    menu->setCore(&core);
    menu->setFilterIndex(2);
    struct Row {
        int32_t type;  // by menu text in the trace
        const char* name;
        int32_t word;
        const char* text;
        int32_t entries;
    };
    // The order matters at the end: the last row goes back from type 27 to type 1, which leaves a
    // menu with three entries for the long-title check after the loop.
    for (const Row& row : {Row{40, "COMB", 0, "POLARITY", 0}, Row{47, "COMB KEY", 0, "BAND", 0},
                           Row{11, "T-Bee LP18", 0, "DRIVE", 0}, Row{46, "KDR TALKBOX", 0, "VOWEL", 0},
                           Row{1, "NEX LP12", 1, "DRIVE-O", 3}, Row{1, "NEX LP12", 2, "COMB", 3},
                           Row{27, "SSM BP24", 2, "BAND", 0}, Row{1, "NEX LP12", 0, "DRIVE", 3}}) {
        SCOPED_TRACE(std::string(row.name) + " word " + std::to_string(row.word));
        // The word is stored before the type changes, so updateFromParameter builds the menu from
        // this row's pair. Reading the word back afterwards shows that the rebuild left it as it
        // was.
        core.setFilterAdditionalMode(2, row.word);
        type->setNormalized(type->toNormalized(row.type), 1);
        menu->updateFromParameter(type);
        EXPECT_STREQ(menu->getText(), row.text);
        EXPECT_EQ(menu->getNbEntries(), row.entries);
        EXPECT_EQ(core.getFilterAdditionalMode(2), row.word) << "a rebuild writes no word";
    }
    ASSERT_EQ(menu->getNbEntries(), 3);
    EXPECT_STREQ(menu->getEntry(1)->getTitleText(), "DRIVE (oversampled)") << "the pop-up's long text";
    menu->forget();
}

TEST(CFilterAddittionalModeSelector, AChoiceStoresThePagesFilterWordWithoutAHostEdit)
{
    mixertest::MixerWindow world;
    CQuorvel& core = world.core();
    Ostra::IPluginParameter* type = core.getModuleParameter(kParamKindFilter, 1, 0);
    auto* menu = new CFilterAddittionalModeSelector(Merra::CRect(0, 0, 64, 16), world.frame(), type);
    menu->setCore(&core);
    menu->setFilterIndex(1);
    // Once added, the menu is left to the frame, so this test has no forget of its own.
    world.frame()->addView(menu);
    ASSERT_EQ(menu->getNbEntries(), 3) << "the default type offers the choice";
    // Whatever the host recorded during set-up is dropped here, so the empty list expected at the
    // end speaks only of the choice.
    world.host.calls.clear();
    // Entry rows and stored words run in step: row 1 is DRIVE-O and stores word 1.
    menu->choose(1, menu->getListener());
    EXPECT_STREQ(menu->getText(), "DRIVE-O");
    EXPECT_EQ(core.getFilterAdditionalMode(1), 1);
    EXPECT_EQ(core.getFilterModule(1)->getPostMode(), 1) << "handed to the filter";
    // Index -1 addresses the master filter and 0, 2 and 3 the other voice filters. A choice made
    // for filter 1 must leave all of them at 0.
    for (int32_t other : {-1, 0, 2, 3})
        EXPECT_EQ(core.getFilterAdditionalMode(other), 0) << other;
    EXPECT_TRUE(world.host.calls.empty()) << "not a host parameter";
}

// The master page's additional-mode menu, found among its controls.
CFilterAddittionalModeSelector* masterSelector(CDynamicTabView* filters)
{
    // Only a page whose first view is the master container counts, and only that container's
    // direct children are looked at. A menu nested deeper would not be found, and the result would
    // then be null, which the caller must check.
    for (int32_t t = 0; t < filters->getTabCount(); ++t) {
        Merra::CViewContainer* page = filters->getTabPage(t);
        // A missing or empty page gives a null master, and the inner loop's condition then skips
        // it without a separate test.
        auto* master = page && page->getNbViews() ? dynamic_cast<CMaterFilterContainer*>(page->getView(0)) : nullptr;
        for (int32_t i = 0; master && i < master->getNbViews(); ++i)
            if (auto* menu = dynamic_cast<CFilterAddittionalModeSelector*>(master->getView(i)))
                return menu;
    }
    return nullptr;
}

TEST(CFilterAddittionalModeSelector, AChoiceOnTheMasterPageChangesTheMasterFiltersSound)
{
    mixertest::MixerWindow world(1743, 1118);
    CQuorvel& core = world.core();
    paneltest::activateAllPanelModules(core);
    CDynamicTabView* filters = CreateFilterGUIModule(&core, world.frame());
    CFilterAddittionalModeSelector* menu = masterSelector(filters);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getFilterIndex(), -1);

    // The master filter on, a driven low-pass wide open.
    auto master = [&core](int32_t index) { return core.getModuleParameter(kParamKindMasterFilter, 0, index); };
    master(0)->setNormalized(1.0, 1);
    master(4)->setNormalized(master(4)->toNormalized(1), 1);
    // The new type is passed to the editor by hand. The three entries asserted below are those of
    // type 1, a type that offers the choice.
    world.editor.parameterChanged(master(4), nullptr);
    master(3)->setNormalized(1.0, 1);
    master(1)->setNormalized(0.8, 1);
    ASSERT_EQ(menu->getNbEntries(), 3);

    paneltest::NotePlayer player(core);
    player.render(1);
    player.noteOn();
    player.render(12);
    const double drive = player.lastRms();
    // This also protects the ratio at the end, which divides by drive.
    ASSERT_GT(drive, 0.01) << "the note sounds";

    menu->choose(2, menu->getListener());
    EXPECT_STREQ(menu->getText(), "COMB");
    EXPECT_EQ(core.getFilterAdditionalMode(-1), 2);
    EXPECT_EQ(core.getMasterFilter()->getPostMode(), 2);
    // The master's word is kept apart from the voices' words, so each voice filter must still read
    // 0.
    for (int32_t voice = 0; voice < 4; ++voice)
        EXPECT_EQ(core.getFilterAdditionalMode(voice), 0) << "voice filter " << voice;
    // No new note is started here. The same held note is rendered on, so the mode is the one
    // setting changed between the two levels.
    player.render(4);
    // The change is judged relative to the first level: with a drive of 0.20, comb would have to
    // fall below 0.18 or rise above 0.22.
    const double comb = player.lastRms();
    // Driving the open low-pass and combing its output differ by far more than a block's
    // ripple of the held note (under 2 %).
    EXPECT_GT(std::abs(comb - drive) / drive, 0.1) << "drive " << drive << " comb " << comb;
}

}  // namespace additionalmodetest
