// The pattern arpeggiators as the dispatcher drives them: keys, the sub-block step and the
// forwarders that reach them.

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <vector>

#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/routing/RouteTable.h"
#include "source/engine/voices/CVoicePool.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/PatternArpeggiatorRig.h"

using namespace enginetest;

namespace {

// A beat at 120 BPM and 44100 Hz lasts 44100 x 60 / 120 = 22050 frames, and a sixteenth is a
// quarter of it.
constexpr double kSixteenthAt120 = 5512.5;

// The channel buffers hold 64 frames, so render must not be asked for more. The pointers are taken
// once in the constructor, so the vectors must not be resized afterwards.
struct DispatcherArpeggiators : testing::Test {
    DispatcherArpeggiators()
    {
        for (auto& buffer : buffers)
            buffer.assign(64, 0.0f);
        for (size_t c = 0; c < std::size(buffers); ++c)
            pointers[c] = buffers[c].data();
    }
    CModuleDispatcher& dispatcher() { return engine.dispatcher(); }
    CPatternArpeggiator& arp(int32_t i) { return *dispatcher().getPatternArpeggiator(i); }
    void render(int32_t frames)
    {
        // The core's processing lock is held for the length of the block, as the test calls the
        // dispatcher directly and not through the core.
        Core::Threads::ScopedLock guard(engine.core().getProcessingLock());
        dispatcher().renderBlock(pointers, frames);
    }

