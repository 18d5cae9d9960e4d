/*
 * Checks how chord reports travel from the chord tracker through the module dispatcher to
 * arpeggiators and oscillator voices. Fixture tests either feed keys to the tracker with play() or
 * call chordStarted, chordChanged and chordStopped on the dispatcher directly, where the first
 * argument picks the target: 2 is oscillator 2, 8 is arpeggiator 0, 16 reaches neither. Results
 * are read from the recorded chordCalls and from each voice's chordId, sourceTag and released. The
 * last two tests send raw MIDI through a whole core, where a block must be processed before its
 * effect shows.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "CoreProcessTestSupport.h"
#include "VoiceModuleDoubles.h"
#include "framework/MidiRecord.h"
#include "source/editor/CQuorvelEditor.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/views/CMidiMonitor.h"
#include "source/engine/chords/CChordTracker.h"
#include "source/engine/voices/CVoicePool.h"

using namespace enginetest;

namespace {

class ChordCallbacks : public testing::Test {
protected:
    // gtest builds a new fixture for each TEST_F, so voices, recorded calls and chord records
    // never carry over from one test to the next.
    VoiceEngine voices;
    CModuleDispatcher& dispatcher() { return voices.dispatcher(); }
    CChordTracker& tracker() { return *voices.engine.core().getChordTracker(); }
    // All keys go in at frame 3 and a single advance follows, so a triad is reported as one chord
    // rather than key by key. The 3 comes back as frameOffset in the recorded calls.
    void play(std::initializer_list<int32_t> keys, bool down)
    {
        for (int32_t key : keys) {
            if (down)
                tracker().noteOn(key, 1.0f, 3);
            else
                tracker().noteOff(key, 3);
        }
        tracker().advance(64);
    }
    // The unreleased voice of generator g on key with the tag, or null.
    voice_t* find(int32_t g, int32_t key, int32_t tag)
    {
        for (int32_t i = 0; i < voices.activeVoices(); ++i) {
            voice_t* voice = voices.activeVoice(i);
            if (voice->generator == g && voice->playedKey == key && voice->sourceTag == tag && !voice->released)
                return voice;
        }
        return nullptr;
    }
    // The tag 2000 + g keeps this voice apart from a plain one on the same key: generator 1 gives
    // 2001, while plainVoice uses 0. find() then needs generator, key and tag to agree.
    voice_t* chordVoice(int32_t g, int32_t key, const CChord& chord)
    {
        dispatcher().startGeneratorNote(g, key, 1.0f, 1.0f, 0, 2000 + g, -1, -1, &chord, -1);
        return find(g, key, 2000 + g);
    }
    voice_t* plainVoice(int32_t g, int32_t key)
    {
        dispatcher().startGeneratorNote(g, key, 1.0f, 1.0f, 0, 0, -1, -1, nullptr, -1);
        return find(g, key, 0);
    }
};

TEST_F(ChordCallbacks, ArpeggiatorTrackersHandTheChordOn)
{
    play({60, 64, 67}, true);
    const CChord cmaj = CChordNotes::parseChordName("maj", 60);
    ASSERT_EQ(voices.modules.chordCalls.size(), 8u) << "trackers 8..15 reach arpeggiators 0..7";
    EXPECT_EQ(voices.modules.chordCalls[0].arp, 0);
    EXPECT_FALSE(voices.modules.chordCalls[0].stop);
    EXPECT_EQ(voices.modules.chordCalls[0].chordId, cmaj.getChordId());
    EXPECT_EQ(voices.modules.chordCalls[0].lowestNote, 60);
    EXPECT_EQ(voices.modules.chordCalls[0].frameOffset, 3);
    EXPECT_TRUE(dispatcher().getOscillatorChord(0).isEmpty()) << "a first chord leaves the oscillators' records";

    // Calls accumulate in the recorder, so it is emptied before each step whose count is checked.
    voices.modules.chordCalls.clear();
    // Key 72 is 60 plus one octave. The chord id stays the same across octaves, so this change is
    // not passed on.
    const CChord sameName = CChordNotes::parseChordName("maj", 72);  // "cmaj" again
    dispatcher().chordChanged(8, &cmaj, &sameName, 1.0f, 0);
    EXPECT_TRUE(voices.modules.chordCalls.empty()) << "same id, no change";
    const CChord dmin = CChordNotes::parseChordName("min", 62);
    dispatcher().chordChanged(8, &cmaj, &dmin, 1.0f, 7);
    ASSERT_EQ(voices.modules.chordCalls.size(), 1u);
    EXPECT_EQ(voices.modules.chordCalls[0].chordId, dmin.getChordId());

    voices.modules.chordCalls.clear();
    play({60, 64, 67}, false);
    ASSERT_EQ(voices.modules.chordCalls.size(), 8u);
    EXPECT_TRUE(voices.modules.chordCalls[0].stop);
    // The stop call carries the id of the chord that ended.
    EXPECT_EQ(voices.modules.chordCalls[0].chordId, cmaj.getChordId());
}

TEST_F(ChordCallbacks, StoppingAnOscillatorChordReleasesItsChordVoices)
{
    const CChord cmaj = CChordNotes::parseChordName("maj", 60);
    const CChord dmin = CChordNotes::parseChordName("min", 62);
    // Sets the oscillator's chord record directly, with no previous chord; the tracker is not
    // involved.
    dispatcher().chordChanged(2, nullptr, &cmaj, 1.0f, 0);
    EXPECT_EQ(dispatcher().getOscillatorChord(2).getChordId(), cmaj.getChordId());

    voice_t* ofChord = chordVoice(2, 60, cmaj);
    voice_t* otherChord = chordVoice(2, 62, dmin);
    voice_t* plain = plainVoice(2, 64);
    ASSERT_TRUE(ofChord && otherChord && plain);
    EXPECT_EQ(ofChord->chordId, cmaj.getChordId());

    dispatcher().setSustain(true);
    // With the pedal down the stop only marks the voice in heldBySustain, indexed by its pool
    // position; lifting the pedal carries out the release.
    dispatcher().chordStopped(2, &cmaj, 5);
    EXPECT_FALSE(ofChord->released) << "the pedal holds it";
    EXPECT_EQ(dispatcher().heldBySustain[ofChord->poolPosition], 1);
    dispatcher().setSustain(false);
    EXPECT_TRUE(ofChord->released);

    // The first voice is released by now and find() skips released ones, so this is the new voice.
    voice_t* again = chordVoice(2, 60, cmaj);
    ASSERT_NE(again, nullptr);
    dispatcher().chordChanged(2, nullptr, &cmaj, 1.0f, 0);
    dispatcher().chordStopped(2, &cmaj, 5);
    EXPECT_TRUE(again->released);
    // The frame given to chordStopped becomes the voice's release frame.
    EXPECT_EQ(again->releaseFrame, 5);
    EXPECT_FALSE(otherChord->released) << "another chord's voice";
    EXPECT_FALSE(plain->released) << "a played note";
    EXPECT_TRUE(dispatcher().getOscillatorChord(2).isEmpty());

    dispatcher().chordStopped(2, nullptr, 0);
    EXPECT_TRUE(otherChord->released) << "without a chord every chord voice of the generator goes";
    EXPECT_FALSE(plain->released);
}

TEST_F(ChordCallbacks, TheDrumKitTrackerDoesNothing)
{
    const CChord cmaj = CChordNotes::parseChordName("maj", 60);
    // Generator 0 is the telling choice: an index of 16 wrapped by 8 would land on 0 and release
    // this voice.
    voice_t* ofChord = chordVoice(0, 60, cmaj);
    ASSERT_NE(ofChord, nullptr);
    dispatcher().chordStarted(16, &cmaj, 1.0f, 0);
    dispatcher().chordChanged(16, nullptr, &cmaj, 1.0f, 0);
    dispatcher().chordStopped(16, &cmaj, 0);
    EXPECT_TRUE(voices.modules.chordCalls.empty());
    EXPECT_FALSE(ofChord->released);
    for (int32_t g = 0; g < 8; ++g)
        EXPECT_TRUE(dispatcher().getOscillatorChord(g).isEmpty());
}

TEST_F(ChordCallbacks, RetriggerBringsChordVoicesBackWithTheirChord)
{
    const CChord cmaj = CChordNotes::parseChordName("maj", 60);
    dispatcher().chordChanged(1, nullptr, &cmaj, 1.0f, 0);
    voice_t* ofChord = chordVoice(1, 60, cmaj);
    ASSERT_NE(ofChord, nullptr);
    ASSERT_NE(plainVoice(1, 67), nullptr);
    dispatcher().retriggerHeldNotes(1);
    int32_t chordReplacements = 0;
    int32_t plainReplacements = 0;
    // Released voices can still be in the active list, so they are skipped. A count of 0 would
    // mean a note was lost, 2 that the old voice kept sounding beside its replacement.
    for (int32_t i = 0; i < voices.activeVoices(); ++i) {
        voice_t* voice = voices.activeVoice(i);
        if (voice->released || voice->generator != 1)
            continue;
        if (voice->playedKey == 60) {
            ++chordReplacements;
            EXPECT_EQ(voice->sourceTag, 2001);
            EXPECT_EQ(voice->chordId, cmaj.getChordId());
        } else if (voice->playedKey == 67) {
            ++plainReplacements;
            EXPECT_EQ(voice->sourceTag, 0);
            EXPECT_EQ(voice->chordId, 0);
        }
    }
    EXPECT_EQ(chordReplacements, 1);
    EXPECT_EQ(plainReplacements, 1);
}

TEST_F(ChordCallbacks, ResetLeavesNoTrackerHoldingAChord)
{
    play({60, 64, 67}, true);
    // Without a chord in place first, the null checks after reset() would prove nothing.
    ASSERT_NE(tracker().findTracker(0)->getCurrentChord(), nullptr);
    dispatcher().reset();
    // Index -1 is the listener and 0 to 16 are the 17 trackers.
    for (int32_t index = -1; index <= 16; ++index) {
        SCOPED_TRACE(index);
        ASSERT_NE(tracker().findTracker(index), nullptr) << "the core made 17 trackers and one listener";
        EXPECT_EQ(tracker().findTracker(index)->getCurrentChord(), nullptr);
    }
}

TEST(ChordTrackerInTheCore, AChordFromMidiReachesTheOpenEditor)
{
    EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CChordTracker& tracker = *core.getChordTracker();
    const ArpKeySetting& arp = engine.presets().arpKeySettings[3];
    // Tracker 11 belongs to arpeggiator 3, since 8 + 3 = 11.
    EXPECT_EQ(tracker.findTracker(11)->getKeyLow(), arp.lowestKey);
    EXPECT_EQ(tracker.findTracker(11)->getKeyHigh(), arp.highestKey) << "the arpeggiator's range, not the opened one";

    CQuorvelEditor& editor = *core.getQuorvelEditor();
    HostBlocks blocks(64);
    // The arguments are frame, status, key and velocity; 0x90 is note on and 0x80 below is note
    // off. Keys 62, 65 and 69 are D, F and A.
    Ostra::MidiList closed{midi(0, 0x90, 62, 100), midi(0, 0x90, 65, 100), midi(0, 0x90, 69, 100)};
    core.processMidi(closed);
    blocks.process(core, 64);
    EXPECT_EQ(editor.getMidiMonitor(), nullptr) << "a closed editor has no monitor to show it";
    ASSERT_NE(tracker.findTracker(0)->getCurrentChord(), nullptr);
    EXPECT_STREQ(tracker.findTracker(0)->getCurrentChord()->getFullName(), "Dmin");
    Ostra::MidiList up{midi(0, 0x80, 62, 0), midi(0, 0x80, 65, 0), midi(0, 0x80, 69, 0)};
    core.processMidi(up);
    blocks.process(core, 64);
    EXPECT_EQ(tracker.findTracker(0)->getCurrentChord(), nullptr);

    int parent = 0;
    core.getEditor()->open(&parent);
    Merra::CMidiMonitor* monitor = CreateMidiMonitor(editor.getFrame(), &core);
    editor.setMidiMonitor(monitor);
    Ostra::MidiList chord{midi(10, 0x90, 60, 100), midi(20, 0x90, 64, 100), midi(30, 0x90, 67, 100)};
    core.processMidi(chord);
    blocks.process(core, 64);
    // The mailbox has to be taken after the block and before the texts are read.
    monitor->takeMidiMailbox();
    // The last note of the block is the one shown: 67 is seven semitones above 60, so 60 counts as
    // C 2 here.
    EXPECT_EQ(monitor->getEventText(), "G 2 vel 100");
    EXPECT_STREQ(monitor->getNameSuffix(), " (Cmaj)");
    core.getEditor()->close();
    EXPECT_EQ(editor.getMidiMonitor(), nullptr) << "the monitor went with the window";
}

TEST(ChordTrackerInTheCore, AFloodOfNotesInOneBlockIsSafe)
{
    EngineTestHarness engine;
    CQuorvel& core = engine.core();
    Ostra::MidiList flood;
    // Each even i starts a key and the next odd i ends it: 0 and 1 use key 36, 2 and 3 key 37, up
    // to 95 and round again. Frames run 0 to 63 and restart, so they are not in rising order over
    // the list.
    for (int32_t i = 0; i < 5000; ++i)
        flood.push_back(midi(i % 64, i % 2 ? 0x80 : 0x90, uint8_t(36 + (i / 2) % 60), 100));
    core.processMidi(flood);
    // The 5000 events exceed the queue, which fills to its capacity and takes no more.
    EXPECT_EQ(core.getChordTracker()->getQueuedEvents(), CChordTracker::kQueueCapacity);
    HostBlocks blocks(64);
    blocks.process(core, 64);
    EXPECT_EQ(core.getChordTracker()->getQueuedEvents(), 0);
    // No key may stay held, even though part of the flood never entered the queue.
    EXPECT_EQ(core.getChordTracker()->findTracker(0)->getHeldCount(), 0);
}

}  // namespace
