#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "CORE/Lock.h"
#include "CoreProcessTestSupport.h"
#include "framework/vst3/OstraVST3Parameter.h"
#include "support/engine/EngineTestHarness.h"

namespace {

Ostra::IPluginParameter* findHostParameter(CQuorvel& core, const char* name)
{
    for (int32_t i = 0; i < core.getNumParameters(); ++i)
        if (Ostra::IPluginParameter* parameter = core.getParameter(i))
            if (std::strcmp(parameter->getName()->get(), name) == 0)
                return parameter;
    return nullptr;
}

// A VST3 host's set arrives while a block renders (the render holds the processing lock): the
// value waits for the next block, and what the host reads back meanwhile is the step it will
// play, not the value before the set, which a host would otherwise take as the new one.
TEST(HostSetDuringBlock, AVst3HostReadsBackTheStepItSetWhileTheSetWaits)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    Ostra::IPluginParameter* speed = findHostParameter(core, "ARP1 Speed");
    ASSERT_NE(speed, nullptr);
    OstraVST3Parameter adapter(speed, 884, speed->getStepCount(), false);
    const double before = speed->getNormalized();
    const double step = speed->valueAfterSet(0.37);
    ASSERT_NE(step, 0.37) << "ARP1 Speed is stepped";
    ASSERT_NE(step, before);

    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::thread render([&] {
        Core::Threads::ScopedLock block(core.getProcessingLock());
        holding = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!holding)
        std::this_thread::yield();
    adapter.setNormalized(0.37);
    EXPECT_EQ(adapter.getNormalized(), step);
    EXPECT_EQ(speed->getNormalized(), before) << "the set waits for the next block";
    release = true;
    render.join();

    enginetest::HostBlocks blocks(64);
    blocks.process(core, 64);
    EXPECT_EQ(speed->getNormalized(), step);
    EXPECT_EQ(adapter.getNormalized(), step);
}

}  // namespace