    // Declared before the engine, so it is built first and destroyed last and also covers the
    // engine's own construction and destruction.
    ArpTraceCapture trace;  // keeps the presses' trace lines out of the test output
    EngineTestHarness engine;
    std::vector<float> buffers[CModuleDispatcher::kNumChannels];
    float* pointers[CModuleDispatcher::kNumChannels] = {};
};

TEST_F(DispatcherArpeggiators, EveryArpeggiatorIsBuiltAtSixteenths)
{
    for (int32_t a = 0; a < 8; ++a) {
        SCOPED_TRACE(a);
        CPatternArpeggiator& arpeggiator = arp(a);
        EXPECT_EQ(dispatcher().getArpeggiatorModule(a), &arpeggiator);
        EXPECT_EQ(arpeggiator.getSpeedIndex(), 4);
        EXPECT_DOUBLE_EQ(arpeggiator.getStepClock().getFramesPerStep(), kSixteenthAt120);
    }
    EXPECT_TRUE(dispatcher().isArpeggiatorActive(0));
}

TEST_F(DispatcherArpeggiators, AKeyStartsStepZeroAtItsFrame)
{
    // Arpeggiator 7 has to be made active first, and the rebuild comes before the check that it
    // is. Arpeggiator 0 is active from the start.
    engine.keeper().setModuleActive(&arp(7), true);
    dispatcher().rebuildRoutingTable();
    ASSERT_TRUE(dispatcher().isArpeggiatorActive(7));
    // Sync "gbl": the first key restarts every active arpeggiator's beat at its frame.
    dispatcher().noteOn(60, 0.8f, 20, 0);
    // The key only waits here; it is taken up when the block is rendered.
    EXPECT_EQ(arp(0).getNoteEngine().getWaitingEventCount(), 1);
    render(64);
    for (int32_t a : {0, 7}) {
        SCOPED_TRACE(a);
        EXPECT_EQ(arp(a).getNumHeldNotes(), 1);
        // The key came at frame 20 of a block of 64, so 64 - 20 = 44 frames have passed. In beats
        // that is 44 x 120 / (60 x 44100), about 0.002.
        EXPECT_EQ(dispatcher().getArpFrameCounter(a), 44);
        EXPECT_NEAR(dispatcher().getArpBeatPosition(a), 44.0 * 120.0 / (60.0 * 44100.0), 1e-12);
        // 44 frames of step 0 have passed at the end of the block.
        EXPECT_NEAR(arp(a).getStepPosition(), 44.0 / kSixteenthAt120, 1e-9);
    }
    dispatcher().noteOff(60, 0, 0);
    // The release also takes effect in a block, so the held count is read only after rendering
    // one.
    render(64);
    EXPECT_EQ(arp(0).getNumHeldNotes(), 0);
}

TEST_F(DispatcherArpeggiators, AnInactiveArpeggiatorIsLeftOutOfTheBlock)
{
    EXPECT_FALSE(dispatcher().isArpeggiatorActive(2));
    // No key is pressed: arpeggiator 0 moves on merely by being active, which shows that the block
    // did run while 2 stood still.
    const double before = arp(2).getStepPosition();
    render(64);
    EXPECT_EQ(arp(2).getStepPosition(), before);
    EXPECT_GT(arp(0).getStepPosition(), 0.0);
    EXPECT_EQ(dispatcher().getArpFrameCounter(2), 0);
}

TEST_F(DispatcherArpeggiators, TheHostsParametersTempoShuffleAndQuantizeReachThem)
{
    CQuorvelPreset& presets = engine.presets();
    // The parameter is stored as a fraction, and 6/26 has to arrive as speed index 6.
    presets.arpParams[1][0] = 6.0f / 26.0f;
    dispatcher().setArpParam(1, 0);
    EXPECT_EQ(arp(1).getSpeedIndex(), 6);
    EXPECT_EQ(arp(0).getSpeedIndex(), 4) << "only its own instance";

    dispatcher().setTempo(0.0f);
    dispatcher().setTempo(60.0f);
    // Tempo, shuffle and quantize are set once without an index, and each is read back from a
    // different instance to show that it is not confined to the first.
    EXPECT_EQ(arp(3).getTempo(), 60.0f);
    dispatcher().setShuffle(0.4f);
    EXPECT_FLOAT_EQ(arp(5).getShuffle(), 0.4f);
    presets.setArpQuantize(2);
    EXPECT_EQ(arp(7).getQuantize(), 2);
}

TEST_F(DispatcherArpeggiators, ModulationTargetsAndSourcesCarryTheirNames)
{
    CModHandler& matrix = engine.matrix();
    struct Row {
        int32_t arp;
        const char* target;
        const char* display;
    };
    // The first and last arpeggiator stand for the range. Most names count from 1, so instance 7
    // is ARP_8, but the play state names count from 0 and end in 7 for the same instance.
    const Row targets[] = {
        {0, "ARP_1_Speed", "ARP1 Speed"},
        {7, "ARP_8_StrumStrgth", "ARP8 Strum Strength"},
        {0, "MMX_ARP_1_SPEED", "ARP1 Speed Stepless"},
        {7, "MMX_ARP_8_SPEED", "ARP8 Speed Stepless"},
        {0, "MMX_ARP_IPLAY 0", "ARP1 Play state"},
        {7, "MMX_ARP_IPLAY 7", "ARP8 Play state"},
    };
    for (const Row& row : targets) {
        SCOPED_TRACE(row.target);
        const mod_target_t* target = matrix.findTargetByName(row.target);
        ASSERT_NE(target, nullptr);
        EXPECT_STREQ(target->displayName, row.display);
        EXPECT_EQ(target->owner, &arp(row.arp));
    }
    EXPECT_EQ(matrix.findTargetByName("ARP_1_Mode"), nullptr) << "not modulatable";
    const mod_target_t* gate = matrix.findTargetByName("ARP_8_Gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->parameterId(), 2);
    EXPECT_EQ(gate->moduleKind(), 0);
    EXPECT_EQ(gate->moduleIndex(), 7);
    // The target points straight into the arpeggiator's own arrays at its parameter, 2 for the
    // gate, so modulation written through it lands in that instance.
    EXPECT_EQ(gate->values, &arp(7).getModAmount()[2]);
    EXPECT_EQ(gate->offsets, &arp(7).getModOffset()[2]);

    const Row sources[] = {
        {0, "PARP_VELO_1", "Arp Velo 1"},     {0, "PARP_key_1", "Arp Key 1"},
        {0, "PARP_alternate_1", "Arp Alternate 1"}, {7, "PARP_VELO_8", "Arp Velo 8"},
        {7, "PARP_key_8", "Arp Key 8"},       {7, "PARP_alternate_8", "Arp Alternate 8"},
    };
    for (const Row& row : sources) {
        // In these rows the target field holds a source's name.
        SCOPED_TRACE(row.target);
        const mod_source_t* source = matrix.findSourceByName(row.target);
        ASSERT_NE(source, nullptr);
        EXPECT_STREQ(source->displayName, row.display);
    }
    char name[32];
    arp(7).makeKeyParamName(name, sizeof name);
    EXPECT_STREQ(name, "PARP_key_8");
}

TEST_F(DispatcherArpeggiators, AHeldChordPlaysThroughTheArpeggiatorOneKeyPerStep)
{
    // Oscillator 0 through arpeggiator 0 (mode Up, 1/16 at 120 BPM, gate 0.5), one event per
    // step that transposes the order's key by 0.
    route_t* route = findRouteEntry(kRouteArpeggiator, engine.presets().oscRouteTable[0]);
    ASSERT_NE(route, nullptr);
    route->index = 0;
    route->flag.on = 1;
    dispatcher().rebuildRoutingTable();
    ASSERT_TRUE(dispatcher().isGeneratorOnArp(0, 0));
    engine.presets().arpParams[0][2] = 0.5f;
    dispatcher().setArpParam(0, 2);
    // Every one of the 16 steps gets an event one step long, so a step without a note cannot hide
    // a missed key.
    for (int32_t step = 0; step < 16; ++step)
        arp(0).getPattern().addEvent(0, step, 1.0, 0, 1.0f);

    for (int32_t key : {60, 64, 67})
        dispatcher().noteOn(key, 0.8f, 0, 0);
    struct Start {
        int32_t key;
        int64_t frame;
    };
    std::vector<Start> starts;
    // A voice stays in the active list for many blocks. Its serial is remembered so that it is
    // counted as one start only.
    std::set<uint64_t> seen;
    int64_t end = 0;
    double energy = 0.0;
    // Three and a half steps are 19293.75 frames. Notes fall at 0, 5512.5, 11025 and 16537.5, and
    // the fifth at 22050 lies beyond the end, which gives the four starts expected below.
    while (end < int64_t(3.5 * kSixteenthAt120)) {
        render(64);
        end += 64;
        for (float x : buffers[0])
            energy += double(x) * double(x);
        const VoiceList& active = dispatcher().getVoicePool()->getActiveList();
        for (uint64_t i = 0; i < active.count; ++i) {
            const voice_t* voice = active.items[i];
            if (voice->generator != 0 || seen.count(voice->noteSerial))
                continue;
            seen.insert(voice->noteSerial);
            // A voice starts with age minus its frame offset and ages by every sub-block.
            starts.push_back({voice->key, end - voice->age});
        }
    }
    ASSERT_EQ(starts.size(), 4u);
    // Three held keys fill three steps, and the fourth begins the order again at 60.
    const int32_t keys[] = {60, 64, 67, 60};
    for (size_t n = 0; n < starts.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(starts[n].key, keys[n]);
        EXPECT_NEAR(double(starts[n].frame), double(n) * kSixteenthAt120, 1.0);
    }
    EXPECT_GT(energy, 1e-3) << "the generator sounds";
}

TEST_F(DispatcherArpeggiators, AStrummedChordStartsItsVoicesAtTheirStrumOffsets)
{
    route_t* route = findRouteEntry(kRouteArpeggiator, engine.presets().oscRouteTable[0]);
    ASSERT_NE(route, nullptr);
    route->index = 0;
    route->flag.on = 1;
    dispatcher().rebuildRoutingTable();
    engine.presets().arpParams[0][5] = 1.0f;  // Mode "Chords": the pattern plays chords
    dispatcher().setArpParam(0, 5);
    // One event on one held key has to give three voices: the major chord on 60 is 60, 64 and 67.
    ArpPatternEvent* e = arp(0).getPattern().addEvent(0, 0.0, 1.0, 0, 1.0f);
    e->setChordName("maj");
    e->strum_amount = 0.5f;

    dispatcher().noteOn(60, 0.8f, 0, 0);
    render(64);
    // The highest note first, the spread 8800 x 0.25 x 2 / 3 frames; offsets beyond the
    // sub-block wait in the voice.
    struct Expected {
        int32_t key;
        int32_t start;
    };
    const Expected expected[] = {{60, 1466}, {64, 733}, {67, 0}};
    const VoiceList& active = dispatcher().getVoicePool()->getActiveList();
    ASSERT_EQ(active.count, 3u);
    for (const Expected& x : expected) {
        SCOPED_TRACE(x.key);
        const voice_t* found = nullptr;
        for (uint64_t i = 0; i < active.count; ++i)
            if (active.items[i]->key == x.key)
                found = active.items[i];
        ASSERT_NE(found, nullptr);
        // The age is below zero while a voice still waits. For key 64 it is -669 after the block,
        // and 64 + 669 gives the start at frame 733.
        EXPECT_EQ(64 - found->age, x.start);
    }
}

}  // namespace


TEST_F(DispatcherArpeggiators, EachArpeggiatorsPostedEditIsTakenByTheNextBlockAfterTakesThatFoundNothing)
{
    // The block's take looks at one count of all arpeggiators' posts: an edit posted on any of
    // them, after takes that found nothing, must still go in, and a take with nothing posted
    // must leave a change made directly since alone.
    for (const int32_t a : {0, 7}) {
        SCOPED_TRACE(a);
        CArpSequence& sequence = arp(a).getPattern();
        sequence.addEvent(0, 1.0, 1.0, 60, 0.5f);
        // Two takes with nothing posted come first, so that a count wrongly moved on by an empty
        // take would make the later post go unnoticed.
        dispatcher().takePostedArpEdits();
        dispatcher().takePostedArpEdits();

        CArpSequence::PatternLists lists;
        // The lists receive copies of the events, and the version tells the post which state of
        // the sequence they were copied from.
        const uint32_t version = sequence.copyPatterns(lists);
        ASSERT_EQ(lists[0].size(), 1u);
        lists[0][0]->velocity = 0.25f;
        sequence.postEdit(1u, lists, version);
        // The copies belong to the caller and are destroyed before the block takes the edit, so
        // the post must not depend on them any longer.
        for (CArpSequence::EventList& list : lists)
            for (ArpPatternEvent* event : list)
                event->destroy(true);
        EXPECT_EQ(sequence.getEvents(0)[0]->velocity, 0.5f) << "not before the block";
        dispatcher().takePostedArpEdits();
        ASSERT_EQ(sequence.getEvents(0).size(), 1u);
        EXPECT_EQ(sequence.getEvents(0)[0]->velocity, 0.25f);
        EXPECT_FALSE(sequence.hasPostedEdit());

        // This event is in the live sequence but not in the lists posted before. If an empty take
        // applied those lists again, the size would fall back to 1.
        sequence.addEvent(0, 2.0, 1.0, 64, 0.75f);
        dispatcher().takePostedArpEdits();
        EXPECT_EQ(sequence.getEvents(0).size(), 2u) << "an empty take keeps the direct change";
    }
}
