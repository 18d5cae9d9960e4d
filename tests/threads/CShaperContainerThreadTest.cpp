#include "source/editor/panels/CShaperContainer.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "source/editor/widgets/CSimpleButton.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/routing/RouteTable.h"
#include "source/engine/shaper/CShaperModule.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CUndoManager.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/HostRenderThread.h"

namespace {

// The host renders notes through shaper 0 while the panel's split switch toggles and the
// editor undoes and redoes the toggles: each reset of the voices' blocks lands between two
// blocks, the output stays finite and the thread sanitizer sees no race.
TEST(CShaperContainerThreads, SplitTogglesWhileNotesRenderThroughTheShaper)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    route_t& route = engine.presets().oscRouteTable[0][2];
    route.kind = kRouteShaper;
    route.index = 0;
    route.flag.on = 1;
    engine.dispatcher().rebuildRoutingTable();
    CShaperModule* shaper = core.getShaperModule(0);
    ASSERT_TRUE(shaper->isActive());
    core.getModuleParameter(kParamKindShaper, 0, CShaperModule::kLevel)->setNormalized(1.0, 1);

    CShaperContainer page(Merra::CRect(0, 0, 432, 233), nullptr, &core, 0);
    page.buildControls();
    page.refresh();
    CSimpleButton* split = page.getSplitSwitch();
    ASSERT_NE(split, nullptr);
    CUndoManager& undo = *core.getUndoManager();
    undo.clear();

    core.playKeyboardNote(60, 1.0f);
    core.playKeyboardNote(67, 1.0f);
    enginetest::HostRenderThread host(core);
    for (int32_t i = 0; i < 40; ++i) {
        split->setValue(i % 2 == 0 ? 1.0f : 0.0f);
        page.valueChanged(split);
    }
    const int32_t last = undo.getCurrentIndex();
    for (int32_t round = 0; round < 3; ++round) {
        undo.undoToStep(0);
        for (int32_t i = 0; i <= last; ++i)
            undo.applyStep(i);
    }
    host.waitFor(20);
    host.stop();

    EXPECT_EQ(host.badSamples.load(), 0);
    EXPECT_EQ(last, 19) << "every toggle is a step; the history keeps the last 20";
    EXPECT_EQ(shaper->getSplitState(), 0);
    EXPECT_GT(shaper->getNewestVoice(), -1) << "the notes ran through the shaper";
}

// The first route into a shaper arrives while the host renders a held note: the routing rebuild
// makes the shaper's voice states on this thread and the render thread takes them up with the
// compiled routes; the thread sanitizer sees no race and a note started afterwards runs through
// them.
TEST(CShaperContainerThreads, FirstRouteMakesTheVoiceStatesBesideTheRender)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CShaperModule* shaper = core.getShaperModule(0);
    ASSERT_FALSE(shaper->hasVoices());
    core.getModuleParameter(kParamKindShaper, 0, CShaperModule::kLevel)->setNormalized(1.0, 1);

    core.playKeyboardNote(60, 1.0f);
    enginetest::HostRenderThread host(core);
    host.waitFor(4);
    route_t& route = engine.presets().oscRouteTable[0][2];
    route.kind = kRouteShaper;
    route.index = 0;
    route.flag.on = 1;
    engine.dispatcher().rebuildRoutingTable();
    EXPECT_TRUE(shaper->hasVoices());
    const int32_t routedAt = host.blocks.load();
    core.playKeyboardNote(67, 1.0f);
    host.waitFor(routedAt + 20);
    host.stop();

    EXPECT_EQ(host.badSamples.load(), 0);
    EXPECT_GT(shaper->getNewestVoice(), -1) << "the second note ran through the shaper";
    for (int32_t k = 1; k < 4; ++k)
        EXPECT_FALSE(core.getShaperModule(k)->hasVoices()) << k;
}

}  // namespace
