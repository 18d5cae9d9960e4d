// Effect properties changed from an editor thread while the audio thread renders them: what
// the effects derive from the values changes only between blocks or at the start of the
// effect's next block, so the sanitizer sees no race, and every change is heard in the end.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "source/engine/CQuorvel.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/effects/CFXPhaser.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/HostTrafficRig.h"

namespace {

// Phaser, chorus, comb reverb, stereo matrix, stereo expander, vintage chorus, the reverb of
// the room engine and the waveshaper.
constexpr int32_t kSetterEffects[CFXManager::kNumSlots] = {3, 2, 6, 15, 33, 26, 5, 21};

TEST(CInsertFXRenderChangeThread, EditorThreadPropertyChangesBesideTheRender)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setSampleRate(44100.0);
    core.setBlockSize(256);
    CFXManager* fx = engine.dispatcher().getFXManager();
    std::vector<Ostra::ParameterProperty*> properties;
    for (int32_t slot = 0; slot < CFXManager::kNumSlots; ++slot) {
        fx->assignEffect(0, slot, kSetterEffects[slot]);
        CInsertFX* effect = fx->getEffect(0, slot);
        ASSERT_NE(effect, nullptr) << slot;
        for (int32_t id = 0; id < effect->getParameterCount(); ++id)
            if (Ostra::ParameterProperty* property = effect->getProperty(id))
                properties.push_back(property);
    }
    auto* phaser = dynamic_cast<CFXPhaser*>(fx->getEffect(0, 0));
    ASSERT_NE(phaser, nullptr);
    Ostra::ParameterProperty* phaserMix = phaser->getProperty(CFXPhaser::kMix);

    enginetest::TrafficBlocks blocks(256);
    Ostra::MidiList chord = enginetest::spreadChord(8);
    core.processMidi(chord);
    std::atomic<bool> done{false};
    std::atomic<int32_t> changes{0};
    std::thread editor([&] {
        enginetest::TrafficRandom random{29};
        while (!done.load()) {
            // The phaser's mix now and then, so that its last value is one the thread set.
            if (random.next() % 8 == 0)
                phaserMix->setNormalizedAndNotify(random.unit());
            properties[random.next() % properties.size()]->setNormalizedAndNotify(random.unit());
            changes.fetch_add(1);
            std::this_thread::yield();
        }
    });
    int64_t notFinite = 0;
    // At least 120 blocks, and on a loaded machine on until the thread has made its changes.
    for (int32_t block = 0; block < 120 || (changes.load() <= 100 && block < 100000); ++block)
        notFinite += blocks.render(core);
    done = true;
    editor.join();
    // A change the thread made during the last block is heard from the next one on.
    notFinite += blocks.render(core);

    EXPECT_EQ(notFinite, 0);
    EXPECT_GT(changes.load(), 100);
    EXPECT_FLOAT_EQ(phaser->getMix(), phaserMix->getValue()) << "the last change is heard";
}

}  // namespace
