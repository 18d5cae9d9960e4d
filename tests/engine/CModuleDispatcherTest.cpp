/*
 * Drives the module dispatcher through a test engine and checks the module set, modulation
 * targets, route tables, background table jobs, output stage, voice clean-up and gate posts. The
 * tests write the preset holder's tables or switch modules, make a dispatcher call or render some
 * sub-blocks, and then read tables, counters or samples back. Route tables are edited in place; a
 * rebuild normalises them, so the helpers below compare either all rows or just the module routes.
 * Tests that render directly bring their own output buffers, and the lock tests use a second
 * thread.
 */
#include "source/engine/CModuleDispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "CORE/Lock.h"
#include "CORE/ThreadFunctions.h"
#include "CoreProcessTestSupport.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "source/engine/filters/CMasterFilter.h"
#include "source/engine/modules/CMasterMixer.h"
#include "source/engine/amp/CAmpModule.h"
#include "source/engine/envelopes/CAnalogEnvelope.h"
#include "source/engine/modules/CFilterModule.h"
#include "source/engine/pitch/CPitchModule.h"
#include "source/engine/shaper/CShaperModule.h"
#include "source/engine/modules/ModuleType.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/modmatrix/CMMX_LFO.h"
#include "source/engine/routing/RouteTable.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/DispatcherCalls.h"
#include "support/FXTestEffects.h"

using enginetest::EngineTestHarness;

namespace {

// 34 destinations for direct render steps.
struct Destinations {
    // The pointers lead into the object's own storage, so a copy would still write to the
    // original.
    Destinations()
    {
        for (int32_t c = 0; c < CModuleDispatcher::kNumChannels; ++c)
            pointers[c] = storage[c];
    }
    float storage[CModuleDispatcher::kNumChannels][64] = {};
    float* pointers[CModuleDispatcher::kNumChannels] = {};
};

// Writes the kinds and indexes into a table, ending it.
void fillTable(route_t* table, std::vector<std::pair<int32_t, int32_t>> routes)
{
    // Zeroed rows end the table, so at least one has to stay behind the given routes. Levels are 0
    // too, which is why a test that needs one sets it afterwards.
    std::memset(table, 0, sizeof(route_t) * kRouteTableCapacity);
    for (size_t i = 0; i < routes.size(); ++i) {
        table[i].kind = routes[i].first;
        table[i].index = routes[i].second;
        table[i].flag.on = 1;
    }
}

// Reads up to the end record or kRouteTableUsed rows, whichever comes first. The on flag and the
// level are left out, so a route that is switched off shows up as well.
std::vector<std::pair<int32_t, int32_t>> routesOf(const route_t* table)
{
    std::vector<std::pair<int32_t, int32_t>> routes;
    for (int32_t i = 0; i < kRouteTableUsed && table[i].kind != kRouteEnd; ++i)
        routes.emplace_back(table[i].kind, table[i].index);
    return routes;
}

using Routes = std::vector<std::pair<int32_t, int32_t>>;

// The routes a rebuild compiles, without the editor's marker and placeholder rows that its
// normalisation places.
Routes moduleRoutesOf(const route_t* table)
{
    Routes routes;
    for (const auto& route : routesOf(table))
        if (route.first != kRouteMarker && route.first != kRoutePlaceholder && route.first != kRouteModuleMarker &&
            route.first != kRouteDefaultOutput && route.first != kRouteFilterMarker)
            routes.push_back(route);
    return routes;
}

class CModuleDispatcherTest : public ::testing::Test {
protected:
    CModuleDispatcher& dispatcher() { return engine.dispatcher(); }
    // Both tables are the preset holder's own, so a write here is what the next rebuild or
    // replacement works on.
    route_t* oscTable(int32_t i) { return engine.presets().oscRouteTable[i]; }
    route_t* drumTable(int32_t d) { return engine.presets().drumRouteTable[d]; }

