// The oscillator page's menus: the shape lists by FM mode and generator mode, the FM sources a
// list offers, the tag-based FM shape menu, the rate-mode and noise menus with their phase lock,
// and the B-Saw/Voicing switch followed by every page.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "OscAreaFixtures.h"
#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "framework/IPluginParameter.h"
#include "source/editor/CTabContainer.h"
#include "source/editor/osc/OscMenus.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/presets/CUndoManager.h"

namespace oscmenustest {

using oscareatest::OscAreaTest;

// Fills and operates the menus of real oscillator pages, then checks the parameters, engine state
// and frame messages that follow. Parameters are found by the end of their id and menu entries by
// tag, because entries can be left out of a list and positions then shift. The lock tests share
// one undo and redo check, which leaves the lock in its switched state. The voicing tests compare
// the switches of all four oscillator pages and count the messages the log has seen since the test
// began.
Ostra::IPluginParameter* oscMenuParameter(CQuorvel& core, int32_t oscillator, const char* suffix)
{
    // The "%2i" stays as literal text, because the table holds unformatted ids too: "FMShape" is
    // looked up as "OSC_%2i_FMShape".
    const std::string id = std::string("OSC_%2i_") + suffix;
    for (int32_t i = 0; i < kNumOscillatorParameters; ++i)
        if (OscillatorParameterTable[i].idFormat && id == OscillatorParameterTable[i].idFormat)
            return core.getModuleParameter(3, oscillator, i);
    return nullptr;
}

// Parameters hold a normalised value; the tests compare in the units the menus use, such as 15 for
// tag 15.
double plainOf(Ostra::IPluginParameter* parameter) { return parameter->fromNormalized(parameter->getNormalized()); }

// Returns null when no entry has the tag, which the tests also use to show that an entry is not
// offered.
Merra::CMenuItem* entryWithTag(Merra::CCustomOptionMenu* menu, int32_t tag)
{
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        if (Merra::CMenuItem* item = menu->getEntry(i); item && item->getTag() == tag)
            return item;
    return nullptr;
}

// A lock switch is saved with the oscillator: it is one undo step, which undo takes back and
// redo brings again.
void expectTheLockSwitchIsOneUndoStep(CQuorvel& core, int32_t stepsBefore, const std::function<bool()>& locked, bool was)
{
    CUndoManager& history = *core.getUndoManager();
    // Stops here on a mismatch, since undoing would otherwise take back some other step.
    ASSERT_EQ(history.getCurrentIndex(), stepsBefore + 1) << "one undo step";
    history.undoToStep(history.getCurrentIndex());
    EXPECT_EQ(locked(), was) << "undo turns the lock back";
    // The index is read again after the undo, so the step applied is the one following wherever
    // the undo left the history.
    history.applyStep(history.getCurrentIndex() + 1);
    // Callers go on from this state: the lock ends switched, not as it was before the choice.
    EXPECT_EQ(locked(), !was) << "redo turns it again";
}

TEST_F(OscAreaTest, ShapeListsDisableTheNoiseShapesInTheTableCutModesOnlyOnTableOscillators)
{
    Merra::COscContainer* page = panel(1);
    ASSERT_NE(page, nullptr);
    struct ShapeCase {
        int32_t generatorMode;
        int32_t fmMode;
        bool noiseEnabled;
    };
    // FM modes 1 and 2 disable tags 5 and 6 in generator modes 0 and 2. Generator mode 1 keeps
    // them enabled in those same FM modes.
    for (const ShapeCase& c : {ShapeCase{0, 0, true}, ShapeCase{0, 1, false}, ShapeCase{0, 2, false},
                               ShapeCase{0, 3, true}, ShapeCase{1, 1, true}, ShapeCase{1, 2, true},
                               ShapeCase{2, 1, false}}) {
        core().getOscillator(1)->setGeneratorMode(c.generatorMode);
        for (Merra::CCustomOptionMenu* menu : {page->getFMShapeMenu(), page->getAMShapeMenu()}) {
            // The last argument is true for the FM menu, which may add oscillator entries after
            // the shapes. That is why the count below is a minimum.
            page->fillShapeMenu(menu, c.fmMode, menu == page->getFMShapeMenu());
            ASSERT_GE(menu->getNbEntries(), 12);
            EXPECT_STREQ(entryWithTag(menu, 0)->getTitle(), "Sine");
            EXPECT_STREQ(entryWithTag(menu, 11)->getTitle(), "Cus3");
            EXPECT_EQ(entryWithTag(menu, 5)->isEnabled(), c.noiseEnabled) << c.generatorMode << "/" << c.fmMode;
            EXPECT_EQ(entryWithTag(menu, 6)->isEnabled(), c.noiseEnabled) << c.generatorMode << "/" << c.fmMode;
            // The entry just below the two noise shapes must not be disabled along with them.
            EXPECT_TRUE(entryWithTag(menu, 4)->isEnabled());
        }
    }
    core().getOscillator(1)->setGeneratorMode(0);
}

TEST_F(OscAreaTest, TheFMListOffersOtherOscillatorsButNeitherItselfNorAModulatingOne)
{
    Merra::COscContainer* page = panel(1);
    ASSERT_NE(page, nullptr);
    page->fillShapeMenu(page->getFMShapeMenu(), 0, true);
    Merra::CCustomOptionMenu* fm = page->getFMShapeMenu();
    // Oscillator entries are tagged 12 plus the oscillator's index from zero: 12 is "FM Osc 1", 13
    // is this page's own oscillator, and 14 and 15 are the third and fourth.
    EXPECT_EQ(entryWithTag(fm, 13), nullptr) << "no entry for itself";
    ASSERT_NE(entryWithTag(fm, 12), nullptr);
    EXPECT_STREQ(entryWithTag(fm, 12)->getTitle(), "FM Osc 1");
    EXPECT_NE(entryWithTag(fm, 14), nullptr);
    // The AM list has the shapes only.
    page->fillShapeMenu(page->getAMShapeMenu(), 0, false);
    EXPECT_EQ(page->getAMShapeMenu()->getNbEntries(), 12);

    // Oscillator 3 modulating oscillator 1 is no longer offered.
    ASSERT_TRUE(core().getOscillator(0)->setModulatorSource(core().getOscillator(2)));
    // The list is filled again because its entries are made from the modulation links that exist
    // at that moment.
    page->fillShapeMenu(fm, 0, true);
    EXPECT_EQ(entryWithTag(fm, 14), nullptr);
    // The fourth oscillator keeps tag 15 even though the entry before it is gone.
    EXPECT_NE(entryWithTag(fm, 15), nullptr);

    // The tag, not the position, is the stored choice.
    Ostra::IPluginParameter* shape = oscMenuParameter(core(), 1, "FMShape");
    // The loop is needed because choose takes a position, while the test knows the tag.
    for (int32_t i = 0; i < fm->getNbEntries(); ++i)
        if (fm->getEntry(i)->getTag() == 15)
            fm->choose(i, nullptr);
    EXPECT_NEAR(plainOf(shape), 15.0, 0.01);
    // Now the other direction: the parameter changes first, and the menu has to select the entry
    // whose tag matches it.
    shape->setNormalized(shape->toNormalized(12.0), 4);
    fm->updateFromParameter(shape);
    EXPECT_EQ(fm->getCurrent()->getTag(), 12);
}

TEST_F(OscAreaTest, RateModeMenuReadsRoundedValuesAndItsPhaseLockLeavesTheModeUnchanged)
{
    Merra::COscContainer* page = panel(1);
    ASSERT_NE(page, nullptr);
    Merra::CRateModeContext* rate = page->getRateModeMenu();
    ASSERT_NE(rate, nullptr);
    Ostra::IPluginParameter* mode = oscMenuParameter(core(), 1, "FMAMRateMode");
    // Just under 3 on purpose: rounding gives mode 3, where cutting off the fraction would give 2.
    mode->setNormalized(mode->toNormalized(2.99), 4);
    rate->prepare();
    EXPECT_EQ(rate->getCurrentValue(), 3);
    EXPECT_STREQ(rate->getCurrent()->getTitle(), "Octave");
    EXPECT_TRUE(rate->getCurrent()->isChecked());

    COscillator* osc = core().getOscillator(1);
    // Any player mode other than zero counts as locked.
    const bool locked = osc->playerMode != 0;
    Merra::CMenuItem* lock = entryWithTag(rate, Merra::CRateModeContext::kPhaseLockTag);
    ASSERT_NE(lock, nullptr);
    EXPECT_STREQ(lock->getTitle(), "PhaseLock");
    EXPECT_EQ(lock->isChecked(), locked);
    const int32_t stepsBefore = core().getUndoManager()->getCurrentIndex();
    // The entry's position is found by comparing pointers, since choose needs a position.
    for (int32_t i = 0; i < rate->getNbEntries(); ++i)
        if (rate->getEntry(i) == lock)
            rate->choose(i, nullptr);
    EXPECT_EQ(osc->playerMode != 0, !locked);
    expectTheLockSwitchIsOneUndoStep(core(), stepsBefore, [osc] { return osc->playerMode != 0; }, locked);
    // The lock entry shares the menu with the modes, so choosing it must not store its tag as a
    // rate mode. The tolerance covers the 2.99 set above.
    EXPECT_NEAR(plainOf(mode), 3.0, 0.02) << "the rate mode stays";
    rate->prepare();
    // The entry is looked up afresh after prepare instead of through the earlier pointer.
    EXPECT_EQ(entryWithTag(rate, Merra::CRateModeContext::kPhaseLockTag)->isChecked(), !locked);

    // A mode choice reaches the parameter and the page's rate dial.
    for (int32_t i = 0; i < rate->getNbEntries(); ++i)
        if (rate->getEntry(i)->getTag() == 2)
            rate->choose(i, nullptr);
    EXPECT_NEAR(plainOf(mode), 2.0, 0.02);
    // Mode 2 gives the dial 49 steps, which shows that the choice reached the page as well as the
    // parameter.
    EXPECT_EQ(dynamic_cast<Merra::Merra_AnimKnob*>(page->getRateDial())->getStepCount(), 49);
}

TEST_F(OscAreaTest, NoiseMenuOffersThreeTypesAndTheNoisePhaseLock)
{
    Merra::COscContainer* page = panel(0);
    ASSERT_NE(page, nullptr);
    Merra::CNoiseContext* noise = nullptr;
    // The rows are held as plain views, so the noise menu is recognised by its type.
    for (Merra::CView* row : page->getRows())
        if (auto* n = dynamic_cast<Merra::CNoiseContext*>(row))
            noise = n;
    ASSERT_NE(noise, nullptr);
    noise->prepare();
    ASSERT_EQ(noise->getNbEntries(), 5);
    // The open list's title, the closed menu's short text.
    EXPECT_EQ(std::string(entryWithTag(noise, 1)->getTitleText()).rfind("NOISE STEREO 50%", 0), 0u);
    EXPECT_STREQ(entryWithTag(noise, 1)->getTitle(), "NOISE 50%");
    Merra::CMenuItem* lock = entryWithTag(noise, Merra::CRateModeContext::kPhaseLockTag);
    ASSERT_NE(lock, nullptr);
    EXPECT_STREQ(lock->getTitle(), "Phase Lock");
    COscillator* osc = core().getOscillator(0);
    const bool locked = osc->getNoisePhaseLock();
    const int32_t stepsBefore = core().getUndoManager()->getCurrentIndex();
    // This is a position, not a tag: the last of the five entries, which has to be the lock.
    noise->choose(4, nullptr);
    EXPECT_EQ(osc->getNoisePhaseLock(), !locked);
    expectTheLockSwitchIsOneUndoStep(core(), stepsBefore, [osc] { return osc->getNoisePhaseLock(); }, locked);
}

TEST_F(OscAreaTest, ChoosingVoicingOnOnePageSwitchesEveryPage)
{
    std::vector<Merra::CBSawVoicing*> switches;
    // The last listed tab is left out, and the count below confirms that the others gave four
    // oscillator pages.
    for (int32_t i = 0; i < lastTab(); ++i)
        if (Merra::COscContainer* page = panel(i))
            switches.push_back(dynamic_cast<Merra::CBSawVoicing*>(page->getVoicingSwitch()));
    ASSERT_EQ(switches.size(), 4u);
    switches[2]->selectTab(1);
    for (Merra::CBSawVoicing* s : switches) {
        EXPECT_EQ(s->getSelected(), 1);
        EXPECT_TRUE(s->getTabPage(1)->isVisible());
    }
    // If the pages that follow announced their own change too, the log would hold more than one
    // message.
    EXPECT_EQ(log->count(Notify::TabChorder), 1) << "no echo from the other pages";
    // Switching back from a different page shows that any of them can lead the others.
    switches[0]->selectTab(0);
    for (Merra::CBSawVoicing* s : switches)
        EXPECT_EQ(s->getSelected(), 0);
}

TEST_F(OscAreaTest, AVoicingChoiceOutlastsAPresetChangeThatAnnouncesNothingAgain)
{
    std::vector<Merra::CBSawVoicing*> switches;
    for (int32_t i = 0; i < lastTab(); ++i)
        if (Merra::COscContainer* page = panel(i))
            switches.push_back(dynamic_cast<Merra::CBSawVoicing*>(page->getVoicingSwitch()));
    ASSERT_EQ(switches.size(), 4u);
    switches[1]->selectTab(1);
    // Every tab bar refreshes and re-selects its page.
    frame()->notify(nullptr, Notify::PresetChanged);
    frame()->notify(nullptr, Notify::EndSetPreset);
    // The selected number and the pages' visibility are checked separately, since a refresh could
    // alter one without the other.
    for (Merra::CBSawVoicing* s : switches) {
        EXPECT_EQ(s->getSelected(), 1);
        EXPECT_TRUE(s->getTabPage(1)->isVisible());
        EXPECT_FALSE(s->getTabPage(0)->isVisible());
    }
    // The single message is the one from the choice before the preset change; the log is not
    // cleared in between.
    EXPECT_EQ(log->count(Notify::TabChorder), 1) << "the switches agreed already";
    EXPECT_EQ(log->count(Notify::TabBSaw), 0);

    // This switch already shows page 1 because it followed the earlier choice, so selecting it
    // again must announce nothing.
    switches[3]->selectTab(1);
    EXPECT_EQ(log->count(Notify::TabChorder), 1) << "the page it shows";
    switches[3]->selectTab(0);
    EXPECT_EQ(log->count(Notify::TabBSaw), 1);
    for (Merra::CBSawVoicing* s : switches) {
        EXPECT_EQ(s->getSelected(), 0);
        EXPECT_TRUE(s->getTabPage(0)->isVisible());
        EXPECT_FALSE(s->getTabPage(1)->isVisible());
    }
}

}  // namespace oscmenustest
