// The waveshaper's state loaded on an editor thread while the audio thread renders it and
// another thread turns its dials: the load's parameters and curves go in between two blocks,
// and the tables are rendered beside the ones in use.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "source/engine/CQuorvel.h"
#include "libFX/CFixedTimeNPoint.h"
#include "source/fx/CFXManager.h"
#include "source/fx/effects/CFXWaveshaper.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/HostTrafficRig.h"

namespace {

std::vector<uint8_t> waveshaperChunk(CFXWaveshaper& shaper)
{
    void* data = nullptr;
    int32_t size = 0;
    shaper.getChunk(&data, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + (bytes && size > 0 ? size : 0));
}

TEST(CFXWaveshaperThread, StateLoadsBesideTheRenderAndDialChanges)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setSampleRate(44100.0);
    core.setBlockSize(256);
    CFXManager* fx = engine.dispatcher().getFXManager();
    fx->assignEffect(0, 0, 21);
    auto* shaper = dynamic_cast<CFXWaveshaper*>(fx->getEffect(0, 0));
    ASSERT_NE(shaper, nullptr);
    // Two states: the default one, and one with other dials and a bent positive curve.
    const std::vector<uint8_t> plain = waveshaperChunk(*shaper);
    for (int32_t id = 0; id < CFXWaveshaper::kNumParameters; ++id)
        shaper->getProperty(id)->setNormalizedAndNotify(0.3f);
    shaper->getCurve(0)->getPoint(0)->level = 0.5f;
    const std::vector<uint8_t> bent = waveshaperChunk(*shaper);
    shaper->setChunk(plain.data(), int32_t(plain.size()));

    std::atomic<bool> done{false};
    std::atomic<int32_t> loads{0};
    std::thread loader([&] {
        while (!done.load()) {
            const std::vector<uint8_t>& state = loads.load() % 2 ? plain : bent;
            shaper->setChunk(state.data(), int32_t(state.size()));
            loads.fetch_add(1);
        }
    });
    std::thread dials([&] {
        enginetest::TrafficRandom random{3};
        while (!done.load()) {
            shaper->getProperty(int32_t(random.next() % CFXWaveshaper::kNumParameters))
                ->setNormalizedAndNotify(random.unit());
            // A hand on the dials, not a flood: a rebuild asked for while one renders is
            // rendered by the thread already rendering, which would otherwise never let go.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    Ostra::MidiList chord = enginetest::spreadChord(6);
    core.processMidi(chord);
    enginetest::TrafficBlocks blocks(256);
    int64_t notFinite = 0;
    for (int32_t block = 0; block < 150 || loads.load() < 2; ++block) {
        notFinite += blocks.render(core);
        // A host's audio thread waits for its next buffer between blocks; without the pause the
        // loader could wait for the processing lock forever, taken again at once.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    done = true;
    loader.join();
    dials.join();

    EXPECT_EQ(notFinite, 0);
    // A last quiet load leaves the state it loaded.
    shaper->setChunk(bent.data(), int32_t(bent.size()));
    blocks.render(core);
    EXPECT_EQ(waveshaperChunk(*shaper), bent);
}

}  // namespace
