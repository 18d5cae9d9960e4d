/*
 * Checks how CTriggerHandler decides, for each trigger mode and selected source, whether a voice
 * may start, release or end a modulator, and on which play slot. The first half covers the
 * settings: setTriggerMode and selectSource together determine the source flags, the label and the
 * stored selection, and the order of the two calls matters. The second half plays scripted voice
 * and key events through shouldTrigger, shouldRelease and canFreeSlot. Those three take the
 * voice's slot by reference and may replace it with the shared slot, so callers must use the value
 * that comes back.
 */
#include "source/modmatrix/CTriggerHandler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "source/engine/modules/ModuleType.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/TestModule.h"

namespace {

using enginetest::EngineTestHarness;
using enginetest::TestModule;

std::string label(CTriggerHandler& handler)
{
    // The longest mode label, "First Midi Note", has 15 characters and fills the 16-character
    // buffer together with its terminator.
    char text[CTriggerHandler::kLabelCapacity];
    handler.getModeLabel(text);
    return text;
}

// "o" for every enabled oscillator flag, "d" for every enabled drum flag, "." otherwise.
std::string flags(const CTriggerHandler& handler)
{
    std::string out;
    for (int32_t i = 0; i < CTriggerHandler::kNumOscillators; ++i)
        out += handler.isSourceEnabled(false, i) ? 'o' : '.';
    out += '|';
    for (int32_t i = 0; i < CTriggerHandler::kNumDrumSlots; ++i)
        out += handler.isSourceEnabled(true, i) ? 'd' : '.';
    return out;
}

// Position equals source index: 8 oscillators, the bar, then 12 drum slots.
const std::string kAllFlags = "oooooooo|dddddddddddd";
const std::string kOscFlags = "oooooooo|............";
const std::string kDrumFlags = "........|dddddddddddd";

class TriggerHandler : public testing::Test {
protected:
    // The handler receives the owner's address, so the owner is declared first and destroyed last.
    TestModule owner{"LFO %i", kModuleLFO, 0};
    CTriggerHandler handler{&owner, 0};
};

TEST_F(TriggerHandler, ModeTable)
{
    struct Row {
        int32_t mode;
        const char* option;
        const std::string& flags;
        const char* label;
        bool shared;
    };
    const Row rows[] = {
        {kModulationMode_FirstNote, "First Midi Note", kAllFlags, "First Midi Note", true},
        {kModulationMode_LastNote, "Last Midi Note", kAllFlags, "Last Midi Note", true},
        {kModulationMode_Arpeggiators, "Arpeggiators", kOscFlags, "Arpeggiators", true},
        {kModulationMode_DrumSequencer, "Drum SQ", kDrumFlags, "Drum SQ", true},
        {kModulationMode_Oscillator, "OSC", kOscFlags, "OSC ALL", false},
        {kModulationMode_Drums, "DRUM", kDrumFlags, "DRUMS ALL", true},
        {kModulationMode_Free, "FREE", kAllFlags, "FREE", true},
    };
    EXPECT_EQ(kModulationMode_Free, 6);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option);
        // Clearing the selection before setting the mode means the flags read below are the ones
        // setTriggerMode leaves. In free mode the opposite order gives different flags, as
        // SelectionsAndTheirLabels shows.
        handler.selectSource(-1);
        handler.setTriggerMode(row.mode);
        EXPECT_EQ(handler.getTriggerMode(), row.mode);
        EXPECT_STREQ(kTriggerModeNames[row.mode], row.option);
        EXPECT_EQ(flags(handler), row.flags);
        EXPECT_EQ(label(handler), row.label);
        // Without a selection, oscillator mode is the one mode that reports false here, as each
        // voice then runs on its own slot. Picking a single oscillator turns the answer to true.
        EXPECT_EQ(handler.isSelectionValid(), row.shared);
        EXPECT_FALSE(handler.canFinish());
    }
}

TEST_F(TriggerHandler, ANewHandlerRunsPerOscillatorVoice)
{
    EXPECT_EQ(handler.getTriggerMode(), kModulationMode_Oscillator);
    EXPECT_EQ(handler.getSelectedSource(), -1);
    EXPECT_EQ(handler.getSharedSlot(), 0);
    // The constructor enables both groups although the mode is oscillator. The drum flags go off
    // once a mode or selection call narrows them.
    EXPECT_EQ(flags(handler), kAllFlags);
    EXPECT_EQ(label(handler), "OSC ALL");
    EXPECT_FALSE(handler.isSelectionValid());
    for (int32_t voice : {0, 5, 79}) {
        int32_t slot = voice;
        EXPECT_TRUE(handler.shouldTrigger(slot));
        EXPECT_EQ(slot, voice);
        EXPECT_TRUE(handler.shouldRelease(slot));
        EXPECT_EQ(slot, voice);
        EXPECT_TRUE(handler.canFreeSlot(slot));
        EXPECT_EQ(slot, voice);
    }
    CTriggerHandler other(nullptr, 3);
    EXPECT_EQ(other.getSharedSlot(), 3);
}

