#include "source/editor/panels/CShaperContainer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "framework/IProcessContext.h"
#include "source/editor/widgets/CSimpleButton.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/routing/RouteTable.h"
#include "source/engine/shaper/CShaperModule.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CUndoManager.h"
#include "support/engine/EngineTestHarness.h"

namespace {

// The host's render thread: blocks of 128 frames until stopped, counting blocks and the main
// output's samples that are not finite.
class HostRender {
public:
    explicit HostRender(CQuorvel& core)
        : thread_([this, &core] {
              std::vector<std::vector<float>> buffers(CQuorvel::kNumChannels, std::vector<float>(128));
              std::vector<float*> pointers;
              for (auto& buffer : buffers)
                  pointers.push_back(buffer.data());
              while (!done_.load()) {
                  Ostra::CProcessContext context(nullptr, 0, pointers.data(), CQuorvel::kNumChannels, nullptr, 128);
                  core.process(&context);
                  for (float sample : buffers[0])
                      if (!std::isfinite(sample))
                          ++badSamples;
                  ++blocks;
              }
          })
    {
    }
    ~HostRender() { stop(); }
    void waitFor(int32_t count) const
    {
        while (blocks.load() < count)
            std::this_thread::yield();
    }
    void stop()
    {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
    }

    std::atomic<int32_t> badSamples{0};
    std::atomic<int32_t> blocks{0};

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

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
    HostRender host(core);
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
    HostRender host(core);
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
