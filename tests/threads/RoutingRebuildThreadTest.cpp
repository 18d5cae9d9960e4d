// The routing rebuilt on an editor's thread (a route edit, its undo) while the host renders held
// notes: the compile works beside the render and only the publishing holds the processing lock.
#include <gtest/gtest.h>

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/GeneratorSlot.h"
#include "source/engine/routing/RouteTable.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/HostRenderThread.h"

// Oscillator 0's pitch route and an arpeggiator route switched on and off while its notes
// sound and new ones start: the slot's routing fields change only between two blocks (the thread
// sanitizer sees no race), the output stays finite, and the last compile is the one in the slot.
TEST(RoutingRebuildThreads, PitchAndArpeggiatorRoutesToggledWhileNotesRender)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CModuleDispatcher& dispatcher = engine.dispatcher();
    route_t* table = engine.presets().oscRouteTable[0];
    ASSERT_NE(findRouteEntry(kRoutePitch, table), nullptr) << "the init sound's pitch route";
    table[2].kind = kRouteArpeggiator;
    table[2].index = 2;
    dispatcher.rebuildRoutingTable();
    // A rebuild may move the records: each switch finds its route again.
    auto setRoutes = [&](bool pitchOn, bool arpeggiatorOn) {
        findRouteEntry(kRoutePitch, table)->flag.on = pitchOn;
        findRouteEntry(kRouteArpeggiator, table)->flag.on = arpeggiatorOn;
        dispatcher.rebuildRoutingTable();
    };

    core.playKeyboardNote(60, 1.0f);
    enginetest::HostRenderThread host(core);
    host.waitFor(4);
    for (int32_t i = 0; i < 20; ++i) {
        setRoutes(i % 2 == 1, (i / 2) % 2 == 1);
        core.playKeyboardNote(62 + i % 12, 0.8f);
        host.waitFor(host.blocks.load() + 1);
    }
    setRoutes(true, false);
    host.waitFor(host.blocks.load() + 4);
    host.stop();

    EXPECT_EQ(host.badSamples.load(), 0);
    const GeneratorSlot* slot = dispatcher.getGeneratorSlot(0);
    ASSERT_NE(slot, nullptr);
    const route_t* pitch = findRouteEntry(kRoutePitch, table);
    ASSERT_NE(pitch, nullptr);
    EXPECT_TRUE(slot->pitchAssigned);
    EXPECT_EQ(slot->pitchIndex, pitch->index);
    EXPECT_FALSE(slot->arpOn);
}
