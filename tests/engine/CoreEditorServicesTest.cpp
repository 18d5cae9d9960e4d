// The core's notifications, registry values, editor-life operations and forwarders.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CoreProcessTestSupport.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/amp/CAmpModule.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/chords/CChordTracker.h"
#include "source/engine/drumkit/CDrumKitSequencer.h"
#include "source/engine/envelopes/CAnalogEnvelope.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/voices/CVoicePool.h"
#include "source/presets/CConfigStore.h"
#include "source/presets/CUndoManager.h"
#include "support/MessageRecorderView.h"
#include "support/editor/RecordingEditorLayer.h"
#include "support/engine/DispatcherCalls.h"

namespace {

using enginetest::HostBlocks;
using enginetest::midi;

// Each test gets its own fixture, so every test has its own core, host buffers and dispatcher. No
// teardown closes the editor, so the tests that open it also close it at their end.
class CoreEditorServices : public ::testing::Test {
protected:
    CQuorvel& core() { return engine.core(); }
    CModuleDispatcher& dispatcher() { return engine.dispatcher(); }
    CQuorvelEditor& editor() { return *core().getQuorvelEditor(); }
    // The record is returned by reference and goes on counting, so a test that wants the effect of
    // one call compares counts taken before and after it.
    const testsupport::CallRecord& editorLog() { return testsupport::editorCalls(editor()); }
    void openEditor() { editor().open(&parentWindow); }
    // The sender pointers are compared by address. The cast through IMidiNotificationSender
    // settles which CBaseObject part of the core is meant, as with several bases the address can
    // depend on the path taken.
    Merra::CBaseObject* coreAsSender() { return static_cast<Merra::IMidiNotificationSender*>(&core()); }
    void play(std::initializer_list<Ostra::MidiRecord> records)
    {
        // The events are handed over outside any audio block, so what they sound like shows only
        // in blocks rendered afterwards.
        Ostra::MidiList list(records);
        core().processMidi(list);
    }
    // The energy of the main pair over some host blocks.
    double renderEnergy(int32_t blocks)
    {
        // Sums the squares of channels 0 and 1, so renderEnergy(4) covers 1024 frames or 2048
        // samples. HostBlocks fills its buffers with 7.0 before each block, so a channel the core
        // left unwritten would add 49 per sample and could not pass for silence.
        double energy = 0.0;
        for (int32_t b = 0; b < blocks; ++b) {
            host.process(core(), 256);
            for (int32_t c = 0; c < 2; ++c)
                for (float x : host.channel(c))
                    energy += double(x) * x;
        }
        return energy;
    }

