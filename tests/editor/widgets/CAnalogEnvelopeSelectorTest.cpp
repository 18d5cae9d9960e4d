// The amplifier and filter envelope selector on a real core: the entries it builds from the
// keeper, the assignment it stores and shows, the red pulse of an amplifier on an envelope that
// cannot end a voice, its undo steps, and the menu following the keeper's activations, on the GUI
// thread also when another thread announces them.
#include "source/editor/widgets/CAnalogEnvelopeSelector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CORE/TickCount.h"
#include "Controls/Merra_CMenuItem.h"
#include "lib/Merra_CFrame.h"
#include "libFX/CNPointEnvelope.h"
#include "platform/gui/window/WindowSystem.h"
#include "source/editor/CUndoHandler.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CBasicModule.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "source/modmatrix/CModEnvelope.h"
#include "source/presets/CUndoManager.h"
#include "support/DisplayCanvas.h"
#include "support/FakeGuiTick.h"
#include "support/engine/EngineTestHarness.h"

namespace analogenvelopeselectortest {

namespace {

using Merra::CAnalogEnvelopeSelector;
using Merra::CRect;

// Keeper type of the analog envelopes. The tag of their entries is the plain module index, the
// same number the core stores as an assignment.
constexpr int32_t kAnalogType = 1;
// Keeper type of the mod envelopes. Their tags and assignments are the module index plus 8, so mod
// envelope 0 is 8 and mod envelope 1 is 9.
constexpr int32_t kModType = 10;

// The listener view: what the selector told it, in order.
class MessageLog : public Merra::CView {
public:
    MessageLog() : CView(CRect(0, 0, 10, 10)) {}
    Merra::CMessageResult notify(Merra::CBaseObject* /*sender*/, const char* message) override
    {
        // Keeps the pointer, not a copy of the text. The tests compare these with EXPECT_EQ, which
        // compares addresses for C strings, so a message counts as equal when the selector passes
        // the constant itself.
        messages.push_back(message);
        return 1;
    }
    std::vector<const char*> messages;
};

// Gives each test a fresh engine and a selector without a frame. The selector is bound to nothing
// until the test calls setModule, so the core can be prepared first.
class EnvelopeSelector : public testing::Test {
protected:
    void SetUp() override
    {
        // Starts the undo list at zero steps, because the tests below check absolute step counts
        // and apply step 0.
        engine.undo().clear();
        // Activates modules until the keeper returns null, so the envelopes of both types are all
        // active and the tests can count entries from the keeper's lists.
        while (engine.keeper().activateFirstInactive(kAnalogType)) {
        }
        while (engine.keeper().activateFirstInactive(kModType)) {
        }
        // The tick has to be a known value before anything draws, as the warning pulse depends on
        // it. 5000 is a whole number of seconds, so the sine is at its start there.
        guitest::fakeTick = 5000;
        Merra::installTickCountSource(&guitest::readFakeTick);
        selector = new CAnalogEnvelopeSelector(CRect(0, 0, 80, 20), nullptr);
    }
    void TearDown() override
    {
        // Releases the selector while the engine and the listener still exist: TearDown runs
        // before the fixture's members are destroyed.
        selector->forget();
        // Takes the fake source out again, so that code running after this test does not read the
        // frozen tick.
        Merra::installTickCountSource(nullptr);
    }
    CQuorvel& core() { return engine.core(); }
    // The position of the entry with the tag; -1 when there is none.
    int32_t positionOfTag(int32_t tag)
    {
        // Separators are skipped because they carry a tag too, -1, and can't be chosen as an
        // envelope.
        for (int32_t i = 0; i < selector->getNbEntries(); ++i)
            if (selector->getEntry(i)->getTag() == tag && !selector->getEntry(i)->isSeparator())
                return i;
        return -1;
    }
    void chooseTag(int32_t tag)
    {
        const int32_t position = positionOfTag(tag);
        // A failed ASSERT leaves this helper, not the calling test, which goes on with its own
        // checks.
        ASSERT_GE(position, 0) << "no entry with tag " << tag;
        selector->choose(position, selector);
    }
    std::string stepName(int32_t index)
    {
        const char* name = nullptr;
        // The name stays null if the call does not set it, and the helper then gives an empty
        // string, so a comparison fails instead of reading a null pointer.
        engine.undo().getStepName(index, &name);
        return name ? name : "";
    }
    // The red of the selector's corner, drawn on black at the fake tick.
    int pulseRedAt(uint32_t tick)
    {
        guitest::fakeTick = tick;
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 80, 20);
        // On opaque black a pure red of alpha 70 leaves a red channel of about 70, so the value
        // returned can be read directly as the pulse's alpha.
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        selector->draw(canvas->context());
        canvas->finish();
        return canvas->at(1, 1).red;
    }

