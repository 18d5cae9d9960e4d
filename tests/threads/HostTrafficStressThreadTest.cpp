// A host's automation beside a sixteen-voice render through a full effect bus: every host
// parameter (every module kind, the effect slots' gains) changed at random a thousand times a
// second. Each change reaches its module between two blocks, so the render stays finite and the
// sanitizers see no race; a state load afterwards leaves the parameters as the state has them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "framework/IProcessContext.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "support/engine/EngineTestHarness.h"

namespace {

// A small fixed-seed generator per thread, so every run takes the same choices.
struct TrafficRandom {
    uint32_t state;
    uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    float unit() { return float(next() & 0xffff) / 65535.0f; }
};

std::vector<uint8_t> stateOf(CQuorvel& core)
{
    void* data = nullptr;
    const int32_t size = core.getChunk(&data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + (bytes && size > 0 ? size : 0));
}

void restore(CQuorvel& core, const std::vector<uint8_t>& state)
{
    core.beginSetChunk();
    core.setChunk(state.data(), int32_t(state.size()));
    core.endSetChunk();
}

// The main bus full: delay, chorus, phaser, reverb, flanger, equaliser, modulation, room.
constexpr int32_t kBusEffects[CFXManager::kNumSlots] = {0, 2, 3, 6, 1, 19, 4, 8};

TEST(HostTrafficStress, AutomationOfEveryHostParameterBesideASixteenVoiceRender)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    core.setSampleRate(44100.0);
    core.setBlockSize(256);
    CFXManager* fx = engine.dispatcher().getFXManager();
    for (int32_t slot = 0; slot < CFXManager::kNumSlots; ++slot)
        fx->assignEffect(0, slot, kBusEffects[slot]);
    for (int32_t slot = 0; slot < CFXManager::kNumSlots; ++slot)
        ASSERT_NE(fx->getEffect(0, slot), nullptr) << slot;
    const std::vector<uint8_t> loaded = stateOf(core);

    std::vector<CQuorvelParam*> hostParameters;
    for (int32_t i = 0; i < core.getNumCreatedParameters(); ++i)
        if (CQuorvelParam* p = core.getCreatedParameter(i))
            hostParameters.push_back(p);
    ASSERT_FALSE(hostParameters.empty());
    // Every parameter's value as a quiet load of the state leaves it.
    auto parameterValues = [&hostParameters] {
        std::vector<double> values;
        for (CQuorvelParam* p : hostParameters)
            values.push_back(p->getNormalized());
        return values;
    };
    restore(core, loaded);
    const std::vector<double> loadedValues = parameterValues();
    // The parameters the state sets: moved away from their values, a load brings them back.
    for (CQuorvelParam* p : hostParameters)
        p->setNormalized(p->getNormalized() < 0.5 ? 0.75 : 0.25, 0);
    restore(core, loaded);
    const std::vector<double> restored = parameterValues();
    std::vector<size_t> stored;
    for (size_t i = 0; i < restored.size(); ++i)
        if (restored[i] == loadedValues[i])
            stored.push_back(i);
    ASSERT_GT(stored.size(), 500u) << "the modules' parameters are in the state";

    Ostra::MidiList chord;
    for (int32_t v = 0; v < 16; ++v) {
        Ostra::MidiRecord record;
        record.bytes[0] = 0x90;
        record.bytes[1] = uint8_t(36 + (v * 7) % 60);
        record.bytes[2] = 100;
        chord.push_back(record);
    }

    std::atomic<bool> done{false};
    std::atomic<int32_t> automated{0};
    std::thread automation([&] {
        TrafficRandom random{11};
        while (!done.load()) {
            hostParameters[random.next() % hostParameters.size()]->setNormalized(random.unit(), 0);
            ++automated;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::vector<std::vector<float>> buffers(CQuorvel::kNumChannels, std::vector<float>(256));
    std::vector<float*> pointers;
    for (auto& buffer : buffers)
        pointers.push_back(buffer.data());
    int64_t notFinite = 0;
    int32_t block = 0;
    // Three seconds of audio.
    for (; block < 520; ++block) {
        if (block % 64 == 0)
            core.processMidi(chord);
        Ostra::CProcessContext context(nullptr, 0, pointers.data(), CQuorvel::kNumChannels, nullptr, 256);
        core.process(&context);
        for (int32_t c = 0; c < 2; ++c)
            for (float x : buffers[size_t(c)])
                notFinite += std::isfinite(x) ? 0 : 1;
    }
    done = true;
    automation.join();

    EXPECT_EQ(notFinite, 0);
    EXPECT_GT(automated.load(), 100);
    // A load after the traffic leaves every parameter it stores as the state has it.
    restore(core, loaded);
    const std::vector<double> after = parameterValues();
    size_t differing = 0;
    for (size_t i : stored)
        differing += after[i] == loadedValues[i] ? 0 : 1;
    EXPECT_EQ(differing, 0u);
}

}  // namespace
