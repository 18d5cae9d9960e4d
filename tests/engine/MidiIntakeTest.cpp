// The core's MIDI intake beyond the notes: listeners, the modulation sources, wheel displays,
// loading and busy states, the mini game, the keyboard view and the on-screen keyboard.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CoreProcessTestSupport.h"
#include "VoiceModuleDoubles.h"
#include "framework/MidiRecord.h"
#include "source/engine/IMidiKeysDisplay.h"
#include "source/engine/IMiniGameFeed.h"
#include "source/editor/CQuorvelEditor.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/views/CMidiMonitor.h"
#include "source/engine/CMidi2ParameterHandler.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/IQuorvelMidiListener.h"
#include "source/engine/chords/CChordTracker.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/modmatrix/CMidiModSourceController.h"
#include "source/presets/CConfigStore.h"
#include "support/AllocationCounter.h"
#include "support/editor/RecordingEditorLayer.h"

using namespace enginetest;

namespace {

// As the editor hands records in: already decoded.
Ostra::MidiRecord decoded(int32_t frame, uint8_t status, uint8_t d1, uint8_t d2)
{
    Ostra::MidiRecord record = midi(frame, status, d1, d2);
    // decodeMidiEvent takes the address of a pointer, so it needs a pointer variable; the record
    // itself is filled in place and then returned.
    Ostra::MidiRecord* position = &record;
    Ostra::decodeMidiEvent(&position);
    return record;
}

// Keeps what it hears in a fixed table, so the audio path stays free of allocation.
struct RecordingListener : IQuorvelMidiListener {
    static constexpr int32_t kCapacity = 512;
    Ostra::MidiRecord heard[kCapacity];
    int32_t count = 0;
    int32_t* order = nullptr;
    int32_t tag = 0;
    void onMidiEvent(const Ostra::MidiRecord& record) override
    {
        // The count goes on past the capacity, so a test sees the true number of events, but heard
        // holds valid records only below kCapacity.
        if (count < kCapacity)
            heard[count] = record;
        ++count;
        // Appends the tag as a decimal digit to a number that several listeners share: tag 2 and
        // then tag 3 make 23, the other order makes 32.
        if (order)
            *order = *order * 10 + tag;
    }
};

struct RecordingGame : IMiniGameFeed {
    std::vector<std::vector<uint8_t>> messages;
    void mixInto(float** /*pair*/, int32_t /*frames*/) override {}
    void setGameVolume(float /*volume*/) override {}
    // Copies the three bytes, so the log does not depend on the caller's buffer after the call.
    void sendMidi(const uint8_t* bytes) override { messages.push_back({bytes[0], bytes[1], bytes[2]}); }
};

// Writes each call as text, such as "on 0 60" for channel 0 and key 60, so a test can compare
// order and arguments in one go.
struct RecordingKeys : Merra::IMidiKeysDisplay {
    std::vector<std::string> calls;
    void setKeyOn(int32_t channel, int32_t key) override
    {
        calls.push_back("on " + std::to_string(channel) + " " + std::to_string(key));
    }
    void setKeyOff(int32_t channel, int32_t key) override
    {
        calls.push_back("off " + std::to_string(channel) + " " + std::to_string(key));
    }
};

class MidiIntake : public testing::Test {
protected:
    void SetUp() override
    {
        core().setKeyboardDisplay(&keys);
        core().addMidiListener(&listener);
        // Drops the editor calls made while the engine and the displays were set up, so tests
        // count from zero.
        testsupport::editorCalls(editor()).clear();
    }
    void TearDown() override
    {
        // The core holds plain pointers to listener and keys. Both are declared after voices and
        // so are destroyed before it, which means the core has to let go of them here.
        core().removeMidiListener(&listener);
        core().setKeyboardDisplay(nullptr);
        // The setting is reached through a static call and not through this fixture's engine, so a
        // transposition left behind could shift the notes of the next test.
        setTranspose("0");
    }

