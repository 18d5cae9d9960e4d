// Effect slots assigned, swapped, moved and cleared on an editor thread while another thread
// loads the state chunk and the audio thread renders: a slot edit and a load never change the
// slots and the modulation matrix's target lists at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "source/engine/CQuorvel.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/HostTrafficRig.h"

namespace {

// Edits between two loads: a loader that took the holder's lock again at once left the edits
// waiting for it through hundreds of loads.
constexpr int32_t kEditsBetweenLoads = 4;

std::vector<uint8_t> slotTestState(CQuorvel& core)
{
    void* data = nullptr;
    const int32_t size = core.getChunk(&data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + (bytes && size > 0 ? size : 0));
}

TEST(CFXManagerSlotsBesideLoadsThread, SlotEditsBesideStateLoadsAndTheRender)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setSampleRate(44100.0);
    core.setBlockSize(256);
    CFXManager* fx = engine.dispatcher().getFXManager();
    // Chorus, phaser, reverb, flanger in the first slots of the main bus.
    const int32_t loadedEffects[] = {2, 3, 6, 1};
    for (int32_t slot = 0; slot < 4; ++slot)
        fx->assignEffect(0, slot, loadedEffects[slot]);
    std::vector<std::string> loadedNames;
    for (int32_t slot = 0; slot < 4; ++slot)
        loadedNames.push_back(fx->getEffect(0, slot)->getName());
    const std::vector<uint8_t> loaded = slotTestState(core);

    std::atomic<bool> done{false};
    std::atomic<int32_t> edits{0};
    std::atomic<int32_t> loads{0};
    std::thread editor([&] {
        enginetest::TrafficRandom random{5};
        const int32_t effects[] = {0, 2, 3, 6, 1, 19, 15, 26};
        while (!done.load()) {
            const int32_t bus = int32_t(random.next() % 2);
            const int32_t a = int32_t(random.next() % CFXManager::kNumSlots);
            const int32_t b = int32_t(random.next() % CFXManager::kNumSlots);
            switch (random.next() % 4) {
            case 0: fx->assignEffect(bus, a, effects[random.next() % 8]); break;
            case 1: fx->swapSlots(bus, a, b); break;
            case 2: fx->moveSlot(bus, a, b); break;
            default: fx->assignEffect(bus, a, -1); break;
            }
            edits.fetch_add(1);
            // An editor's pace, which leaves the loader its turns at the holder's lock.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::thread loader([&] {
        while (!done.load()) {
            core.beginSetChunk();
            core.setChunk(loaded.data(), int32_t(loaded.size()));
            core.endSetChunk();
            loads.fetch_add(1);
            const int32_t until = edits.load() + kEditsBetweenLoads;
            while (!done.load() && edits.load() < until)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    Ostra::MidiList chord = enginetest::spreadChord(8);
    core.processMidi(chord);
    enginetest::TrafficBlocks blocks(256);
    int64_t notFinite = 0;
    for (int32_t block = 0; block < 200 && (loads.load() < 3 || block < 60); ++block)
        notFinite += blocks.render(core);
    // Naps, so that the loads and edits waited for keep the core.
    while (loads.load() < 3 || edits.load() < 30)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    done = true;
    editor.join();
    loader.join();

    EXPECT_EQ(notFinite, 0);
    // A load after the edits leaves the slots as the state has them.
    core.beginSetChunk();
    core.setChunk(loaded.data(), int32_t(loaded.size()));
    core.endSetChunk();
    for (int32_t slot = 0; slot < 4; ++slot) {
        ASSERT_NE(fx->getEffect(0, slot), nullptr) << slot;
        EXPECT_EQ(fx->getEffect(0, slot)->getName(), loadedNames[size_t(slot)]) << slot;
    }
    EXPECT_EQ(fx->getEffect(0, 5), nullptr);
}

}  // namespace