TEST_F(TriggerHandler, SelectionsAndTheirLabels)
{
    handler.setTriggerMode(kModulationMode_Oscillator);
    handler.selectSource(2);
    // Labels count oscillators from 1 while the index counts from 0, so index 2 reads "OSC 3".
    EXPECT_EQ(label(handler), "OSC 3");
    EXPECT_EQ(flags(handler), "..o.....|............");
    EXPECT_TRUE(handler.isSelectionValid());

    handler.setTriggerMode(kModulationMode_Drums);
    handler.selectSource(0);
    EXPECT_EQ(label(handler), "DRUMS BD");
    EXPECT_EQ(flags(handler), "........|d...........");
    handler.selectSource(-1);
    EXPECT_EQ(label(handler), "DRUMS ALL");
    EXPECT_EQ(flags(handler), kDrumFlags);

    // Every drum label fits the 16-character buffer; the byte after it stays untouched.
    const char* names[12] = {"BD", "RIM", "SN1", "CLP", "SN2", "PRC1", "CLHH1", "PRC2", "CLHH2", "Ride", "OPHH", "CRSH"};
    for (int32_t slot = 0; slot < 12; ++slot) {
        handler.selectSource(slot);
        char text[CTriggerHandler::kLabelCapacity + 1];
        // The array is one character longer than the capacity, and its last '#' shows whether
        // getModeLabel wrote beyond its limit.
        std::memset(text, '#', sizeof(text));
        handler.getModeLabel(text);
        EXPECT_EQ(std::string(text), std::string("DRUMS ") + names[slot]);
        EXPECT_EQ(text[CTriggerHandler::kLabelCapacity], '#');
    }

    // Mode 5 names drum slots, mode 6 oscillators.
    handler.setTriggerMode(kModulationMode_Free);
    handler.selectSource(-1);
    // Selecting all sources in free mode leaves the drum flags alone enabled, whereas setting the
    // mode enables both groups.
    EXPECT_EQ(flags(handler), kDrumFlags);
    handler.selectSource(4);
    EXPECT_EQ(flags(handler), "....o...|............");
    EXPECT_EQ(label(handler), "FREE");
}

TEST_F(TriggerHandler, ModesWithoutASelection)
{
    handler.setTriggerMode(kModulationMode_Oscillator);
    handler.selectSource(2);
    // The voice is added after selectSource, because in oscillator mode that call empties the
    // owner's voice list and the count below would be 0.
    owner.addActiveVoice(7);

    // Modes 0 to 3 keep no selection and leave the flags and the owner's voices.
    handler.setTriggerMode(kModulationMode_LastNote);
    handler.selectSource(2);
    EXPECT_EQ(handler.getSelectedSource(), -1);
    EXPECT_EQ(flags(handler), kAllFlags);
    EXPECT_EQ(owner.getNumActiveVoices(), 1);

    // Mode 3 enables exactly the drum flags, whatever was selected before.
    handler.setTriggerMode(kModulationMode_Drums);
    handler.selectSource(3);
    // The earlier selection had narrowed the flags to drum slot 3, so the mode change has to write
    // the whole set again.
    handler.setTriggerMode(kModulationMode_DrumSequencer);
    EXPECT_EQ(flags(handler), kDrumFlags);
    EXPECT_EQ(label(handler), "Drum SQ");

    // Switching to oscillator mode drops the selection.
    handler.setTriggerMode(kModulationMode_Drums);
    handler.selectSource(3);
    handler.setTriggerMode(kModulationMode_Oscillator);
    EXPECT_EQ(handler.getSelectedSource(), -1);
    EXPECT_EQ(label(handler), "OSC ALL");
}

TEST_F(TriggerHandler, SelectingASourceClearsTheOwnersVoices)
{
    owner.addActiveVoice(3);
    owner.addActiveVoice(9);
    handler.selectSource(1);
    EXPECT_EQ(owner.getNumActiveVoices(), 0);
    EXPECT_EQ(handler.getSelectedSource(), 1);
}