    CQuorvel& core() { return voices.engine.core(); }
    CQuorvelEditor& editor() { return *core().getQuorvelEditor(); }
    CMidiModSourceController& sources() { return *voices.dispatcher().getMidiSources(); }
    CChordTracker& chords() { return *core().getChordTracker(); }
    // The tracker takes its queued keys at the next sub-block.
    int32_t chordKeys()
    {
        // Without this step a key played just before would not be counted yet.
        chords().advance(64);
        return chords().findTracker(0)->getHeldCount();
    }
    void send(Ostra::MidiList events) { core().processMidi(events); }
    int32_t held(int32_t key)
    {
        int32_t table[128];
        core().getHeldKeys(table);
        return table[key];
    }
    void setTranspose(const char* semitones)
    {
        CConfigStore::getValue("GlobalTranspose") = semitones;
        // The core is told of the change; the assignment above only writes the store.
        core().notify(Notify::ConfigChanged);
    }

    VoiceEngine voices;
    RecordingListener listener;
    RecordingKeys keys;
};

TEST_F(MidiIntake, ListenersAreKeptOnceInOrderAndHearTheEngineRecord)
{
    int32_t order = 0;
    RecordingListener second;
    second.tag = 2;
    second.order = &order;
    RecordingListener third;
    third.tag = 3;
    third.order = &order;
    // SetUp has already added one listener, so the count is compared with this value and not with
    // a fixed number.
    const int32_t before = core().getMidiListenerCount();
    core().addMidiListener(&second);
    core().addMidiListener(&third);
    core().addMidiListener(&second);
    EXPECT_EQ(core().getMidiListenerCount(), before + 2) << "no duplicates";
    send({midi(0, 0xB0, 20, 5)});
    EXPECT_EQ(order, 23);
    core().removeMidiListener(&second);
    core().addMidiListener(&second);
    order = 0;
    send({midi(0, 0xB0, 20, 5)});
    EXPECT_EQ(order, 32) << "removal keeps the others' order; a new entry goes last";
    core().removeMidiListener(&second);
    core().removeMidiListener(&third);

    core().setSampleRate(48000.0);
    setTranspose("12");
    // The controller messages above were heard by this listener too, so its count starts again
    // before the two events that are examined.
    listener.count = 0;
    send({midi(100, 0x90, 60, 100), midi(100, 0xB0, 7, 127)});
    ASSERT_EQ(listener.count, 2);
    // The host runs at 48000 and the offset is rescaled for the engine: frame 100 arrives as 91.
    EXPECT_EQ(listener.heard[0].frameOffset, 91) << "at the engine rate";
    EXPECT_EQ(listener.heard[0].note, 72) << "transposed";
    EXPECT_EQ(listener.heard[1].kind, Ostra::MidiRecord::kController);
    EXPECT_EQ(sources().getNote(CMidiModSourceController::kGlobalSlot), 72) << "the sources hear the transposed note";
    EXPECT_FLOAT_EQ(sources().getControllerValue(7), 1.0f);
    // The controller messages sent before do not move this counter; only the one note does.
    EXPECT_EQ(sources().getNoteCounter(), 1u);
}

TEST_F(MidiIntake, WheelDisplaysFollowTheirControllers)
{
    struct Case {
        const char* name;
        Ostra::MidiRecord record;
        int32_t wheelController;
        int32_t modWheelCalls;
        int32_t modWheelValue;  // thousandths
    };
    // The cases build on each other: the mapping of controller 2 made in the third is still in
    // place in the fourth, where controller 3 must not move the wheel. Values are in thousandths,
    // so 64 / 127 = 0.5039 shows as 504, and -1 goes with no call at all.
    const Case cases[] = {
        {"controller 1: once, step 6 skipped", midi(0, 0xB0, 1, 127), -1, 1, 1000},
        {"controller 1 unchanged still shows", midi(0, 0xB0, 1, 127), -1, 1, 1000},
        {"a controller mapped onto the wheel moves and shows it", midi(0, 0xB0, 2, 64), 2, 1, 504},
        {"another controller shows nothing", midi(0, 0xB0, 3, 64), 2, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.wheelController >= 0)
            sources().setMappedToModWheel(c.wheelController, true);
        // Cleared for each case, so the count and the last argument belong to that case's one
        // message.
        testsupport::editorCalls(editor()).clear();
        send({c.record});
        EXPECT_EQ(testsupport::editorCalls(editor()).count("setModWheelDisplay"), c.modWheelCalls);
        EXPECT_EQ(testsupport::editorCalls(editor()).lastArgument("setModWheelDisplay"), c.modWheelValue);
    }

    // Pitch bend reaches the display also while a state loads, through the editor's path.
    core().beginSetChunk();
    listener.count = 0;
    core().injectMidiEvent(decoded(0, 0xE0, 0, 0));
    EXPECT_EQ(testsupport::editorCalls(editor()).lastArgument("setPitchBendDisplay"), 0) << "-1 shows as 0";
    // The display moved, but while a state loads the listeners hear nothing.
    EXPECT_EQ(listener.count, 0);
    core().endSetChunk();
    send({midi(0, 0xE0, 0x7F, 0x7F)});
    EXPECT_EQ(testsupport::editorCalls(editor()).lastArgument("setPitchBendDisplay"), 1000);
    EXPECT_NEAR(editor().getPitchBendDisplay(), 1.0f, 1e-3f);
}

TEST_F(MidiIntake, LoadingBusyAndGameDecideWhereAnInjectedNoteGoes)
{
    struct Case {
        const char* name;
        bool loading;
        bool busy;
        bool game;
        int32_t voices;
        int32_t listenerEvents;
        int32_t heldKey;
        size_t keyViewCalls;
    };
    // Busy takes precedence over loading: loading alone keeps the note from the listeners, loading
    // and busy together lets them hear it, and neither starts a voice. The held key table and the
    // keyboard view follow in each of these cases. With the game on, the listeners still hear the
    // note, but it goes to the game instead of the voices and the keyboard.
    const Case cases[] = {
        {"plain", false, false, false, 1, 1, 1, 1},
        {"loading", true, false, false, 0, 0, 1, 1},
        {"loading and busy", true, true, false, 0, 1, 1, 1},
        {"busy", false, true, false, 0, 1, 1, 1},
        {"game", false, false, true, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingGame game;
        if (c.game)
            core().setMiniGameWrapper(&game);
        if (c.loading)
            core().beginSetChunk();
        core().setEngineBusy(c.busy);
        listener.count = 0;
        keys.calls.clear();
        core().injectMidiEvent(decoded(0, 0x90, 60, 100));
        EXPECT_EQ(voices.activeVoices(), c.voices);
        EXPECT_EQ(listener.count, c.listenerEvents);
        EXPECT_EQ(sources().getHeldNotes(), c.listenerEvents) << "the sources hear what the listeners hear";
        EXPECT_EQ(held(60), c.heldKey);
        EXPECT_EQ(keys.calls.size(), c.keyViewCalls);
        EXPECT_EQ(chordKeys(), 1) << "the chord tracker follows in every case";
        if (c.game) {
            ASSERT_EQ(game.messages.size(), 1u);
            EXPECT_EQ(game.messages[0], (std::vector<uint8_t>{0x90, 60, 100})) << "the raw bytes";
        }
        // The release is sent while the same states are still set, so it takes the same path as
        // its press and leaves no key held for the next case.
        core().injectMidiEvent(decoded(0, 0x80, 60, 0));
        core().setEngineBusy(false);
        if (c.loading)
            core().endSetChunk();
        // The game lives only for this pass of the loop, so the core must drop its pointer before
        // the pass ends.
        core().setMiniGameWrapper(nullptr);
        EXPECT_EQ(held(60), 0);
        EXPECT_EQ(chordKeys(), 0);
        // Controller 120 is All Sound Off in the MIDI standard. Together with the rendering it
        // clears the voice of the plain case, so the next case counts its voices from zero.
        send({midi(0, 0xB0, 120, 0)});
        voices.render(20);
    }
}

TEST_F(MidiIntake, OnScreenKeyboardPlaysUntransposedAndReleasesPastThePedal)
{
    setTranspose("12");
    int parent = 0;
    editor().open(&parent);
    // The editor's own keyboard took the key display: the recording one comes back.
    core().setKeyboardDisplay(&keys);
    testsupport::editorCalls(editor()).clear();
    listener.count = 0;
    // With the transposition at 12, a MIDI key 60 would sound as 72; the on-screen key has to stay
    // 60.
    core().playKeyboardNote(60, 0.8f);
    ASSERT_EQ(voices.activeVoices(), 1);
    EXPECT_EQ(voices.activeVoice(0)->key, 60);
    // The sum covers both the played key and its transposed place, so neither may be marked as
    // held.
    EXPECT_EQ(held(60) + held(72), 0) << "no held key";
    EXPECT_EQ(listener.count, 0);
    // The dispatcher's key display tells of the key; the core adds no message of its own, as it
    // does for a MIDI note.
    const int32_t fromKeyboard = testsupport::editorCalls(editor()).count("postMidiStateChanged");
    send({midi(0, 0x90, 50, 100)});
    EXPECT_EQ(testsupport::editorCalls(editor()).count("postMidiStateChanged"), 2 * fromKeyboard + 1);
    send({midi(0, 0x80, 50, 0)});
    // Key 50 appears as 62, since the view shows MIDI notes after the transposition, while the
    // on-screen 60 appears unchanged.
    EXPECT_EQ(keys.calls, (std::vector<std::string>{"on 0 60", "on 0 62", "off 0 62"}));
    // The on-screen key is the one still held; the MIDI note has come and gone.
    EXPECT_EQ(chordKeys(), 1);

    // The pedal goes down before the release, which would keep a MIDI note sounding.
    send({midi(0, 0xB0, 64, 127)});
    core().releaseKeyboardNote(60);
    // The voice of the MIDI note may still be in the list, so the released voice is looked up by
    // its key and not by its position.
    int32_t releasedKeyboardVoices = 0;
    for (int32_t i = 0; i < voices.activeVoices(); ++i)
        releasedKeyboardVoices += voices.activeVoice(i)->key == 60 && voices.activeVoice(i)->released ? 1 : 0;
    EXPECT_EQ(releasedKeyboardVoices, 1) << "the pedal does not hold it";
    EXPECT_EQ(keys.calls.back(), "off 0 60");
    EXPECT_EQ(chordKeys(), 0);
    send({midi(0, 0xB0, 64, 0)});
    editor().close();

    RecordingGame game;
    core().setMiniGameWrapper(&game);
    core().playKeyboardNote(62, 0.5f);
    core().releaseKeyboardNote(62);
    core().setMiniGameWrapper(nullptr);
    // The game gets a fixed velocity of 0x7F although 0.5 was played, and key 62 without the
    // transposition, which is still set to 12.
    EXPECT_EQ(game.messages, (std::vector<std::vector<uint8_t>>{{0x90, 62, 0x7F}, {0x80, 62, 0}}));
}

TEST_F(MidiIntake, WhileTheHostRendersAnOnScreenKeyFromAnotherThreadSoundsAtTheNextBlockInItsOrder)
{
    HostBlocks blocks(64);
    // One processed block is enough for the core to regard the host as rendering, and that state
    // is what makes calls from other threads wait.
    blocks.process(core(), 64);
    ASSERT_TRUE(core().isHostRendering());
    // The thread is joined at once, so the call has returned before the test goes on. What is
    // tested is the foreign thread, not two threads running at the same time.
    auto fromTheGui = [](auto action) { std::thread(action).join(); };
    fromTheGui([&] { core().playKeyboardNote(60, 0.8f); });
    EXPECT_EQ(voices.activeVoices(), 0) << "the key waits for the next block";
    blocks.process(core(), 64);
    ASSERT_EQ(voices.activeVoices(), 1);
    EXPECT_EQ(voices.activeVoice(0)->key, 60);
    EXPECT_EQ(keys.calls.back(), "on 0 60");

    // A release and a press before one block: played in that order.
    fromTheGui([&] {
        core().releaseKeyboardNote(60);
        core().playKeyboardNote(64, 0.8f);
    });
    // The queued release has not touched the voice yet; both actions wait for the block.
    EXPECT_FALSE(voices.activeVoice(0)->released);
    blocks.process(core(), 64);
    // The voice of key 60 may still be fading in the list, so only voices that are not released
    // are counted.
    int32_t sounding = 0;
    for (int32_t i = 0; i < voices.activeVoices(); ++i)
        sounding += voices.activeVoice(i)->released ? 0 : 1;
    EXPECT_EQ(sounding, 1) << "the first key was released";
    // Guards the index size() - 2 below, which would wrap around on a shorter list.
    ASSERT_GE(keys.calls.size(), 2u);
    EXPECT_EQ(keys.calls[keys.calls.size() - 2], "off 0 60");
    EXPECT_EQ(keys.calls.back(), "on 0 64");
    EXPECT_EQ(chordKeys(), 1);

    // A release once nothing renders plays the queued keys first, so it never overtakes them.
    fromTheGui([&] { core().playKeyboardNote(67, 0.8f); });
    // No block is processed during the pause, and the core then stops regarding the host as
    // rendering. The assertion below ends the test if that has not happened, since the release
    // would then be queued as well.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_FALSE(core().isHostRendering());
    // Key 67 is still waiting in the queue here. If its release ran first, the press would follow
    // it and the key would stay held, leaving one chord key instead of none.
    core().releaseKeyboardNote(67);
    core().releaseKeyboardNote(64);
    EXPECT_EQ(chordKeys(), 0) << "no key left held";
    EXPECT_EQ(keys.calls.back(), "off 0 64");
}

TEST_F(MidiIntake, TheOnScreenKeyboardShowsItsChordInTheOpenEditor)
{
    int parent = 0;
    editor().open(&parent);
    Merra::CMidiMonitor* monitor = CreateMidiMonitor(editor().getFrame(), &core());
    editor().setMidiMonitor(monitor);
    for (int32_t key : {60, 64, 67})
        core().playKeyboardNote(key, 1.0f);
    HostBlocks blocks(64);
    // The keys are down before the block, so the chord is worked out from all three: 60, 64 and 67
    // are C, E and G.
    blocks.process(core(), 64);
    // The monitor picks up its waiting messages here, and the name is read only after that.
    monitor->takeMidiMailbox();
    EXPECT_STREQ(monitor->getNameSuffix(), " (Cmaj)");
    editor().close();
}

// With the engine's own modules: the doubles of the other tests keep logs that grow.
TEST(MidiIntakeAllocation, ABlockThroughTheMapAndTwoListenersAllocatesNothing)
{
    EngineTestHarness engine;
    CQuorvel& core = engine.core();
    RecordingListener first;
    RecordingListener second;
    core.addMidiListener(&first);
    core.addMidiListener(&second);
    CMidi2ParameterHandler& map = *core.getMidiControllerMap();
    // Controller 7 is mapped to an engine parameter and controller 64 to a plugin parameter, so
    // the counted block goes through both kinds of target.
    map.assignQuorvelParam(7, core.getModuleParam(kParamKindFilter, 0, 1));
    map.assignPluginParam(64, core.getQuorvelEditor()->getDummyParameter(0));
    // The list is filled before the counter exists, because growing it may allocate.
    Ostra::MidiList events;
    for (int32_t i = 0; i < 255; ++i) {
        const uint8_t key = uint8_t(40 + i % 40);
        switch (i % 4) {
        case 0: events.push_back(midi(i % 64, 0x90, key, 100)); break;
        case 1: events.push_back(midi(i % 64, 0xB0, 7, uint8_t(i % 128))); break;
        case 2: events.push_back(midi(i % 64, 0xE0, 0, uint8_t(i % 128))); break;
        // Releases the key pressed three events earlier: for i = 43 this gives 40 + 40 % 40 = 40,
        // the key of the press at i = 40.
        default: events.push_back(midi(i % 64, 0x80, uint8_t(40 + (i - 3) % 40), 0)); break;
        }
    }
    // Brings the list to 256 events, which still fits the listeners' tables. As the last event it
    // leaves the pedal down, so the latched parameter shows at the end that the map was passed.
    events.push_back(midi(63, 0xB0, 64, 127));
    long allocations = 0;
    {
        testsupport::AllocationCounter counter;
        core.processMidi(events);
        // The count is read before the counter goes out of scope and before the checks, whose own
        // allocations must not be included.
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(first.count, 256);
    EXPECT_EQ(second.count, 256);
    EXPECT_TRUE(core.getQuorvelEditor()->getDummyParameter(0)->isLatched()) << "the map reached its target";
    // Both listeners are declared after the engine and are destroyed before it, so they are taken
    // out of its list first.
    core.removeMidiListener(&second);
    core.removeMidiListener(&first);
}

}  // namespace
