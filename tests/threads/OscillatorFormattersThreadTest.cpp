/*
 * A reader thread asks one parameter for its display text over and over while the test thread puts
 * a multisample into stack slot 1 of oscillator 0, takes it out and deletes it, 300 times. Both
 * slot changes happen under the core's processing lock. The reader runs until done is set after
 * the last round.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "CORE/Lock.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/oscillator/OscillatorParameterTable.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/files/CMultiSample.h"
#include "support/engine/EngineTestHarness.h"

namespace {

CMultiSample* multisampleOfThreeZones()
{
    auto* sample = new CMultiSample();
    for (int32_t i = 0; i < 3; ++i) {
        auto* zone = new sample_zone_t{};
        zone->owner = sample;
        // The index matches the zone's position in the vector, so the last of the three zones has
        // index 2.
        zone->index = i;
        sample->zones.push_back(zone);
    }
    return sample;
}

// Slots are filled and released under the processing lock as the sample stack does it; the root-key
// text, asked for meanwhile on another thread, never reads a freed multisample.
TEST(OscillatorFormattersThread, RootKeyTextDuringSlotRelease)
{
    enginetest::EngineTestHarness engine;
    COscillator& osc = engine.oscillator(0);
    Core::Threads::Lock* coreLock = engine.core().getProcessingLock();
    CQuorvelParam rootShift(&OscillatorParameterTable[94], kParamKindOscillator, 0, 94, &engine.core(), nullptr, true);
    std::atomic<bool> done{false};

    std::thread reader([&] {
        while (!done.load()) {
            Core::CStringBufferd<kParamTextCapacity> out;
            rootShift.getDisplayTextEx(1.0, &out, 0);
            const std::string text = out.get();
            // Both texts are accepted on each pass, as the reader cannot know whether it met the
            // slot filled or empty.
            EXPECT_TRUE(text == "0" || text == "2") << text;
        }
    });
    for (int32_t round = 0; round < 300; ++round) {
        CMultiSample* sample = multisampleOfThreeZones();
        {
            Core::Threads::ScopedLock guard(coreLock);
            osc.stackSlots[1] = sample;
        }
        std::this_thread::yield();
        {
            Core::Threads::ScopedLock guard(coreLock);
            osc.stackSlots[1] = nullptr;
        }
        // Deleted only after the slot was emptied under the lock: whoever reads the slot while
        // holding that lock finds either a live sample or null.
        delete sample;
    }
    done = true;
    reader.join();
}

}  // namespace
