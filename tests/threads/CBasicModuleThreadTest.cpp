#include "source/engine/modules/CBasicModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "support/engine/EngineTestHarness.h"

using enginetest::EngineTestHarness;

// The audio thread starts, releases and collects voices on an oscillator while the editor's
// thread reads its voice list and switches modules through the keeper: every value read is a
// voice index or -1, and the thread sanitizer sees no race.
TEST(CBasicModuleThreads, EditorReadsOfTheVoiceListStayInRange)
{
    EngineTestHarness engine;
    COscillator& osc = engine.oscillator(0);
    std::atomic<bool> done{false};
    std::atomic<int32_t> outOfRange{0};
    std::atomic<int32_t> reads{0};

    std::thread editor([&] {
        while (!done.load()) {
            const int32_t newest = osc.getNewestVoice();
            const int32_t oldest = osc.getOldestVoice();
            const int32_t count = osc.getNumActiveVoices();
            const int32_t middle = osc.getActiveVoice(count / 2);
            for (int32_t v : {newest, oldest, middle})
                if (v < -1 || v >= CBasicModule::kMaxActiveVoices)
                    ++outOfRange;
            if (count < 0 || count > CBasicModule::kMaxActiveVoices)
                ++outOfRange;
            engine.keeper().setModuleActive(&engine.oscillator(3), reads.load() % 2 == 0);
            ++reads;
        }
    });

    std::mt19937 random(7u);
    for (int32_t block = 0; block < 3000; ++block) {
        Core::Threads::ScopedLock guard(engine.core().getProcessingLock());
        for (int32_t n = 0; n < 3; ++n)
            engine.startNote(0, 30 + static_cast<int32_t>(random() % 60), 80);
        for (int32_t i = 0; i < engine.pool().getActiveCount(); ++i)
            if (random() % 3 == 0)
                engine.pool().getActiveVoice(i)->finished = 1;
        engine.renderSubBlock(32);
        (void)engine.oscillator(3).isActive();
    }
    while (reads.load() < 100)
        std::this_thread::yield();
    done = true;
    editor.join();
    EXPECT_EQ(outOfRange.load(), 0);
}
