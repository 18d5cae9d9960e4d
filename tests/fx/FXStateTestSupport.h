#pragma once

// Helpers for the tests of the effects' stored state, slot edits and undo steps: the host as
// the dispatcher builds it, raw store entries, and test effects standing in for effect numbers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "source/fx/effects/CFXClipper.h"
#include "support/FXTestEffects.h"

namespace fxstate {

constexpr int32_t kClipper = 32;

// Makes the host build the test's effect for an effect number while it lives, the built-in
// classes for the others.
class ScopedEffectConstructor {
public:
    ScopedEffectConstructor(CFXManager& host, uint32_t id, std::function<CInsertFX*()> constructor) : host_(host)
    {
        host_.setEffectConstructor([id, constructor = std::move(constructor)](uint32_t wanted, CQuorvel* owner) {
            return wanted == id ? constructor() : CFXManager::constructBuiltInEffect(wanted, owner);
        });
    }
    ~ScopedEffectConstructor() { host_.setEffectConstructor({}); }
    ScopedEffectConstructor(const ScopedEffectConstructor&) = delete;
    ScopedEffectConstructor& operator=(const ScopedEffectConstructor&) = delete;

private:
    CFXManager& host_;
};

inline void putInt(Core::CDataStore& store, const char* key, int32_t value)
{
    store.set_data_in(store.get_folder(), key, &value, 4);
}

inline void putFloat(Core::CDataStore& store, const char* key, float value)
{
    store.set_data_in(store.get_folder(), key, &value, 4);
}

// The raw bytes of a key in the current folder; empty when missing.
inline std::vector<uint8_t> bytesOf(Core::CDataStore& store, const char* key)
{
    Core::CDataStore::Entry* entry = store.find_entry_in(store.get_folder(), key, -1);
    if (!entry)
        return {};
    return std::vector<uint8_t>(entry->data(), entry->data() + entry->size);
}

inline std::vector<uint8_t> littleEndian(int32_t value)
{
    const auto u = uint32_t(value);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

inline std::vector<uint8_t> serialised(Core::CDataStore& store)
{
    void* data = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&data, &size);
    return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// The clipper's threshold, in dB (-20..0, linear in its normalised value).
inline void setClipThreshold(CInsertFX* clipper, float db)
{
    clipper->getProperty(CFXClipper::kThreshold)->setNormalizedAndNotify((db + 20.0f) / 20.0f);
}

inline float clipThreshold(CInsertFX* clipper) { return clipper->getProperty(CFXClipper::kThreshold)->getValue(); }

// The peak of the main pair over blocks skip..blocks - 1 of 64 frames while a 441 Hz sine
// of the amplitude feeds the bus; skip leaves the slot gain's first ramp out.
inline float renderedBusPeak(CFXManager& host, int32_t b, float amplitude, int32_t blocks = 8, int32_t skip = 2)
{
    constexpr int32_t kFrames = 64;
    std::vector<std::vector<float>> storage(CFXManager::kNumChannels, std::vector<float>(kFrames));
    float* channels[CFXManager::kNumChannels];
    for (int32_t c = 0; c < CFXManager::kNumChannels; ++c)
        channels[c] = storage[size_t(c)].data();
    float result = 0.0f;
    int32_t phase = 0;
    for (int32_t block = 0; block < blocks; ++block) {
        for (auto& channel : storage)
            std::fill(channel.begin(), channel.end(), 0.0f);
        float** input = host.getBusInputBuffer(b);
        for (int32_t i = 0; i < kFrames; ++i, ++phase) {
            const float x = amplitude * float(std::sin(2.0 * M_PI * 441.0 * phase / 44100.0));
            input[0][i] = x;
            input[1][i] = x;
        }
        host.processBuses(channels, kFrames);
        if (block < skip)
            continue;
        for (int32_t c = 0; c < 2; ++c)
            for (float x : storage[size_t(c)])
                result = std::max(result, std::fabs(x));
    }
    return result;
}

// The host of a core as the dispatcher builds it.
class FXStateFixture : public ::testing::Test {
protected:
    CFXManager& fx() { return *core.getDispatcher()->getFXManager(); }
    FXSlotRecord& slot(int32_t bus, int32_t s) { return *fx().getSlotRecord(bus, s); }
    FXBusRecord& bus(int32_t b) { return *fx().getBusRecord(b); }
    CUndoManager& undo() { return *core.getUndoManager(); }
    // Every slot's effect id, in slot order.
    std::vector<int32_t> ids(int32_t b)
    {
        std::vector<int32_t> out;
        for (int32_t s = 0; s < CFXManager::kNumSlots; ++s)
            out.push_back(fx().isSlotUsed(b, s) ? slot(b, s).effectId : -1);
        return out;
    }

    float renderedPeak(CFXManager& host, int32_t b, float amplitude, int32_t blocks = 8, int32_t skip = 2)
    {
        return renderedBusPeak(host, b, amplitude, blocks, skip);
    }

    CQuorvel core{nullptr};
};

}  // namespace fxstate
