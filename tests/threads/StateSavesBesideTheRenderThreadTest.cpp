// The state saved (the preset tree written) on the host's thread while the audio thread renders
// a chord through a full effect bus with the arpeggiator running: the writer reads nothing that
// the render changes half-way, and the saved state loads back.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "source/engine/CQuorvel.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/HostTrafficRig.h"

TEST(StateSavesBesideTheRender, TheTreeIsWrittenWhileTheAudioThreadRenders)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setSampleRate(44100.0);
    core.setBlockSize(256);
    CFXManager* fx = engine.dispatcher().getFXManager();
    const int32_t effects[] = {0, 2, 3, 6, 1, 19, 4, 8};
    for (int32_t slot = 0; slot < CFXManager::kNumSlots; ++slot)
        fx->assignEffect(0, slot, effects[slot]);
    Ostra::MidiList chord = enginetest::spreadChord(8);
    core.processMidi(chord);
    core.switchArpeggiator(0, 0, true);
    enginetest::TrafficBlocks blocks(256);
    for (int32_t b = 0; b < 20; ++b)
        ASSERT_EQ(blocks.render(core), 0);

    std::atomic<bool> done{false};
    std::atomic<int64_t> notFinite{0};
    std::thread audio([&] {
        while (!done.load())
            notFinite += blocks.render(core);
    });
    std::vector<uint8_t> last;
    for (int32_t n = 0; n < 20; ++n) {
        void* data = nullptr;
        const int32_t size = core.getChunk(&data);
        ASSERT_GT(size, 0);
        const auto* bytes = static_cast<const uint8_t*>(data);
        last.assign(bytes, bytes + size);
    }
    done = true;
    audio.join();
    EXPECT_EQ(notFinite.load(), 0);

    // Loaded into a fresh engine, the last state holds the bus as it was.
    enginetest::EngineTestHarness other;
    other.core().beginSetChunk();
    other.core().setChunk(last.data(), int32_t(last.size()));
    other.core().endSetChunk();
    CFXManager* loaded = other.dispatcher().getFXManager();
    for (int32_t slot = 0; slot < CFXManager::kNumSlots; ++slot) {
        ASSERT_NE(loaded->getEffect(0, slot), nullptr) << slot;
        EXPECT_STREQ(loaded->getEffect(0, slot)->getName(), fx->getEffect(0, slot)->getName()) << slot;
    }
}