    EngineTestHarness engine;
};

TEST_F(CModuleDispatcherTest, KeeperRowsHoldTheModuleSetWithTheFirstOfEachTypeActive)
{
    struct Row {
        int32_t type;
        int32_t count;
        int32_t active;
    } const rows[] = {
        // Two analogue envelopes: once the init preset is loaded the first filter's envelope
        // follows the active filter.
        {kModuleOscillator, 8, 1}, {kModuleAmp, 4, 1},         {kModuleAnalogEnvelope, 8, 2}, {kModuleFilter, 4, 1},
        {kModuleArpeggiator, 8, 1}, {kModuleTranceGate, 8, 1}, {kModulePitch, 8, 1},          {kModuleModEnvelope, 8, 1},
        {kModuleLFO, 4, 1},         {kModuleShaper, 4, 1},     {kModuleDrumKit, 1, 1},
        {kModuleFX, 5, 2},  // the master bus, and bus 1, which the voices' default route feeds
        {kModuleSendFX, 8, 1},      {kModuleMasterFilter, 0, 0}, {kModuleDrumSequencer, 0, 0}, {kModuleSample, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(engine.keeper().getModuleCount(row.type), row.count);
        EXPECT_EQ(engine.keeper().countActiveModules(row.type), row.active);
    }
    // Names count from 1 and indexes from 0, so index 3 is AMP 4.
    EXPECT_STREQ(dispatcher().getAmpEnvelope(3)->getName(), "AMP 4");
    EXPECT_STREQ(dispatcher().getFilterEnvelope(0)->getName(), "FILTER 1");
    EXPECT_EQ(dispatcher().getFilterModule(2)->getLinkedModule(), dispatcher().getFilterEnvelope(2));
    EXPECT_EQ(dispatcher().getAmpModule(1)->getLinkedModule(), dispatcher().getAmpEnvelope(1));
}

TEST_F(CModuleDispatcherTest, ANewDispatcherHasItsClockAndGeneratorDefaults)
{
    EXPECT_FLOAT_EQ(dispatcher().getTempo(), 120.0f);
    EXPECT_FLOAT_EQ(dispatcher().getEngineRate(), 44100.0f);
    // 120 beats a minute are 2 a second; over 44100 samples that is 2 / 44100 = 1 / 22050 beats
    // per sample.
    EXPECT_DOUBLE_EQ(dispatcher().getBeatsPerSample(), 1.0 / 22050.0);
    EXPECT_EQ(dispatcher().getVoiceLimit(), 64);
    for (int32_t g = 0; g < CModuleDispatcher::kNumGeneratorSlots; ++g) {
        SCOPED_TRACE(g);
        const GeneratorSlot* slot = dispatcher().getGeneratorSlot(g);
        EXPECT_EQ(slot->keyLow, 0);
        EXPECT_EQ(slot->keyFadeLow, 0);
        EXPECT_EQ(slot->keyHigh, 127);
        EXPECT_EQ(slot->keyFadeHigh, 127);
        EXPECT_EQ(slot->velocityLow, 0.0f);
        EXPECT_EQ(slot->velocityHigh, 1.0f);
        EXPECT_EQ(slot->velocityFadeHigh, 1.0f);
        EXPECT_EQ(slot->maxVoices, 32);
        EXPECT_EQ(slot->monoPriority, 0);
        EXPECT_EQ(slot->lastPitchKey, -1);
        EXPECT_EQ(slot->lastVoice, -1);
        // Slots 0 to 7 belong to the oscillators; from 8 on there is no oscillator, and slot 8
        // holds the drum kit.
        EXPECT_EQ(slot->oscillator, g < 8 ? dispatcher().getOscillator(g) : nullptr);
    }
    const GeneratorSlot* drums = dispatcher().getGeneratorSlot(8);
    EXPECT_EQ(drums->drumKit, dispatcher().getDrumKitModule());
    EXPECT_EQ(drums->routeTable, drumTable(0)) << "the drum kit's own table is slot 1's";
    EXPECT_EQ(drums->drumRouteTables[11], drumTable(11));
    EXPECT_EQ(dispatcher().getGeneratorSlot(3)->layers[2].layerIndex, 2);
}

TEST_F(CModuleDispatcherTest, SendAndRouteGainTargetsCarryTheirNames)
{
    // Internal oscillator names count from 0 and shown ones from 1; route gains are shown as
    // letters, so GAIN19 is GAIN-T. Drum sends and gains count from 1 in the internal name
    // already, so there GAIN_20 is GAIN-T.
    struct Row {
        const char* name;
        const char* displayName;
    } const rows[] = {
        {"OSC0_RT_SFX0", "OSC1 Send1 Strength"},
        {"OSC7_RT_SFX7", "OSC8 Send8 Strength"},
        {"OSC0_RT_GAIN0", "OSC1 GAIN-A"},
        {"OSC3_RT_GAIN19", "OSC4 GAIN-T"},
        {"MMX_DRUM_Bassdrum_SFX_str1", "DRM BD Send 1 Strength"},
        {"MMX_DRUM_Crash_SFX_str8", "DRM CRSH Send 8 Strength"},
        {"MMX_DRUM_Claps_GAIN_1", "DRM CLP Route GAIN-A"},
        {"MMX_DRUM_Closed HH 1_GAIN_20", "DRM CLHH1 Route GAIN-T"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        mod_target_t* target = engine.matrix().findTargetByName(row.name);
        ASSERT_NE(target, nullptr);
        EXPECT_STREQ(target->displayName, row.displayName);
        EXPECT_EQ(target->perVoice, 1);
    }
    // Send targets are indexed with the eight oscillators first and the drums behind them: 8 + 11
    // is the drum with index 11, here the crash.
    EXPECT_EQ(dispatcher().getSendTarget(0, 0), engine.matrix().findTargetByName("OSC0_RT_SFX0"));
    EXPECT_EQ(dispatcher().getSendTarget(8 + 11, 7), engine.matrix().findTargetByName("MMX_DRUM_Crash_SFX_str8"));
    const RouteGainEntry* entry = dispatcher().getRouteGainEntry(8, 19);
    EXPECT_EQ(entry->id, 119);
    EXPECT_FALSE(entry->used);
    EXPECT_EQ(entry->target, engine.matrix().findTargetByName("MMX_DRUM_Bassdrum_GAIN_20"));
    EXPECT_EQ(engine.matrix().findTargetByName("OSC8_RT_SFX0"), nullptr) << "oscillators count from 0";

    for (const char* name : {"MMX_STATIC_100", "MMX_STATIC_50"}) {
        mod_source_t* source = engine.matrix().findSourceByName(name);
        ASSERT_NE(source, nullptr) << name;
        EXPECT_EQ(source->values[0], 1.0f) << name;
    }
}

TEST_F(CModuleDispatcherTest, SharedTargetValueTakesPerVoiceWrites)
{
    // A per-voice target writes 80 voice values: the shared dummy must hold them all.
    mod_target_t* target = dispatcher().getSendTarget(2, 3);
    // Written through one send target and read back through another. Value 79 is the last of the
    // 80, so the read checks the size and the sharing at once.
    for (int32_t v = 0; v < CModuleDispatcher::kNumVoices; ++v)
        target->values[v] = float(v);
    EXPECT_EQ(dispatcher().getSendTarget(5, 0)->values[79], 79.0f) << "every created target shares the value";
}

TEST_F(CModuleDispatcherTest, DefaultRouteTables)
{
    engine.presets().reset(2);  // the raw defaults, before a rebuild normalises them
    // All rows are compared, not just the module routes, since the rows with index -1 are part of
    // the defaults.
    EXPECT_EQ(routesOf(oscTable(0)), (Routes{{1, 0}, {2, 0}, {9, -1}, {4, 0}, {9, -1}, {5, 0}, {9, -1}, {11, 0},
                                            {7, 1}, {10, -1}, {10, -1}, {10, -1}, {10, -1}, {10, -1}, {10, -1},
                                            {10, -1}}));
    // Row 8 is the output route {7, 1} of the list above, on at level 0.2; row 5 is the amplifier
    // route {5, 0}, which is off.
    EXPECT_EQ(oscTable(3)[8].flag.on, 1);
    EXPECT_FLOAT_EQ(oscTable(3)[8].level, 0.2f);
    EXPECT_EQ(oscTable(3)[5].flag.on, 0) << "the amplifier route starts off";
    EXPECT_EQ(oscTable(3)[0].flag.on, 0);
    // The list fills rows 0 to 15, so row 16 is the end record.
    EXPECT_EQ(oscTable(3)[16].index, -1) << "the end record keeps index -1";
    EXPECT_EQ(routesOf(drumTable(11)), (Routes{{1, 0}, {9, -1}, {9, -1}, {9, -1}, {9, -1}, {7, 0}, {10, -1},
                                              {10, -1}, {10, -1}, {10, -1}, {10, -1}, {10, -1}, {10, -1}}));
    EXPECT_FLOAT_EQ(drumTable(11)[5].level, 0.2f);
    EXPECT_EQ(engine.presets().ampEnvelopeSource[3], 3);
    EXPECT_EQ(engine.presets().filterEnvelopeSource[0], 4);
    EXPECT_EQ(engine.presets().arpKeySettings[7].highestKey, 128);
}

TEST_F(CModuleDispatcherTest, ReplacingAFilterRetargetsWithoutDuplicates)
{
    // Needed for table 1 to be touched at all: routes of an inactive oscillator are left as they
    // are, as table 2 shows.
    engine.keeper().setModuleActive(engine.dispatcher().getOscillator(1), true);
    fillTable(oscTable(0), {{4, 1}, {5, 0}, {7, 1}});
    // Filter 2 is already routed here, so neither route to filter 1 can be renamed without
    // doubling it: both are dropped and {4, 2}, {5, 0} stay.
    fillTable(oscTable(1), {{4, 2}, {4, 1}, {5, 0}, {4, 1}});
    fillTable(oscTable(2), {{4, 1}});  // its oscillator is inactive: left alone
    fillTable(drumTable(4), {{4, 1}, {7, 0}});
    // The count is compared with its value from before, since setting up the engine and switching
    // modules may rebuild too.
    const int32_t rebuildsBefore = testsupport::dispatcherCalls(dispatcher()).count("rebuildRoutingTable");

    dispatcher().moduleReplaced(dispatcher().getFilterModule(1), dispatcher().getFilterModule(2), "NULL");

    EXPECT_EQ(moduleRoutesOf(oscTable(0)), (Routes{{4, 2}, {5, 0}, {7, 1}}));
    EXPECT_EQ(moduleRoutesOf(oscTable(1)), (Routes{{4, 2}, {5, 0}}));
    EXPECT_EQ(moduleRoutesOf(oscTable(2)), (Routes{{4, 1}}));
    EXPECT_EQ(moduleRoutesOf(drumTable(4)), (Routes{{4, 2}, {7, 0}}));
    EXPECT_EQ(testsupport::dispatcherCalls(dispatcher()).count("rebuildRoutingTable"), rebuildsBefore + 1);
}

TEST_F(CModuleDispatcherTest, ReplacingAnArpeggiatorLeavesTheDrumSlotsAlone)
{
    // The same arpeggiator route stands in both tables, so the outcome differs by the kind of slot
    // alone.
    fillTable(oscTable(0), {{1, 3}, {5, 0}});
    fillTable(drumTable(0), {{1, 3}, {7, 0}});
    dispatcher().moduleReplaced(dispatcher().getArpeggiatorModule(3), dispatcher().getArpeggiatorModule(5), "NULL");
    EXPECT_EQ(moduleRoutesOf(oscTable(0)), (Routes{{1, 5}, {5, 0}}));
    EXPECT_EQ(moduleRoutesOf(drumTable(0)), (Routes{{1, 3}, {7, 0}}));
}

TEST_F(CModuleDispatcherTest, ReplacingAModuleWithoutRoutesOrOnlyRemovalsRebuildsNothing)
{
    const int32_t before = testsupport::dispatcherCalls(dispatcher()).count("rebuildRoutingTable");
    dispatcher().moduleReplaced(dispatcher().getLFO(0), dispatcher().getLFO(1), "NULL");
    // Shaper 1 is already routed, so replacing 0 by 1 just drops the first route. No rebuild
    // follows, and the raw rows can be compared without the marker filter.
    fillTable(oscTable(0), {{8, 0}, {8, 1}});
    dispatcher().moduleReplaced(dispatcher().getShaperModule(0), dispatcher().getShaperModule(1), "NULL");
    EXPECT_EQ(routesOf(oscTable(0)), (Routes{{8, 1}}));
    EXPECT_EQ(testsupport::dispatcherCalls(dispatcher()).count("rebuildRoutingTable"), before) << "no route got a new index";
}

TEST_F(CModuleDispatcherTest, RemovingTheLastActiveModuleOfATypeChangesNoRoute)
{
    fillTable(oscTable(0), {{2, 0}, {5, 0}});
    // Pitch module 0 is the one active of its type at first, so there is nothing to route to
    // instead and the table stays.
    CBasicModule* pitch = dispatcher().getPitchModule(0);
    dispatcher().moduleRemoved(pitch, "NULL");
    EXPECT_EQ(routesOf(oscTable(0)), (Routes{{2, 0}, {5, 0}}));

    // Now module 4 is active as well, and the same call on the same module has somewhere to lead
    // the route: {2, 0} becomes {2, 4}.
    engine.keeper().setModuleActive(dispatcher().getPitchModule(4), true);
    dispatcher().moduleRemoved(pitch, "NULL");
    EXPECT_EQ(moduleRoutesOf(oscTable(0)), (Routes{{2, 4}, {5, 0}})) << "the first remaining active module takes over";
}

TEST_F(CModuleDispatcherTest, DeactivatingAnInsertEffectRetiresItsOutputRoutes)
{
    fillTable(oscTable(0), {{5, 0}, {7, 2}, {7, 3}});
    oscTable(0)[1].level = 0.7f;
    fillTable(oscTable(6), {{7, 2}});  // inactive oscillators are retired too
    fillTable(drumTable(9), {{7, 2}});
    const int32_t before = testsupport::dispatcherCalls(dispatcher()).count("rebuildRoutingTable");
    // Bus 2 is the one that {7, 2} leads to; {7, 3} in the first table belongs to another bus and
    // has to stay.
    CBasicModule* bus = engine.keeper().getModule(kModuleFX, 2);
    ASSERT_NE(bus, nullptr);
    dispatcher().moduleDeactivated(bus, "NULL");
    // The retired route is a placeholder, which the rebuild's normalisation drops; a table
    // left without an output gets the default one.
    EXPECT_EQ(moduleRoutesOf(oscTable(0)), (Routes{{5, 0}, {7, 3}}));
    // Its sole route is gone, so no module route is left and the default output has to take its
    // place.
    EXPECT_EQ(moduleRoutesOf(oscTable(6)), Routes{});
    EXPECT_NE(findRouteEntry(kRouteDefaultOutput, oscTable(6)), nullptr);
    EXPECT_EQ(moduleRoutesOf(drumTable(9)), Routes{});
    // More than before, not exactly one more: how many rebuilds the call takes is left open.
    EXPECT_GT(testsupport::dispatcherCalls(dispatcher()).count("rebuildRoutingTable"), before);
}

TEST_F(CModuleDispatcherTest, DeactivatingAnOscillatorStopsItsVoicesAndLeavesTheLocksFree)
{
    engine.keeper().setModuleActive(dispatcher().getOscillator(2), true);
    voice_t* own = engine.startNote(2, 60, 32);
    // A voice of another oscillator shows that just the deactivated one's voices are stopped.
    voice_t* other = engine.startNote(0, 64, 32);
    dispatcher().moduleDeactivated(dispatcher().getOscillator(2), "NULL");
    EXPECT_EQ(own->finished, 1);
    EXPECT_EQ(other->finished, 0);
    EXPECT_FALSE(dispatcher().getOscillator(2)->isActive());
    EXPECT_FALSE(engine.core().isEngineBusy()) << "the busy flag is clear once both locks are held";
    // Tried from another thread, since this one might be granted a lock that it still holds
    // itself. Each lock taken is given back at once.
    std::thread other_thread([&] {
        EXPECT_TRUE(Core::Threads::try_lock(*engine.core().getProcessingLock()));
        Core::Threads::unlock(*engine.core().getProcessingLock());
        EXPECT_TRUE(Core::Threads::try_lock(*dispatcher().getWorkerLock()));
        Core::Threads::unlock(*dispatcher().getWorkerLock());
    });
    other_thread.join();
}

TEST_F(CModuleDispatcherTest, EverySubBlockAdvancesTheActiveOscillatorsSharedSequencers)
{
    Destinations out;
    COscillator* playing = dispatcher().getOscillator(0);
    COscillator* idle = dispatcher().getOscillator(1);
    playing->setActive(true);
    idle->setActive(false);
    for (COscillator* oscillator : {playing, idle}) {
        CEnvelopeSequencer& sequencer = *oscillator->envSequencer;
        sequencer.setParameter(1, 0.0f);
        sequencer.setTriggerMode(CEnvelopeSequencer::kTriggerFirst);
        sequencer.setVoiceSpeed(0, 0, 1.0f);  // 2,205 samples a position
        sequencer.startVoice(0);
    }
    // The core counts the sub-blocks before it renders each.
    uint64_t* counter = engine.core().getSubBlockCounter();
    for (int32_t i = 0; i < 10; ++i) {
        ++*counter;
        dispatcher().renderBlock(out.pointers, 64);
    }
    // Ten sub-blocks of 64 are 640 samples, and at 2,205 samples a position the shared voice has
    // moved by about 0.29.
    EXPECT_NEAR(playing->envSequencer->voices[CEnvelopeSequencer::kSharedVoice].phase, 640.0 / 2205.0, 1e-9);
    EXPECT_EQ(idle->envSequencer->voices[CEnvelopeSequencer::kSharedVoice].phase, 0.0) << "inactive: not advanced";
}

TEST_F(CModuleDispatcherTest, AModuleSwitchedDuringSilenceRunsOrStopsFromTheNextSubBlock)
{
    // The render reads the flags of all oscillators and gates at once: every way of switching
    // one, on the first and the last of each, must reach the next sub-block.
    Destinations out;
    // The core counts the sub-blocks before it renders each.
    uint64_t* counter = engine.core().getSubBlockCounter();
    // The counter is raised here by hand because the test calls the dispatcher itself and not the
    // core.
    auto renderSubBlock = [&] {
        ++*counter;
        dispatcher().renderBlock(out.pointers, 64);
    };
    // The two ways to switch a module: on the module itself, or through the keeper. Both are
    // lambdas without captures, so they fit a plain function pointer in a table.
    struct Way {
        const char* name;
        void (*set)(EngineTestHarness&, CBasicModule&, bool);
    } const ways[] = {
        {"module", [](EngineTestHarness&, CBasicModule& m, bool on) { m.setActive(on); }},
        {"keeper", [](EngineTestHarness& e, CBasicModule& m, bool on) { e.keeper().setModuleActive(&m, on); }},
    };
    for (const Way& way : ways)
        for (const int32_t k : {0, 7}) {
            SCOPED_TRACE(std::string(way.name) + " " + std::to_string(k));
            CTranceGateModule& gate = *dispatcher().getTranceGateModule(k);
            COscillator& oscillator = *dispatcher().getOscillator(k);
            way.set(engine, gate, true);
            way.set(engine, oscillator, true);
            // Set up after switching on: an activation prepares the voices afresh.
            CEnvelopeSequencer& sequencer = *oscillator.envSequencer;
            sequencer.setParameter(1, 0.0f);
            sequencer.setTriggerMode(CEnvelopeSequencer::kTriggerFirst);
            sequencer.setVoiceSpeed(0, 0, 1.0f);  // 2,205 samples a position
            sequencer.startVoice(0);
            const double& phase = sequencer.voices[CEnvelopeSequencer::kSharedVoice].phase;
            EXPECT_TRUE(gate.isActive());
            EXPECT_TRUE(oscillator.isActive());
            // The same gates run for both ways, so the count is compared with its value from
            // before and not with 64.
            const int64_t gateSamples = gate.getSamplesSinceNoteOn();
            const double started = phase;
            renderSubBlock();
            EXPECT_EQ(gate.getSamplesSinceNoteOn(), gateSamples + 64) << "the gate ran in the first sub-block";
            EXPECT_NEAR(phase - started, 64.0 / 2205.0, 1e-9) << "the oscillator's sequencer moved";

            way.set(engine, gate, false);
            way.set(engine, oscillator, false);
            EXPECT_FALSE(gate.isActive());
            EXPECT_FALSE(oscillator.isActive());
            const double stopped = phase;
            renderSubBlock();
            EXPECT_EQ(gate.getSamplesSinceNoteOn(), gateSamples + 64) << "a gate switched off stays";
            EXPECT_EQ(phase, stopped) << "an oscillator switched off stays";
        }
    // The modules in between kept their flags through it all.
    for (int32_t k = 1; k < 7; ++k) {
        EXPECT_FALSE(dispatcher().getOscillator(k)->isActive());
        EXPECT_FALSE(dispatcher().getTranceGateModule(k)->isActive());
    }
}

TEST_F(CModuleDispatcherTest, OneTableJobPer132FramesInsideTheRenderOnlyWhenAnActiveOscillatorHasWork)
{
    Destinations out;
    COscillator* oscillator = dispatcher().getOscillator(0);
    // The init preset's load at construction left a table refresh: done here, before any wake.
    oscillator->rebuildVoiceWave();
    oscillator->setActive(true);
    // The count goes 64, 128, 192, and 192 is the first past 132, where it restarts at 0. Nine
    // blocks make three such rounds and the tenth leaves 64.
    for (int32_t i = 0; i < 10; ++i)
        dispatcher().renderBlock(out.pointers, 64);
    EXPECT_EQ(dispatcher().getWorkTriggers(), 0) << "without work no job runs";
    EXPECT_EQ(dispatcher().getFramesSinceWake(), 64) << "the count restarts at each due wake";

    // Work is asked for and the oscillator then switched off, so the wakes that fall due in the
    // next blocks find work that must not be done.
    oscillator->requestBackgroundWork();
    oscillator->setActive(false);
    for (int32_t i = 0; i < 3; ++i)
        dispatcher().renderBlock(out.pointers, 64);
    // Goes on by single frames to the next due wake, so the steps below start from a count of 0.
    while (dispatcher().getFramesSinceWake() != 0)
        dispatcher().renderBlock(out.pointers, 1);
    EXPECT_EQ(dispatcher().getWorkTriggers(), 0) << "an inactive oscillator's work waits";

    oscillator->setActive(true);
    dispatcher().renderBlock(out.pointers, 64);
    dispatcher().renderBlock(out.pointers, 64);
    EXPECT_EQ(dispatcher().getWorkTriggers(), 0);
    EXPECT_EQ(dispatcher().getFramesSinceWake(), 128);
    // 64 + 64 + 4 is exactly 132, the frame at which the wake is due; at 128 nothing ran.
    dispatcher().renderBlock(out.pointers, 4);
    EXPECT_EQ(dispatcher().getWorkTriggers(), 1);
    EXPECT_EQ(dispatcher().getFramesSinceWake(), 0);
    // Done by the time the sub-block returns, whatever another thread is doing.
    EXPECT_EQ(dispatcher().getWorkJobsDone(), 1);
    EXPECT_FALSE(oscillator->hasBackgroundWork()) << "the job took the work";
    for (int32_t i = 0; i < 132; ++i)
        dispatcher().renderBlock(out.pointers, 1);
    EXPECT_EQ(dispatcher().getWorkTriggers(), 1) << "nothing left to do";
    oscillator->requestBackgroundWork();
    for (int32_t i = 0; i < 132; ++i)
        dispatcher().renderBlock(out.pointers, 1);
    EXPECT_EQ(dispatcher().getWorkTriggers(), 2) << "one frame at a time runs it after 132 as well";
}

TEST_F(CModuleDispatcherTest, OneFrameAdvancesTheClocksByOneFrameAndWritesOneSample)
{
    Destinations out;
    // 9 marks samples that nobody has written, so the checks below can tell how far the render
    // wrote.
    for (auto& channel : out.storage)
        std::fill(std::begin(channel), std::end(channel), 9.0f);
    const double before = dispatcher().getGlobalBeatPosition();
    dispatcher().renderBlock(out.pointers, 1);
    EXPECT_DOUBLE_EQ(dispatcher().getGlobalBeatPosition() - before, dispatcher().getBeatsPerSample());
    EXPECT_EQ(dispatcher().getHeldKeyBeatPosition(), 0.0) << "no key is held";
    EXPECT_EQ(dispatcher().getTotalFrames(), 1);
    EXPECT_NE(out.storage[0][0], 9.0f);
    EXPECT_EQ(out.storage[0][1], 9.0f);
    EXPECT_EQ(out.storage[2][0], 9.0f) << "disabled pairs are not written";
}

TEST_F(CModuleDispatcherTest, APairEnabledAgainStartsWithClearedDCFilters)
{
    // Pair 1's filters get the main pair's corner, so that their state shows in the output.
    for (int32_t c = 2; c < 4; ++c) {
        CVAOnePoleFilter& filter = dispatcher().getDCFilter(c);
        filter.cutoff = 10.0f;
        filter.setMode(CVAOnePoleFilter::kModeHighPass);
        filter.updateCoefficients();
    }
    enginetest::TestSignalSource source;
    // A constant on the pair's first channel: a high-pass lets it decay, so the output shows how
    // far the filter's state has moved.
    source.engineChannel[2] = 1.0f;
    source.attach(engine);
    Destinations out;
    engine.core().setAuxOutputEnabled(0, true);
    // The mixer's gains are settled first; a ramp still moving would change the level and hide
    // what the filter does.
    enginetest::settleMasterMixer(engine.core());
    dispatcher().renderBlock(out.pointers, 1);
    // The first sample from cleared filters, which the pair must give again after it was switched
    // off and on.
    const float first = out.storage[2][0];
    for (int32_t b = 0; b < 20; ++b)
        dispatcher().renderBlock(out.pointers, 64);
    // Guards the test itself: without a visible decay, cleared and kept states would look the
    // same.
    ASSERT_LT(out.storage[2][63], 0.9f * first) << "the state has moved";
    // A frame is rendered while the pair is off, so the dispatcher sees it disabled before it
    // comes back.
    engine.core().setAuxOutputEnabled(0, false);
    dispatcher().renderBlock(out.pointers, 1);
    engine.core().setAuxOutputEnabled(0, true);
    dispatcher().renderBlock(out.pointers, 1);
    EXPECT_FLOAT_EQ(out.storage[2][0], first);

    EXPECT_EQ(dispatcher().getDCFilter(0).mode, CVAOnePoleFilter::kModeHighPass);
    EXPECT_FLOAT_EQ(dispatcher().getDCFilter(0).effectiveCutoff, 10.0f);
    EXPECT_EQ(dispatcher().getDCFilter(5).mode, 0) << "the other pairs keep their pass-through values";
    EXPECT_FLOAT_EQ(dispatcher().getDCFilter(5).cutoff, 10000.0f);
}

// The output stage: the main pair leaves with the master filter's post gain, applied once; the
// output meter reads what leaves before the master gain, which scales every sample alike.
TEST(CModuleDispatcherOutputStageTest, TheMainPairCarriesThePostGainAndTheMeterReadsItBeforeTheMasterGain)
{
    struct Row {
        const char* name;
        float postGain;  // normalised: 0.5 is 0 dB, 1 is +12 dB
        const char* masterGain;
    };
    // Each row changes one factor against the row before, so the ratios of neighbouring peaks give
    // the post gain and the master gain separately.
    const Row rows[] = {
        {"0 dB after the filter", 0.5f, "0dB"},
        {"+12 dB after the filter", 1.0f, "0dB"},
        {"+12 dB after the filter, +3 dB master", 1.0f, "+3dB"},
    };
    float peaks[std::size(rows)][2] = {};
    for (size_t r = 0; r < std::size(rows); ++r) {
        const Row& row = rows[r];
        SCOPED_TRACE(row.name);
        EngineTestHarness engine;
        CQuorvel& core = engine.core();
        core.setMasterGain(row.masterGain);
        core.getPresetHolder()->masterFilterParams[CMasterFilter::kGain] = row.postGain;
        engine.dispatcher().setMasterFilterParam(CMasterFilter::kGain);
        enginetest::TestSignalSource source;
        // At 44100 samples a second 441 Hz has a period of 100 samples, so each block of 64 holds
        // more than a half-wave and thus a peak.
        source.sineHz = 441.0;
        source.attach(engine);
        Destinations out;
        // The post gain's smoother lands on its value within 400 blocks.
        for (int32_t b = 0; b < 420; ++b)
            engine.dispatcher().renderBlock(out.pointers, 64);
        const CMasterMixer* mixer = engine.dispatcher().getMasterMixer();
        for (int32_t c = 0; c < 2; ++c) {
            float peak = 0.0f;
            for (float x : out.storage[c])
                peak = std::max(peak, std::fabs(x));
            ASSERT_GT(peak, 0.05f) << "the sine comes through";
            // Rounding keeps the order of magnitudes, so the loudest product is the loudest
            // sample's: equal to the bit.
            EXPECT_EQ(peak, mixer->getDisplayedMeter(CMasterMixer::kOutputMeterSlot, c) * core.getMasterGain());
            peaks[r][c] = peak;
        }
    }
    for (int32_t c = 0; c < 2; ++c) {
        // Same input and filter, only the last factors differ: float rounding is all that is left.
        EXPECT_NEAR(peaks[1][c] / peaks[0][c], std::pow(10.0, 12.0 / 20.0), 1e-5);
        EXPECT_NEAR(peaks[2][c] / peaks[1][c], std::pow(10.0, 3.0 / 20.0), 1e-5);
    }
}

// An idle engine's master filter hands out the same block again and again, and the output stage
// copies what it made of it; the DC stage's steady main pair is written only where a stage reads
// it. A resonant tone's tail, the settling of an idle engine into that
// run and edits during it come out as from an engine whose every sub-block runs: the reference
// turns the filter's key note between 60 and 61 each sub-block, which with no key tracking
// changes no sample but lets no block repeat, and has the effect section pass again.
TEST(CModuleDispatcherOutputStageTest, AnIdleMainPairGoesOutAsWhenEveryBlockRuns)
{
    struct Row {
        const char* name;
        std::function<void(EngineTestHarness&, int32_t)> edit;  // the first edit, then the second
    };
    auto setFilterParam = [](EngineTestHarness& engine, int32_t row, float value) {
        engine.core().getPresetHolder()->masterFilterParams[row] = value;
        engine.dispatcher().setMasterFilterParam(row);
    };
    // Makes an edit for one filter row: the first call sets one value and the second the other.
    // The returned function copies its values because the arguments are gone when it runs.
    auto filterParam = [&](int32_t row, float first, float second) {
        return [=](EngineTestHarness& engine, int32_t edit) { setFilterParam(engine, row, edit == 0 ? first : second); };
    };
    const Row rows[] = {
        {"no edit", [](EngineTestHarness&, int32_t) {}},
        {"master gain",
         [](EngineTestHarness& engine, int32_t edit) { engine.core().setMasterGain(edit == 0 ? "+3dB" : "-6dB"); }},
        {"the filter's post gain", filterParam(CMasterFilter::kGain, 0.9f, 0.3f)},
        {"cutoff", filterParam(CMasterFilter::kCutoff, 0.2f, 0.7f)},
        // The idle main pair is then written before the mixer's ramp, or for the output stage.
        {"the mixer's master volume",
         [](EngineTestHarness& engine, int32_t edit) {
             engine.dispatcher().getMasterMixer()->setModulation(CMasterMixer::kMaster, edit == 0 ? 0.4f : -0.3f, 0.0f);
         }},
        {"the filter switched off", filterParam(0, 1.0f, 0.0f)},
        {"an effect on the main bus that adds an offset",
         [](EngineTestHarness& engine, int32_t edit) {
             // Adds into the main pair: the effect section passes again each block. A tail that
             // never ends keeps it running on a silent bus.
             struct OffsetEffect : fxtest::ProbeEffect {
                 OffsetEffect() { tailActive = true; }
                 void process(float** inputs, float** outputs, FXTransport*, int32_t frames) override
                 {
                     for (int32_t c = 0; c < 2; ++c)
                         for (int32_t i = 0; i < frames; ++i)
                             outputs[c][i] = inputs[c][i] + 0.01f;
                 }
             };
             // Placed at the second edit, when the engine idles; the first call does nothing for
             // this row.
             if (edit == 1)
                 fxtest::placeEffect(*engine.dispatcher().getFXManager(), 0, 0, new OffsetEffect(), 32);
         }},
    };
    constexpr int32_t kToneBlocks = 40;
    constexpr int32_t kQuietBlocks = 600;  // the tail has long settled
    constexpr int32_t kAfterEdit = 30;
    // Plays one script on a fresh engine and returns the main pair's samples. 40 blocks of tone
    // and 600 of decay are followed by the first edit and 30 more blocks; then the voices are
    // ended, and the second edit comes at block 300 of 600 idle ones. With everyBlockRuns set, the
    // same script gives the reference in which no block repeats.
    auto render = [&](const Row& row, bool everyBlockRuns) {
        EngineTestHarness engine;
        // A high resonance gives the long tail that has to come out alike in both runs.
        setFilterParam(engine, CMasterFilter::kResonance, 0.9f);
        enginetest::TestSignalSource source;
        source.sineHz = 441.0;
        source.attach(engine);
        Destinations out;
        std::vector<float> mainPair;
        auto renderSubBlock = [&](int32_t b) {
            if (everyBlockRuns) {
                engine.dispatcher().getMasterFilter()->setKeyNote(60 + b % 2);
                // A layout count that moves: the effect section passes again and the main pair
                // is written before it.
                engine.dispatcher().getFXManager()->updateBusOrder();
            }
            engine.dispatcher().renderBlock(out.pointers, 64);
            // Left and right are appended block by block, so the final value of the result is the
            // right channel's last sample, which the checks below use.
            mainPair.insert(mainPair.end(), out.storage[0], out.storage[0] + 64);
            mainPair.insert(mainPair.end(), out.storage[1], out.storage[1] + 64);
        };
        for (int32_t b = 0; b < kToneBlocks + kQuietBlocks + kAfterEdit; ++b) {
            if (b == kToneBlocks)
                source.sineHz = 0.0;  // the voice goes on adding zeros
            if (b == kToneBlocks + kQuietBlocks)
                row.edit(engine, 0);
            renderSubBlock(b);
        }
        engine.dispatcher().reset();  // no voice: the engine idles
        // b starts again at 0, yet the key note keeps alternating: the first loop ran 670 blocks
        // and ended on an odd b with 61, and this one starts with 60.
        for (int32_t b = 0; b < kQuietBlocks; ++b) {
            if (b == kQuietBlocks / 2)
                row.edit(engine, 1);
            renderSubBlock(b);
        }
        return mainPair;
    };
    // Its last sample is the yardstick for whether an edit had any effect, and a non-zero one
    // shows that the idle output still carries a signal to scale.
    const std::vector<float> unedited = render(rows[0], false);
    ASSERT_NE(unedited.back(), 0.0f) << "an idle engine's output holds its tiny offset";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<float> shortcut = render(row, false);
        const std::vector<float> everyBlock = render(row, true);
        ASSERT_EQ(shortcut.size(), everyBlock.size());
        size_t differing = 0;
        // Compares the bits and not the values: 0.0 and -0.0 count as different, and equal NaN
        // patterns as the same.
        for (size_t i = 0; i < shortcut.size(); ++i)
            differing += std::bit_cast<uint32_t>(shortcut[i]) != std::bit_cast<uint32_t>(everyBlock[i]) ? 1 : 0;
        EXPECT_EQ(differing, 0u);
        // Equal runs prove little if an edit did nothing in either, so each edit has to change the
        // idle output. The row without one is left out, as it equals the yardstick.
        if (std::string(row.name) != "no edit") {
            EXPECT_NE(shortcut.back(), unedited.back()) << "the edit is heard in the idle output";
        }
    }
}

TEST_F(CModuleDispatcherTest, ResetLeavesNoActiveVoices)
{
    engine.startNote(0, 60, 32);
    engine.startNote(0, 62, 32);
    dispatcher().reset();
    EXPECT_EQ(engine.pool().getActiveCount(), 0);
    EXPECT_EQ(dispatcher().getOscillator(0)->getNumActiveVoices(), 0);
    EXPECT_EQ(enginetest::checkPoolInvariants(engine.pool()), "");
}

// A load resets twice (before its tree and with the tree's voice limit): the second must find
// every oscillator at rest, and the first must not.
TEST_F(CModuleDispatcherTest, AResetEndsTheSoundingVoicesAndASecondFindsEveryOscillatorAtRest)
{
    engine.startNote(0, 60, 32);
    engine.startNote(0, 64, 32);
    for (int32_t b = 0; b < 8; ++b)
        engine.renderSubBlock();
    // Without this the first reset might find nothing to end and the test would pass for no
    // reason.
    EXPECT_FALSE(engine.oscillator(0).voicesAtRest()) << "voices sound";
    dispatcher().reset();
    for (int32_t i = 0; i < CModuleDispatcher::kNumOscillators; ++i)
        EXPECT_TRUE(engine.oscillator(i).voicesAtRest()) << i;
    dispatcher().reset();
    for (int32_t i = 0; i < CModuleDispatcher::kNumOscillators; ++i)
        EXPECT_TRUE(engine.oscillator(i).voicesAtRest()) << i;
}

// Voice renders exclude the worker's rebuilds: a render that finds the worker lock held waits
// for it, and the wait is counted.
TEST(CModuleDispatcherLifetimeTest, AVoiceRenderWaitsForTheWorkerLockAndCountsTheWait)
{
    EngineTestHarness engine;
    CModuleDispatcher& dispatcher = engine.dispatcher();
    Destinations out;
    // A sounding voice is needed: it is the voice render that takes the worker lock. The block
    // after it shows that a free lock counts no wait.
    engine.startNote(0, 60, 32);
    dispatcher.renderBlock(out.pointers, 64);
    EXPECT_EQ(dispatcher.getRendersThatWaitedForWorker(), 0);

    // This thread plays the worker and holds the lock, while the render runs on a thread of its
    // own and must stop at it.
    Core::Threads::lock(*dispatcher.getWorkerLock());
    std::atomic<bool> rendered{false};
    std::thread audio([&] {
        dispatcher.renderBlock(out.pointers, 64);
        rendered = true;
    });
    // Time for the other thread to reach the lock; the count of 1 further down depends on its
    // having got there.
    Core::Threads::sleep_ms(30);
    EXPECT_FALSE(rendered.load()) << "the voices rendered beside a holder of the worker lock";
    // Released before the join, or both threads would wait for each other.
    Core::Threads::unlock(*dispatcher.getWorkerLock());
    audio.join();
    EXPECT_EQ(dispatcher.getRendersThatWaitedForWorker(), 1);
    dispatcher.renderBlock(out.pointers, 64);
    EXPECT_EQ(dispatcher.getRendersThatWaitedForWorker(), 1);
}

// An edit holding the worker lock (an oscillator setter on the editor's thread) does not stall
// the render: the due table job moves to the first sub-block after the edit.
TEST(CModuleDispatcherLifetimeTest, AnEditHoldingTheWorkerLockPutsTheTableJobOffInsteadOfBlockingTheRender)
{
    EngineTestHarness engine;
    CModuleDispatcher& dispatcher = engine.dispatcher();
    Destinations out;
    COscillator* oscillator = dispatcher.getOscillator(0);
    // No note is started here, unlike in the test above: a sounding voice would make the render
    // wait for the lock, and just the table job is meant to meet it.
    oscillator->setActive(true);
    oscillator->requestBackgroundWork();

    Core::Threads::lock(*dispatcher.getWorkerLock());
    std::atomic<int32_t> rendered{0};
    std::thread audio([&] {
        for (int32_t b = 0; b < 8; ++b) {
            dispatcher.renderBlock(out.pointers, 64);
            rendered = b + 1;
        }
    });
    // Polls for up to 5000 steps of a millisecond, so a render that blocks fails the test instead
    // of hanging it.
    for (int waited = 0; rendered.load() < 8 && waited < 5000; ++waited)
        Core::Threads::sleep_ms(1);
    // Read before the lock is released; afterwards a blocked render could catch up and the count
    // would say nothing.
    const int32_t renderedWhileHeld = rendered.load();
    Core::Threads::unlock(*dispatcher.getWorkerLock());
    audio.join();
    EXPECT_EQ(renderedWhileHeld, 8) << "the render waited for the edit";
    EXPECT_EQ(dispatcher.getWorkJobsDone(), 0);
    // Eight blocks are 512 frames, yet the count stops at 132. It stays at the due mark, so one
    // more frame is enough to run the job.
    EXPECT_EQ(dispatcher.getFramesSinceWake(), 132) << "the job stays due";
    EXPECT_TRUE(oscillator->hasBackgroundWork());

    dispatcher.renderBlock(out.pointers, 1);
    EXPECT_EQ(dispatcher.getWorkJobsDone(), 1) << "the put-off job runs in the next sub-block";
    EXPECT_EQ(dispatcher.getFramesSinceWake(), 0);
    EXPECT_FALSE(oscillator->hasBackgroundWork());
}

}  // namespace

namespace {

TEST_F(CModuleDispatcherTest, AFinishedVoiceLeavesEveryActiveModule)
{
    voice_t* voice = engine.startNote(0, 60, 32);
    const int32_t v = voice->poolPosition;
    CBasicModule* modules[] = {dispatcher().getAmpModule(0), dispatcher().getFilterModule(0),
                               dispatcher().getAmpEnvelope(0), dispatcher().getPitchModule(0)};
    // Added by hand, so each module has the voice to lose whatever the note's own routing gave it.
    for (CBasicModule* module : modules)
        module->addActiveVoice(v);
    // Marking sets the voice aside for the next collection; collecting then takes it out of the
    // modules.
    engine.pool().markVoiceFinished(v);
    engine.pool().collectFinishedVoices(0, -1, nullptr);
    for (CBasicModule* module : modules)
        EXPECT_EQ(module->getNumActiveVoices(), 0) << module->getName();
    EXPECT_EQ(dispatcher().getOscillator(0)->getNumActiveVoices(), 0);
}

TEST_F(CModuleDispatcherTest, FilterBanksAreMadeForFiltersSwitchedOnOrRoutedByAnActiveGenerator)
{
    auto banked = [&] {
        std::vector<bool> has;
        for (int32_t k = 0; k < 4; ++k)
            has.push_back(dispatcher().getFilterModule(k)->hasBanks());
        return has;
    };
    EXPECT_EQ(banked(), (std::vector<bool>{true, false, false, false}));

    fillTable(oscTable(5), {{kRouteFilter, 1}, {kRouteAmp, 0}});  // its oscillator is off
    fillTable(oscTable(0), {{kRouteFilter, 0}, {kRouteFilter, 3}, {kRouteAmp, 0}});
    // Row 1 is the route to filter 3. It is switched off, and filter 1 is routed just by an
    // oscillator that is off, so no bank may be made for either.
    oscTable(0)[1].flag.on = 0;
    dispatcher().rebuildRoutingTable();
    EXPECT_EQ(banked(), (std::vector<bool>{true, false, false, false})) << "routes that are off or unplayed";

    // A rebuild normalises the table (its markers and placeholders), so the routes are written anew.
    fillTable(oscTable(0), {{kRouteFilter, 0}, {kRouteFilter, 3}, {kRouteAmp, 0}});
    dispatcher().rebuildRoutingTable();
    EXPECT_EQ(banked(), (std::vector<bool>{true, false, false, true}));

    // Switching a filter on through the keeper gives it banks without a route and without a
    // rebuild called here, and filter 3 keeps its own.
    engine.keeper().setModuleActive(dispatcher().getFilterModule(2), true);
    EXPECT_EQ(banked(), (std::vector<bool>{true, false, true, true}));
}

}  // namespace

TEST(CModuleDispatcherGatePosts, EachGatesPostIsTakenByTheNextTakeAfterTakesThatFoundNothing)
{
    // The render's take looks at one count of all gates' posts: a post on any gate, after takes
    // that found nothing, must still reach that gate, and a take with nothing posted must leave
    // what was written since alone.
    EngineTestHarness engine;
    CModuleDispatcher& dispatcher = engine.dispatcher();
    for (const int32_t g : {0, 7}) {
        SCOPED_TRACE(g);
        CTranceGateModule& gate = *dispatcher.getTranceGateModule(g);
        // Two takes with nothing posted come first, to show that an idle take doesn't use up or
        // hide the post that follows.
        dispatcher.takePostedGatePatterns();
        dispatcher.takePostedGatePatterns();

        // The values depend on the gate, 24 and 90 for the first and 31 and 83 for the last, so a
        // post that ended up at the wrong gate would show.
        gate.postKeyRange(24 + g, 90 - g);
        dispatcher.takePostedGatePatterns();
        EXPECT_EQ(gate.getStartNote(), 24 + g);
        EXPECT_EQ(gate.getEndNote(), 90 - g);

        TranceGatePattern pattern;
        // Levels differ from step to step and stay below 1: the largest numerator is kTGMaxSteps -
        // 1 + 7, under the divisor kTGMaxSteps + 8. Step 3 of gate 7 gets 10 / (kTGMaxSteps + 8).
        for (int32_t i = 0; i < kTGMaxSteps; ++i)
            pattern.left[i].level = pattern.right[i].level = float(i + g) / float(kTGMaxSteps + 8);
        gate.postPattern(pattern);
        // Posting alone changes nothing in the running gate: the step takes its new level with the
        // take that follows.
        EXPECT_NE(loadTranceGateStep(gate.getEngine().stepsLeft[3]).level, pattern.left[3].level);
        dispatcher.takePostedGatePatterns();
        EXPECT_EQ(loadTranceGateStep(gate.getEngine().stepsLeft[3]).level, pattern.left[3].level);

        // This step and the key range below are written past the posts, straight into the gate.
        // The next take finds nothing posted and must not put the old pattern or range back over
        // them.
        TranceGateStep written;
        written.level = 0.875f;
        storeTranceGateStep(gate.getEngine().stepsLeft[3], written);
        gate.setKeyRange(10, 20);
        dispatcher.takePostedGatePatterns();
        EXPECT_EQ(loadTranceGateStep(gate.getEngine().stepsLeft[3]).level, 0.875f);
        EXPECT_EQ(gate.getStartNote(), 10);
    }
}