// Stored states hand the selection in: an index the mode cannot name counts as all.
TEST(TriggerHandlerStored, IndexesOutsideTheModeActAsAll)
{
    struct Row {
        int32_t mode;
        int32_t index;
        const std::string& flags;
    };
    // The rows sit on or beyond the edge of what each mode can name: 8 is the first index past the
    // oscillators, 12 the first past the drum slots. Index 9 would be a valid drum slot, but free
    // mode names oscillators, so there it also counts as all.
    const Row rows[] = {
        {kModulationMode_Oscillator, 20, kOscFlags},  {kModulationMode_Oscillator, -7, kOscFlags},
        {kModulationMode_Oscillator, 8, kOscFlags},   {kModulationMode_Drums, 12, kDrumFlags},
        {kModulationMode_Drums, -2, kDrumFlags},      {kModulationMode_Drums, 20, kDrumFlags},
        {kModulationMode_Free, 9, kDrumFlags},        {kModulationMode_Free, 1000000, kDrumFlags},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.mode << " " << row.index);
        // On the heap, so that a write past the flags is caught by the address sanitizer.
        TestModule owner("LFO %i", kModuleLFO, 0);
        auto handler = std::make_unique<CTriggerHandler>(&owner, 0);
        handler->setTriggerMode(row.mode);
        handler->selectSource(row.index);
        EXPECT_EQ(handler->getSelectedSource(), -1);
        EXPECT_EQ(flags(*handler), row.flags);
        // Mode and shared slot must survive the rejected index, which would not hold if the flag
        // update had written over neighbouring fields.
        EXPECT_EQ(handler->getTriggerMode(), row.mode);
        EXPECT_EQ(handler->getSharedSlot(), 0);
        EXPECT_EQ(label(*handler), row.mode == kModulationMode_Oscillator ? "OSC ALL"
                                   : row.mode == kModulationMode_Drums    ? "DRUMS ALL"
                                                                          : "FREE");
    }
    CTriggerHandler handler(nullptr, 0);
    // An index outside the group answers false in both directions, even though a new handler has
    // every valid flag enabled. The two checks after the loops cover the last valid indexes, 7 and
    // 11.
    for (int32_t index : {-1, 8, 20, -100})
        EXPECT_FALSE(handler.isSourceEnabled(false, index)) << index;
    for (int32_t index : {-1, 12, 40})
        EXPECT_FALSE(handler.isSourceEnabled(true, index)) << index;
    EXPECT_TRUE(handler.isSourceEnabled(false, 7));
    EXPECT_TRUE(handler.isSourceEnabled(true, 11));
}

TEST(TriggerHandlerDeath, ModeAboveFreeIsAProgrammingError)
{
    CTriggerHandler handler(nullptr, 0);
    // Free is mode 6, one above Drums, so 7 is the first value refused. The pattern is a regular
    // expression, hence the escaped plus sign, and it repeats the text of the asserted condition,
    // so rewording that condition breaks this test.
    EXPECT_DEATH(handler.setTriggerMode(7), "m_trigger_mode <= kModulationMode_Drums\\+1");
}

// ---- Resulting behaviour ---------------------------------------------------------------------------

// A modulator's view of the voice engine: voice starts, releases and ends asked of the handler,
// with the engine's held keys standing for the keyboard.
class TriggerBehaviour : public testing::Test {
protected:
    // Modes that wait for the last key ask the dispatcher which keys are held. The engine is
    // declared before the handler and therefore outlives it.
    TriggerBehaviour() { handler.setHeldNotes(&engine.dispatcher()); }

    enum Kind { kStart, kRelease, kEnd, kKeyDown, kKeyUp };
    // One scripted event. Where the answer is false, the expected slot equals the voice passed in,
    // because a refused call leaves the slot alone.
    struct Step {
        Kind kind;
        int32_t value;  // voice, or key
        bool answer;    // what the handler answers (voice steps)
        int32_t slot;   // the play slot it names
    };
    static Step down(int32_t key) { return {kKeyDown, key, false, 0}; }
    static Step up(int32_t key) { return {kKeyUp, key, false, 0}; }

    // Sets the mode before the selection, since a mode change can drop the selection, and then
    // plays the steps in order on the same handler and engine. State carries over from one step to
    // the next, and from one run to the next within a test.
    void run(const char* name, int32_t mode, int32_t selection, std::initializer_list<Step> steps)
    {
        SCOPED_TRACE(name);
        handler.setTriggerMode(mode);
        handler.selectSource(selection);
        int32_t n = 0;
        for (const Step& step : steps) {
            SCOPED_TRACE(testing::Message() << "step " << n++);
            int32_t slot = step.value;
            switch (step.kind) {
            case kKeyDown:
                engine.dispatcher().noteOn(step.value, 1.0f, 0, 0);
                // Key steps go straight to the next step and skip the slot comparison below. Their
                // slot of 0 is a filler that would not match the key number, such as 60.
                continue;
            case kKeyUp:
                engine.dispatcher().noteOff(step.value, 0, 0);
                continue;
            case kStart:
                EXPECT_EQ(handler.shouldTrigger(slot), step.answer);
                break;
            case kRelease:
                EXPECT_EQ(handler.shouldRelease(slot), step.answer);
                break;
            case kEnd:
                EXPECT_EQ(handler.canFreeSlot(slot), step.answer);
                break;
            }
            EXPECT_EQ(slot, step.slot);
        }
        // A key left down would carry over into the next run and keep its shared slot from being
        // released.
        EXPECT_EQ(engine.dispatcher().getHeldKeyCount(), 0) << "sequences end with the keys up";
    }