    enginetest::EngineTestHarness engine;
    // The size must match the 256 frames renderEnergy asks for: it sums whole buffers, and a
    // longer buffer would bring the 7.0 filling of its unused end into the energy.
    HostBlocks host{256};
    int parentWindow = 0;
};

TEST_F(CoreEditorServices, ConfigChangedMakesEveryOscillatorReapplyItsTranspose)
{
    int32_t transposeRows[8] = {};
    // Only row 3 counts as the transpose. The range check keeps an index outside 0 to 7 from
    // writing past the array.
    testsupport::OscillatorRowObserver observer([&transposeRows](int32_t oscillator, int32_t row, voice_t* const*, int32_t) {
        if (row == 3 && oscillator >= 0 && oscillator < 8)
            ++transposeRows[oscillator];
    });
    // The string holds the same characters at another address. The core has to tell messages apart
    // by pointer, so this one must reach no oscillator.
    const std::string copy = Notify::ConfigChanged;
    core().notify(copy.c_str());
    EXPECT_TRUE(std::all_of(std::begin(transposeRows), std::end(transposeRows), [](int32_t n) { return n == 0; }))
        << "a copy of the text is another message";
    // The counts are still zero here, so the 1 expected below belongs wholly to this call and also
    // rules out a second pass over the same oscillator.
    core().notify(Notify::ConfigChanged);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(transposeRows[i], 1) << "oscillator " << i;
}

TEST_F(CoreEditorServices, OnlyAnOpenEditorsFrameHearsTheCoreAsSender)
{
    core().notify(Notify::PresetChanged);
    core().notify(Notify::MidiStateChanged);
    EXPECT_EQ(editorLog().count(Notify::PresetChanged), 0) << "closed: nothing reaches the editor";
    EXPECT_EQ(editorLog().count("postMidiStateChanged"), 0);

    openEditor();
    // The opening loads the current preset's values once by itself, with no sender.
    const int32_t opened = editorLog().count(Notify::PresetChanged);
    EXPECT_EQ(opened, 1);
    // The recorder joins the frame after the opening, so it holds no message from the opening
    // itself.
    auto* heard = new testsupport::MessageRecorderView();
    editor().getFrame()->addView(heard);
    // One notification has to arrive exactly once more than the count taken after opening.
    core().notify(Notify::PresetChanged);
    EXPECT_EQ(editorLog().count(Notify::PresetChanged), opened + 1);
    // The pages' own messages in answer may come first.
    const auto at = std::find(heard->messages.begin(), heard->messages.end(), Notify::PresetChanged);
    ASSERT_NE(at, heard->messages.end()) << "the shared text itself";
    // Messages and senders are parallel lists, so the position of the found message also picks out
    // who sent it.
    EXPECT_EQ(heard->senders[size_t(at - heard->messages.begin())], coreAsSender());

    // The audio thread's message is only marked; the editor's idle broadcasts it once.
    core().notify(Notify::MidiStateChanged);
    // Two notifications make two posts but, at the next idle, a single broadcast. That idle uses
    // up the mark, so the second idle adds nothing.
    core().notify(Notify::MidiStateChanged);
    EXPECT_EQ(editorLog().count("postMidiStateChanged"), 2);
    EXPECT_EQ(editorLog().count(Notify::MidiStateChanged), 0);
    editor().idle();
    EXPECT_EQ(editorLog().count(Notify::MidiStateChanged), 1);
    editor().idle();
    EXPECT_EQ(editorLog().count(Notify::MidiStateChanged), 1);
    editor().close();
}

TEST_F(CoreEditorServices, ModuleMessagesReachTheFrameByTheirSharedAddress)
{
    // The modules below send their messages through the core, so the frame must see the core as
    // the sender and not the filter, amp or oscillator that caused it.
    openEditor();
    struct Case {
        const char* message;
        std::function<void()> send;
    };
    const std::vector<Case> cases = {
        {Notify::FilterExternalChanged, [&] { dispatcher().getFilterModule(0)->resetToDefaults(); }},
        {Notify::AmpExternalChanged, [&] { dispatcher().getAmpModule(1)->resetToDefaults(); }},
        {Notify::OSCExternalFMChanged, [&] { dispatcher().getOscillator(2)->notifyExternalFMChanged(); }},
    };
    for (const Case& c : cases) {
        // The count is taken anew for each case, because the opening or an earlier case may
        // already have logged the same message.
        const int32_t before = editorLog().count(c.message);
        c.send();
        // Only a rise is required, so a module may send its message more than once for one change.
        EXPECT_GT(editorLog().count(c.message), before) << c.message;
        // This compares pointers, not characters: a handler that recognises messages by address
        // would miss an equal text stored elsewhere.
        EXPECT_EQ(editor().getLastNotifyMessage(), c.message) << "by the shared address: " << c.message;
        EXPECT_EQ(editor().getLastNotifySender(), coreAsSender()) << c.message;
    }
    editor().close();
}

TEST_F(CoreEditorServices, ArpAndRouteChangesGoStraightToTheOpenEditor)
{
    // Sent while the editor is closed, this one is dropped and not kept. That is why the count
    // after opening is 1 and not 2, although the core was notified twice.
    core().notifyArpChanged();
    EXPECT_EQ(editorLog().count(Notify::ARPChanged), 0);
    openEditor();
    core().notifyArpChanged();
    core().notifyOscRouteChanged();
    EXPECT_EQ(editorLog().count(Notify::ARPChanged), 1);
    EXPECT_EQ(editorLog().count(Notify::OscRouteChanged), 1);
    EXPECT_EQ(editor().getLastNotifySender(), nullptr) << "the editor's own notify has no sender";
    editor().close();
}

TEST_F(CoreEditorServices, RegistryValuesKeepTheirKeysApart)
{
    // The same value name is used under both key paths. The product's key returns the written
    // path, while the other key still falls back to its default.
    CQuorvel::writeProductRegistryString("LastBrowserPath", "/sounds/bass");
    EXPECT_EQ(CQuorvel::readProductRegistryString("LastBrowserPath", "none"), "/sounds/bass");
    EXPECT_EQ(CQuorvel::readRegistryString("LastBrowserPath", "none"), "none") << "not under the edition's key";
    EXPECT_STREQ(CQuorvel::getRegistryKeyPath(), "Software\\BRENNIX\\KDR Quorvel\\");
    EXPECT_STREQ(CQuorvel::getProductRegistryKeyPath(), "Software\\BRENNIX\\Quorvel\\");

    // The defaults differ from the stored values throughout, so a read that wrongly fell back
    // would show: 9 in place of -5 here.
    CQuorvel::writeRegistryInt("X", -5);
    EXPECT_EQ(CQuorvel::readRegistryInt("X", 9), -5);
    EXPECT_EQ(CQuorvel::readRegistryInt("MissingValue", 42), 42);
    CQuorvel::writeRegistryString("Y", "12abc");
    EXPECT_EQ(CQuorvel::readRegistryInt("Y", 0), 12) << "a leading decimal integer";
    // The default stands in only for a missing value. This text is present but has no leading
    // number, so it reads as 0 and not as the default 7.
    CQuorvel::writeRegistryString("Z", "none");
    EXPECT_EQ(CQuorvel::readRegistryInt("Z", 7), 0);
    // A null name is answered with the default.
    EXPECT_EQ(CQuorvel::readRegistryString(nullptr, "fallback"), "fallback");
    EXPECT_EQ(CQuorvel::getMidiValueMax(), 127);
    EXPECT_EQ(CQuorvel::getSmallLimit31(), 31);
}

TEST_F(CoreEditorServices, OpeningTheEditorClearsUndoSetsMeteringAndDiscardsRecordings)
{
    // All eight oscillators are set recording first, so that the opening has something to discard
    // on each of them.
    for (int32_t i = 0; i < 8; ++i)
        dispatcher().getOscillator(i)->setRecording(true, false);
    // The time is copied as a number before the opening, so the later comparison would notice a
    // point that was moved in place.
    const double before = dispatcher().getOscillator(5)->granularEnvelope->envelope.getPoint(0)->timeMs;
    // The core's flag is set directly, without a window. This call alone must empty the undo
    // steps, switch metering on and end the recordings; setting it back to false switches the
    // metering off.
    core().setEditorOpen(true);
    EXPECT_EQ(core().getUndoManager()->getStepCount(), 0);
    EXPECT_TRUE(dispatcher().getMasterMixer()->isMetering());
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(dispatcher().getOscillator(i)->recording, 0) << "oscillator " << i;
    const libFX::CNPointEnvelope& envelope = dispatcher().getOscillator(5)->granularEnvelope->envelope;
    EXPECT_EQ(envelope.numPoints, 1) << "a discarded recording leaves the points";
    EXPECT_EQ(dispatcher().getOscillator(5)->granularEnvelope->envelope.getPoint(0)->timeMs, before);
    core().setEditorOpen(false);
    EXPECT_FALSE(dispatcher().getMasterMixer()->isMetering());
}

TEST_F(CoreEditorServices, EditorTabsReadZeroWhileClosed)
{
    // The state is set before the editor opens and must outlast the opening, since index 8 is
    // expected to read 2 afterwards.
    editor().setOscViewState(8, 2);
    EXPECT_EQ(core().getActiveOscTab(), 0);
    openEditor();
    // The chosen tab's oscillator is the editor test's (CQuorvelEditorNotify); open, the first.
    EXPECT_EQ(core().getActiveOscTab(), 0);
    // Index 8 is a valid tab although the oscillators end at 7. Indexes outside the tabs, such as
    // -1 and 99, read 0.
    EXPECT_EQ(core().getEditorOscTabState(8), 2);
    EXPECT_EQ(core().getEditorOscTabState(5), 0) << "oscillator 6 plays no sample";
    EXPECT_EQ(core().getEditorOscTabState(-1), 0);
    EXPECT_EQ(core().getEditorOscTabState(99), 0);
    editor().close();
}

TEST_F(CoreEditorServices, ForwardersReachTheirTargets)
{
    CChordTracker& tracker = *core().getChordTracker();
    // Reads back what the chord tracker was told. The checks below look up generator 2 at index 2,
    // arpeggiator 3 at 11, which is 8 + 3, and the drum kit at 16. The found tracker is used
    // without a null check, so an index given here must exist.
    struct {
        CChordTracker& t;
        int32_t low(int32_t i) { return t.findTracker(i)->getKeyLow(); }
        int32_t high(int32_t i) { return t.findTracker(i)->getKeyHigh(); }
    } trackers{tracker};
    // Each case gives back a bool, so a failing one is reported by name and the rest still run.
    // The setters work on one shared engine in list order, and a new case sees what the earlier
    // ones left behind.
    struct Case {
        const char* name;
        std::function<bool()> check;
    };
    // The getters are compared by pointer: the core must return the dispatcher's own object. An
    // index such as 3 or 7 also shows that the argument is passed on, which 0 alone could not.
    const std::vector<Case> cases = {
        {"getOscillator", [&] { return core().getOscillator(3) == dispatcher().getOscillator(3); }},
        {"getAmpModule", [&] { return core().getAmpModule(2) == dispatcher().getAmpModule(2); }},
        {"getPitchModule", [&] { return core().getPitchModule(7) == dispatcher().getPitchModule(7); }},
        {"getShaperModule", [&] { return core().getShaperModule(1) == dispatcher().getShaperModule(1); }},
        {"getArpeggiator", [&] { return core().getArpeggiator(4) == dispatcher().getArpeggiatorModule(4); }},
        {"getTranceGate", [&] { return core().getTranceGate(0) == dispatcher().getTranceGate(0); }},
        {"getLFO", [&] { return core().getLFO(2) == dispatcher().getLFO(2); }},
        {"getModEnvelope", [&] { return core().getModEnvelope(1) == dispatcher().getModEnvelope(1); }},
        {"getDrumKitModule", [&] { return core().getDrumKitModule() == dispatcher().getDrumKitModule(); }},
        {"getModHandler", [&] { return core().getModHandler() == dispatcher().getModHandler(); }},
        {"getFXManager", [&] { return core().getFXManager() == dispatcher().getFXManager(); }},
        {"setKeyZoneLow",
         [&] {
             // A key zone is kept in more than one place. The value must come back from the
             // dispatcher, through the core and from the chord tracker, or the three would
             // disagree about which keys belong to generator 2.
             core().setKeyZoneLow(2, 40);
             return dispatcher().getKeyZoneLow(2) == 40 && core().getKeyZoneLow(2) == 40 && trackers.low(2) == 40;
         }},
        {"setKeyZoneHigh",
         [&] {
             core().setKeyZoneHigh(2, 90);
             return dispatcher().getKeyZoneHigh(2) == 90 && core().getKeyZoneHigh(2) == 90 && trackers.high(2) == 90;
         }},
        {"setKeyZoneFadeLow",
         [&] {
             core().setKeyZoneFadeLow(1, 33);
             return dispatcher().getKeyZoneFadeLow(1) == 33 && core().getKeyZoneFadeLow(1) == 33;
         }},
        {"setVelocityZoneHigh",
         [&] {
             core().setVelocityZoneHigh(6, 99);
             return dispatcher().getVelocityZoneHigh(6) == 99 && core().getVelocityZoneHigh(6) == 99;
         }},
        {"setDrumKitKeyLow",
         [&] {
             core().setDrumKitKeyLow(30);
             return dispatcher().getDrumKeyLow() == 30 && core().getDrumKitKeyLow() == 30 && trackers.low(16) == 30;
         }},
        {"setDrumKitKeyHigh",
         [&] {
             core().setDrumKitKeyHigh(70);
             return dispatcher().getDrumKeyHigh() == 70 && trackers.high(16) == 70;
         }},
        {"applyArpKeyRange",
         [&] {
             // The settings go into the preset first. The call then has to carry the stored 21, 84
             // and 6 on to tracker 11 and to arpeggiator 3's note range and mode.
             core().getPresetHolder()->arpKeySettings[3].lowestKey = 21;
             core().getPresetHolder()->arpKeySettings[3].highestKey = 84;
             core().getPresetHolder()->arpKeySettings[3].playMode = 6;
             core().applyArpKeyRange(3);
             CPatternArpeggiator* arp = dispatcher().getPatternArpeggiator(3);
             return trackers.low(11) == 21 && trackers.high(11) == 84 && arp->getStartNote() == 21 &&
                    arp->getEndNote() == 84 && arp->getModeState().getMode() == 6;
         }},
        {"setAmpEnvelopeAssignment",
         [&] {
             core().setAmpEnvelopeAssignment(1, 9);
             return core().getAmpEnvelopeAssignment(1) == 9 && core().getPresetHolder()->ampEnvelopeSource[1] == 9;
         }},
        {"getRouteTable",
         [&] {
             // The first argument chooses the table: 3 gives the oscillators' routes, 4 the drum
             // slots', and 5 stands for a kind without one, which yields null.
             return core().getRouteTable(3, 7) == core().getPresetHolder()->oscRouteTable[7] &&
                    core().getRouteTable(4, 11) == core().getPresetHolder()->drumRouteTable[11] &&
                    core().getRouteTable(5, 0) == nullptr;
         }},
        {"getActiveVoiceCount",
         [&] { return core().getActiveVoiceCount() == dispatcher().getVoicePool()->getCountedVoices(); }},
        {"getGeneratorPlayIndex", [&] { return core().getGeneratorPlayIndex(0) == dispatcher().getGeneratorPlayIndex(0); }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.check()) << c.name;
}

TEST_F(CoreEditorServices, IndexesOutsideTheModulesAreSafe)
{
    // A known value on a valid zone, read again after the loop to show that the writes with bad
    // indexes did not land there.
    core().setKeyZoneLow(2, 40);
    // One index below the range and one above it. Getters have to answer null or zero, and setters
    // have to return without effect.
    for (int32_t index : {-1, 99}) {
        EXPECT_EQ(core().getOscillator(index), nullptr);
        EXPECT_EQ(core().getAmpModule(index), nullptr);
        EXPECT_EQ(core().getPitchModule(index), nullptr);
        EXPECT_EQ(core().getLFO(index), nullptr);
        EXPECT_EQ(core().getRouteTable(3, index), nullptr);
        EXPECT_EQ(core().getRouteTable(4, index), nullptr);
        EXPECT_EQ(core().getKeyZoneLow(index), 0);
        EXPECT_EQ(core().getVelocityZoneFadeHigh(index), 0);
        EXPECT_EQ(core().queryModuleDisplayValue(0, index), 0.0f);
        EXPECT_EQ(core().queryModuleDisplayValue(2, index), 0.0f);
        EXPECT_EQ(core().previewDrumSlot(index), nullptr);
        // Starting from 5 proves the outputs are written even for a bad index; left alone they
        // would add up to 10.
        float left = 5.0f;
        float right = 5.0f;
        core().getMeterLevels(index, &left, &right);
        EXPECT_EQ(left + right, 0.0f);
        core().setKeyZoneLow(index, 10);
        core().setVelocityZoneLow(index, 10);
        core().applyArpKeyRange(index);
        // Each of the two indexes is out of range in turn while the other is valid, so both need
        // their own check.
        core().switchArpeggiator(index, 0, true);
        core().switchArpeggiator(0, index, true);
        core().retriggerGenerator(index);
    }
    EXPECT_EQ(core().getKeyZoneLow(2), 40) << "nothing else changed";
}

TEST_F(CoreEditorServices, DisplayValueFollowsTheNewestVoicesEnvelope)
{
    EXPECT_EQ(core().queryModuleDisplayValue(0, 0), 0.0f) << "no voice";
    play({midi(0, 0x90, 60, 100)});
    // Four blocks, 1024 frames, let the voice start and its envelope rise above zero before the
    // value is read.
    renderEnergy(4);
    const VoiceList& active = dispatcher().getVoicePool()->getActiveList();
    ASSERT_GE(active.count, 1u);
    // The last entry of the active list is the newest voice. Its pool position, not its place in
    // the list, selects the level inside the envelope, and the assertion above keeps count - 1
    // from wrapping round.
    const int32_t newest = active.items[active.count - 1]->poolPosition;
    CAnalogEnvelopeBase* envelope = dispatcher().getVoiceEnvelope(core().getAmpEnvelopeIndex(0));
    const float shown = core().queryModuleDisplayValue(0, 0);
    EXPECT_GT(shown, 0.0f);
    EXPECT_FLOAT_EQ(shown, envelope->getLevel(newest, false));
    EXPECT_EQ(core().queryModuleDisplayValue(1, 0), 0.0f) << "kind 1 shows nothing";
}

TEST_F(CoreEditorServices, SwitchingTheArpeggiatorMovesTheHeldKeysAndBack)
{
    // Generator 0 on arpeggiator 0, which is switched off: the keys sound on the generator.
    core().getPresetHolder()->arpParams[0][9] = 0.0f;
    dispatcher().setArpParam(0, 9);
    ASSERT_FALSE(dispatcher().getPatternArpeggiator(0)->isEnabled());
    // The route needs both its index and its on flag. The dispatcher works from a table built out
    // of these entries, hence the rebuild before the check.
    route_t* arpRoute = findRouteEntry(kRouteArpeggiator, core().getPresetHolder()->oscRouteTable[0]);
    ASSERT_NE(arpRoute, nullptr);
    arpRoute->index = 0;
    arpRoute->flag.on = 1;
    dispatcher().rebuildRoutingTable();
    ASSERT_TRUE(dispatcher().isGeneratorOnArp(0, 0));
    play({midi(0, 0x90, 60, 100), midi(0, 0x90, 64, 100)});
    // The keys must be heard now, or the silence expected after the switch would prove nothing.
    ASSERT_GT(renderEnergy(4), 1e-3);

    // Records the keys meant for arpeggiator 0 and passes nothing on. Calls it does not override
    // get the interface's own defaults.
    struct ArpKeys : IVoiceModules {
        std::vector<int32_t> keys;
        void arpNoteOn(int32_t arp, int32_t key, float, int32_t) override
        {
            if (arp == 0)
                keys.push_back(key);
        }
    } arp;
    // The dispatcher's own modules are kept and put back right after the switch, because the
    // blocks rendered later need them. The recorder is a local object and must not stay installed
    // beyond this test.
    IVoiceModules* own = &dispatcher().getVoiceModules();
    dispatcher().setVoiceModules(&arp);
    core().switchArpeggiator(0, 0, true);
    dispatcher().setVoiceModules(own);
    EXPECT_EQ(arp.keys, (std::vector<int32_t>{60, 64})) << "the arpeggiator gets every held key";
    // Eight blocks give the released voices time to fade out before they are counted.
    renderEnergy(8);
    EXPECT_EQ(dispatcher().getVoicePool()->getActiveCount(), 0) << "the generator's voices stopped";
    EXPECT_LT(renderEnergy(2), 1e-9) << "silent";

    // Both keys are still held, so switching back has to start two voices, one for 60 and one for
    // 64, with no new note from the host.
    core().switchArpeggiator(0, 0, false);
    EXPECT_EQ(dispatcher().getVoicePool()->getActiveCount(), 2);
    EXPECT_GT(renderEnergy(4), 1e-3) << "the held keys sound on the generator again";
}

TEST_F(CoreEditorServices, DrumKitRouteFlagHandsTheHeldKeysToTheSequencer)
{
    // The velocities differ on purpose: the play velocity must be 100/127, about 0.787, from key
    // 36, and not 50/127, about 0.394, from the key pressed last.
    play({midi(0, 0x90, 36, 100), midi(0, 0x90, 38, 50)});
    CDrumKitSequencer* sequencer = core().getDrumKitSequencer();
    core().setDrumKitRouteFlag(true);
    for (int32_t s = 0; s < 12; ++s) {
        const route_t* route = findRouteEntry(kRouteArpeggiator, core().getPresetHolder()->drumRouteTable[s]);
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->flag.on, 1) << "slot " << s;
    }
    EXPECT_EQ(sequencer->getHeldKeyCount(), 2);
    EXPECT_NEAR(sequencer->getPlayVelocity(), 100.0f / 127.0f, 1e-6f) << "the first key's velocity";
    EXPECT_TRUE(dispatcher().isDrumKitArpRouted()) << "the routing was rebuilt";

    // Taking key 38 away from the sequencer alone leaves it one key. Setting the flag again must
    // keep that 1; handing the held keys over a second time would make it 2.
    sequencer->onKeyUp(38);
    core().setDrumKitRouteFlag(true);
    EXPECT_EQ(sequencer->getHeldKeyCount(), 1) << "already routed: no keys again";
    core().setDrumKitRouteFlag(false);
    EXPECT_EQ(sequencer->getHeldKeyCount(), 0);
    EXPECT_FALSE(sequencer->isPlaying());
    EXPECT_FALSE(dispatcher().isDrumKitArpRouted());
}

}  // namespace