    enginetest::EngineTestHarness engine;
    MessageLog listener;
    CAnalogEnvelopeSelector* selector = nullptr;
};

TEST_F(EnvelopeSelector, AFiltersNoneCarriesItsOwnEnvelopeWhichIsNotListedAgainAndModEnvelopesFollowAtEight)
{
    selector->setModule(&core(), CAnalogEnvelopeSelector::kFilter, 1, &listener);
    ASSERT_GE(selector->getNbEntries(), 3);
    EXPECT_STREQ(selector->getEntry(0)->getTitle(), "none");
    EXPECT_EQ(selector->getEntry(0)->getTag(), 5);
    EXPECT_TRUE(selector->getEntry(1)->isSeparator());
    EXPECT_EQ(selector->getEntry(1)->getTag(), -1);
    std::vector<CBasicModule*> analog, mod;
    engine.keeper().getActiveModules(kAnalogType, analog);
    engine.keeper().getActiveModules(kModType, mod);
    ASSERT_FALSE(mod.empty());
    // Two fixed entries, "none" and the separator, then the analog envelopes without the filter's
    // own, then the mod envelopes. With 8 analog and 4 mod envelopes that would be 2 + 7 + 4 = 13.
    EXPECT_EQ(selector->getNbEntries(), int32_t(2 + analog.size() - 1 + mod.size()));
    for (int32_t i = 2; i < selector->getNbEntries(); ++i)
        EXPECT_NE(selector->getEntry(i)->getTag(), 5) << "entry " << i;
    const int32_t firstMod = positionOfTag(mod[0]->getIndex() + 8);
    ASSERT_GE(firstMod, 0);
    EXPECT_STREQ(selector->getEntry(firstMod)->getTitle(), mod[0]->getName());
    EXPECT_TRUE(selector->getEntry(firstMod)->isEnabled()) << "a filter may follow any envelope";
}

TEST_F(EnvelopeSelector, NoneStoresTheOwnIndexAndShowsDashesAnotherEntryItsName)
{
    // Assigns analog envelope 0, which is not filter 1's own index 5, so the selector has a name
    // to show instead of the dashes.
    core().setFilterEnvelopeAssignment(1, 0);
    selector->setModule(&core(), CAnalogEnvelopeSelector::kFilter, 1, &listener);
    // The assignment was written straight into the core, so the message is what makes the selector
    // read it again.
    selector->notify(nullptr, Notify::FilterExternalChanged);
    EXPECT_STREQ(selector->getText(), selector->getEntry(positionOfTag(0))->getTitle());
    ASSERT_FALSE(listener.messages.empty());
    EXPECT_EQ(listener.messages.back(), Merra::kMessageExternalActive);

    chooseTag(5);
    // "None" is stored as the filter's own index, 5 for filter 1, and not as a negative or a
    // special value. Code that reads the assignment must compare it with the own index to
    // recognise it.
    EXPECT_EQ(core().getFilterEnvelopeAssignment(1), 5);
    EXPECT_STREQ(selector->getText(), "---");
    EXPECT_EQ(listener.messages.back(), Merra::kMessageExternalInctive);
}

TEST_F(EnvelopeSelector, AnAmplifierOnALoopingModEnvelopePulsesRedAndOffersItDisabled)
{
    CModEnvelope* looping = core().getModEnvelope(0);
    ASSERT_NE(looping, nullptr);
    // The loop mode makes canFinish false, which is the condition for both the disabled entry and
    // the warning. It is set before setModule so that the entries are built from it.
    looping->getEnvelope().mode = libFX::CNPointEnvelope::kModeLoop;
    ASSERT_FALSE(looping->canFinish());
    core().getModEnvelope(1)->getEnvelope().mode = libFX::CNPointEnvelope::kModeOneShot;
    selector->setModule(&core(), CAnalogEnvelopeSelector::kAmplifier, 0, &listener);
    ASSERT_GE(positionOfTag(8), 0);
    EXPECT_FALSE(selector->getEntry(positionOfTag(8))->isEnabled());
    // Entry 9 exists when mod envelope 1 is active in the keeper; without it there is nothing to
    // compare.
    if (positionOfTag(9) >= 0) {
        EXPECT_TRUE(selector->getEntry(positionOfTag(9))->isEnabled()) << "a one-shot envelope ends a voice";
    }

    // A disabled entry only keeps the user from choosing it. The core still accepts the
    // assignment, and the warning is there for that case.
    core().setAmpEnvelopeAssignment(0, 8);
    selector->notify(nullptr, Notify::AmpExternalChanged);
    ASSERT_TRUE(selector->isWarning());
    // A sine of a second between alphas 35 and 105 around 70.
    EXPECT_NEAR(pulseRedAt(5000), 70, 2);
    // A quarter of the second after the start the sine is at its top, 70 + 35 = 105; at 5750 it is
    // at its bottom, 70 - 35 = 35.
    EXPECT_NEAR(pulseRedAt(5250), 105, 2);
    EXPECT_NEAR(pulseRedAt(5500), 70, 2);
    EXPECT_NEAR(pulseRedAt(5750), 35, 2);
    // 37 does not divide 1000, so the second period is sampled at other phases than the first: 27
    // steps end at 999 and the next one falls on 1036. The bounds are 35 and 105 with a tolerance
    // of 2.
    for (uint32_t t = 5000; t < 7000; t += 37) {
        const int red = pulseRedAt(t);
        EXPECT_GE(red, 33) << t;
        EXPECT_LE(red, 107) << t;
    }

    // The mode changes: the envelope ends voices now and the warning goes.
    looping->getEnvelope().mode = libFX::CNPointEnvelope::kModeSustain;
    selector->notify(nullptr, Notify::ModEnvModeChanged);
    EXPECT_FALSE(selector->isWarning());
    EXPECT_TRUE(selector->getEntry(positionOfTag(8))->isEnabled());
    // At this tick the pulse stood at its highest, so a red of 0 shows that it is gone and not
    // just at a low point.
    EXPECT_EQ(pulseRedAt(5250), 0);
}

TEST_F(EnvelopeSelector, ChoosingTheAssignedEntryMakesNoStepAnotherOneAStepThatUndoAndRedoApply)
{
    core().setAmpEnvelopeAssignment(2, 2);
    selector->setModule(&core(), CAnalogEnvelopeSelector::kAmplifier, 2, &listener);
    selector->notify(nullptr, Notify::AmpExternalChanged);
    // Entry 2 is what amplifier 2 has already. The selector itself has to skip this choice, since
    // the undo handler would record a change even with equal values, as the next test shows.
    chooseTag(2);
    EXPECT_EQ(engine.undo().getStepCount(), 0);

    chooseTag(1);
    EXPECT_EQ(core().getAmpEnvelopeAssignment(2), 1);
    ASSERT_EQ(engine.undo().getStepCount(), 1);
    EXPECT_EQ(stepName(0), "External source changed");

    // Undo puts back the source that was current before the choice, 2, and applying step 0 sets
    // the chosen 1 again.
    engine.undo().undoToStep(engine.undo().getCurrentIndex());
    EXPECT_EQ(core().getAmpEnvelopeAssignment(2), 2);
    engine.undo().applyStep(0);
    EXPECT_EQ(core().getAmpEnvelopeAssignment(2), 1);
}

TEST_F(EnvelopeSelector, AnEndForAnotherIndexRecordsNothingTheSameIndexAlsoAnUnchangedSource)
{
    CUndoHandler& handler = *core().getUndoHandler();
    core().setFilterEnvelopeAssignment(3, 7);
    // Begin takes note of the source, 7, before the core is changed. The write of 9 must come
    // between begin and end, or the step would not hold both values.
    handler.beginExternalSourceChange(CAnalogEnvelopeSelector::kFilter, 3);
    core().setFilterEnvelopeAssignment(3, 9);
    // Neither end matches the open change: one has another index, the other another kind. They
    // record nothing and also leave the change open, so the matching end below still produces a
    // step from 7 to 9.
    handler.endExternalSourceChange(CAnalogEnvelopeSelector::kFilter, 2);
    handler.endExternalSourceChange(CAnalogEnvelopeSelector::kAmplifier, 3);
    EXPECT_EQ(engine.undo().getStepCount(), 0);
    handler.endExternalSourceChange(CAnalogEnvelopeSelector::kFilter, 3);
    ASSERT_EQ(engine.undo().getStepCount(), 1);
    engine.undo().undoToStep(0);
    EXPECT_EQ(core().getFilterEnvelopeAssignment(3), 7);
    engine.undo().applyStep(0);
    EXPECT_EQ(core().getFilterEnvelopeAssignment(3), 9);

    handler.beginExternalSourceChange(CAnalogEnvelopeSelector::kFilter, 3);
    handler.endExternalSourceChange(CAnalogEnvelopeSelector::kFilter, 3);
    EXPECT_EQ(engine.undo().getStepCount(), 2) << "recorded although nothing changed";
}

TEST_F(EnvelopeSelector, AnotherKindFollowsAssignmentZeroAndOnlyThePresetAndModeMessages)
{
    // Amplifier 0 gets a value other than 0, so a selector that wrongly read an amplifier's
    // assignment would not show entry 0.
    core().setAmpEnvelopeAssignment(0, 3);
    // Kind 7 is neither kAmplifier nor kFilter.
    selector->setModule(&core(), 7, 2, &listener);
    selector->notify(nullptr, Notify::PresetChanged);
    const int32_t zero = positionOfTag(0);
    ASSERT_GE(zero, 0);
    EXPECT_STREQ(selector->getText(), selector->getEntry(zero)->getTitle());
    EXPECT_EQ(selector->getCurrentIndex(true), zero);
    // The messages so far are counted first, because the preset message may have told the listener
    // something. From here on the number must not grow.
    const size_t told = listener.messages.size();
    selector->notify(nullptr, Notify::AmpExternalChanged);
    selector->notify(nullptr, Notify::FilterExternalChanged);
    EXPECT_EQ(listener.messages.size(), told);
}

TEST_F(EnvelopeSelector, AnEnvelopeActivatedOrDeactivatedInTheKeeperChangesTheMenu)
{
    selector->setModule(&core(), CAnalogEnvelopeSelector::kFilter, 0, &listener);
    std::vector<CBasicModule*> mod;
    engine.keeper().getActiveModules(kModType, mod);
    ASSERT_GE(mod.size(), 2u);
    const int32_t lastTag = mod.back()->getIndex() + 8;
    ASSERT_GE(positionOfTag(lastTag), 0);

    // Names the module by number while the tag came from getIndex. Both mean the last mod
    // envelope, because SetUp has activated them all.
    engine.keeper().deactivateModule(kModType, int32_t(mod.size()) - 1);
    EXPECT_EQ(positionOfTag(lastTag), -1);
    // The envelope just removed is the one that is inactive, so the first inactive one brings the
    // same tag back.
    ASSERT_NE(engine.keeper().activateFirstInactive(kModType), nullptr);
    EXPECT_GE(positionOfTag(lastTag), 0);
}

TEST_F(EnvelopeSelector, InAFrameAnotherThreadsAnnouncementsChangeTheMenuAtTheGuiLoopsNextPass)
{
    gui::WindowSystem& system = gui::activeWindowSystem();
    system.pump();  // this thread is the GUI thread
    Merra::CFrame frame(CRect(0, 0, 200, 100), nullptr, nullptr);
    // The frame holds this selector once it is added, so the test does not call forget on it. The
    // frame is a local and goes at the end of the test, before TearDown and before the engine.
    auto* framed = new CAnalogEnvelopeSelector(CRect(0, 0, 80, 20), &frame);
    frame.addView(framed);
    framed->setModule(&core(), CAnalogEnvelopeSelector::kFilter, 0, &listener);
    std::vector<CBasicModule*> mod;
    engine.keeper().getActiveModules(kModType, mod);
    ASSERT_GE(mod.size(), 3u);
    const int32_t lastTag = mod.back()->getIndex() + 8;
    const int32_t beforeLastTag = mod[mod.size() - 2]->getIndex() + 8;
    const int32_t entries = framed->getNbEntries();
    ASSERT_NE(framed->findEntryByTag(lastTag), nullptr);

    // Two removals on a load's thread: the menu stays until the loop runs, then shows both.
    std::thread([&] {
        engine.keeper().deactivateModule(kModType, int32_t(mod.size()) - 1);
        engine.keeper().deactivateModule(kModType, int32_t(mod.size()) - 2);
    }).join();
    // The thread has been joined, so reading the menu here does not race with it. An unchanged
    // count means the change is waiting for the GUI loop.
    EXPECT_EQ(framed->getNbEntries(), entries) << "changed on the announcing thread";
    EXPECT_NE(framed->findEntryByTag(lastTag), nullptr);
    system.pump();
    EXPECT_EQ(framed->getNbEntries(), entries - 2);
    EXPECT_EQ(framed->findEntryByTag(lastTag), nullptr);
    EXPECT_EQ(framed->findEntryByTag(beforeLastTag), nullptr);

    // On the GUI thread the menu follows at once.
    ASSERT_NE(engine.keeper().activateFirstInactive(kModType), nullptr);
    EXPECT_EQ(framed->getNbEntries(), entries - 1);
    EXPECT_NE(framed->findEntryByTag(beforeLastTag), nullptr);
}

}  // namespace

}  // namespace analogenvelopeselectortest