    EngineTestHarness engine;
    TestModule owner{"LFO %i", kModuleLFO, 0};
    CTriggerHandler handler{&owner, 0};
};

TEST_F(TriggerBehaviour, SharedUntilTheLastKeyIsUp)
{
    for (int32_t mode : {kModulationMode_FirstNote, kModulationMode_LastNote}) {
        // The key goes up before the release is asked, so the handler already sees the reduced key
        // count. Voice 5 releases when no key is left and is given slot 0, and from then on voice
        // 5 alone may end the modulator, while voice 4 is turned away.
        run(mode == 0 ? "first note" : "last note", mode, -1,
            {
                down(60), {kStart, 4, false, 4},  // voice starts are ignored
                down(64), {kStart, 5, false, 5},
                up(60),   {kRelease, 4, false, 4},  // a key is still held
                {kEnd, 4, false, 4},
                up(64),   {kRelease, 5, true, 0},  // the shared slot, once no key is held
                {kEnd, 4, false, 4},                      // only the releasing voice frees it
                {kEnd, 5, true, 0},
            });
    }
    // With one oscillator selected, the modulator also lives on the shared slot, but here each
    // voice start is accepted and restarts it. Voice 9 cannot release it while key 62 is down.
    run("one oscillator", kModulationMode_Oscillator, 2,
        {
            down(60), {kStart, 9, true, 0},  // restarts the shared slot
            down(62), {kStart, 10, true, 0},
            up(60),   {kRelease, 9, false, 9},
            up(62),   {kRelease, 10, true, 0},
            {kEnd, 9, false, 9},
            {kEnd, 10, true, 0},
        });
}

TEST_F(TriggerBehaviour, NewestVoiceOwnsTheSharedSlot)
{
    // In these modes each voice keeps its own slot, and a start also moves the shared slot to that
    // voice. Releases and ends ignore held keys: voice 6 releases while key 60 is still down.
    for (int32_t mode : {kModulationMode_Arpeggiators, kModulationMode_DrumSequencer, kModulationMode_Drums}) {
        run(kTriggerModeNames[mode], mode, -1,
            {
                down(60), {kStart, 6, true, 6},
                {kStart, 11, true, 11},
                {kRelease, 6, true, 6},  // its own slot, whether or not it owns the shared one
                {kRelease, 11, true, 11},
                {kEnd, 6, true, 6},
                up(60),
                {kEnd, 11, true, 11},
            });
        EXPECT_EQ(handler.getSharedSlot(), 11);
        // A start on a lower number shows that the shared slot follows the latest start, not the
        // highest voice.
        int32_t slot = 2;
        handler.shouldTrigger(slot);
        EXPECT_EQ(handler.getSharedSlot(), 2);
    }
}

TEST_F(TriggerBehaviour, PerVoiceAndFree)
{
    // Both modes run without a selection here, so each voice starts, releases and ends on the slot
    // it came with.
    for (int32_t mode : {kModulationMode_Oscillator, kModulationMode_Free}) {
        run(kTriggerModeNames[mode], mode, -1,
            {
                down(60), {kStart, 3, true, 3},
                down(61), {kStart, 8, true, 8},
                {kRelease, 3, true, 3},  // held keys do not matter
                {kEnd, 3, true, 3},
                up(60),   up(61),
                {kRelease, 8, true, 8},
                {kEnd, 8, true, 8},
            });
        // The shared slot stays where it was.
        EXPECT_EQ(handler.getSharedSlot(), 0);
    }
}

// Without the dispatcher's list no key counts as held.
TEST(TriggerHandlerHeldNotes, NoListMeansNoKeyHeld)
{
    // setHeldNotes is not called, so the first release succeeds at once and returns the shared
    // slot 4 given to the constructor.
    CTriggerHandler handler(nullptr, 4);
    handler.setTriggerMode(kModulationMode_FirstNote);
    int32_t slot = 9;
    EXPECT_TRUE(handler.shouldRelease(slot));
    EXPECT_EQ(slot, 4);
    // The release call replaced the slot with 4. The end has to be asked for voice 9 again, as
    // that is the voice that released.
    slot = 9;
    EXPECT_TRUE(handler.canFreeSlot(slot));
    EXPECT_EQ(slot, 4);
}

}  // namespace
