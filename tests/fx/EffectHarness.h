#pragma once

// An insert effect as the effect host makes and runs it: made by the factory (the host's lock,
// its block size of 512, 44,100 Hz, the default preset), then driven in calls of at most 64
// frames with a running transport, the outputs zeroed before every call, and the heap
// allocations made during the calls counted.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CORE/Lock.h"
#include "InsertFXTestSupport.h"
#include "framework/ParameterDisplayText.h"
#include "framework/ParameterProperty.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CInsertFX.h"
#include "support/AllocationCounter.h"

namespace fxtest {

struct HarnessRender {
    std::vector<float> left;
    std::vector<float> right;
    long allocations = 0;  // during the process calls only
};

class EffectHarness {
public:
    static constexpr int32_t kMaxCallFrames = 64;
    static constexpr double kRate = 44100.0;

    EffectHarness()
    {
        Core::Threads::create_lock(lock_);
        manager_ = std::make_unique<CFXManager>(nullptr);
        manager_->setLock(&lock_);
    }
    ~EffectHarness()
    {
        manager_.reset();
        Core::Threads::destroy_lock(lock_);
    }
    EffectHarness(const EffectHarness&) = delete;
    EffectHarness& operator=(const EffectHarness&) = delete;

    // The factory's effect of that number (null when it makes none), as Effect.
    template <typename Effect = CInsertFX>
    EffectRef<Effect> make(uint32_t id)
    {
        CInsertFX* made = manager_->createEffect(id);
        Effect* effect = dynamic_cast<Effect*>(made);
        if (made && !effect)
            made->forget();
        return EffectRef<Effect>(effect);
    }

    // Runs the effect over the signal in calls of callFrames (at most 64); each call gets
    // copies of its input frames, as a bus hands its own buffers to a slot.
    HarnessRender run(CInsertFX* effect, const std::vector<float>& left, const std::vector<float>& right,
                      int32_t callFrames = kMaxCallFrames)
    {
        HarnessRender out{std::vector<float>(left.size()), std::vector<float>(right.size()), 0};
        const int32_t step = std::clamp(callFrames, 1, kMaxCallFrames);
        float inLeft[kMaxCallFrames];
        float inRight[kMaxCallFrames];
        float outLeft[kMaxCallFrames];
        float outRight[kMaxCallFrames];
        float* inputs[2] = {inLeft, inRight};
        float* outputs[2] = {outLeft, outRight};
        const size_t total = std::min(left.size(), right.size());
        testsupport::AllocationCounter counter;
        for (size_t at = 0; at < total; at += size_t(step)) {
            const int32_t frames = int32_t(std::min(total - at, size_t(step)));
            std::memcpy(inLeft, left.data() + at, sizeof(float) * size_t(frames));
            std::memcpy(inRight, right.data() + at, sizeof(float) * size_t(frames));
            std::memset(outLeft, 0, sizeof outLeft);
            std::memset(outRight, 0, sizeof outRight);
            effect->process(inputs, outputs, &transport, frames);
            std::memcpy(out.left.data() + at, outLeft, sizeof(float) * size_t(frames));
            std::memcpy(out.right.data() + at, outRight, sizeof(float) * size_t(frames));
            advance(frames);
        }
        out.allocations = counter.count();
        return out;
    }

    HarnessRender run(CInsertFX* effect, const std::vector<float>& mono, int32_t callFrames = kMaxCallFrames)
    {
        return run(effect, mono, mono, callFrames);
    }

    CFXManager& manager() { return *manager_; }
    Core::Threads::Lock* lock() { return &lock_; }

    // Song position and tempo as the host's bus record carries them; the song plays.
    FXTransport transport{0.0, 0.0, 120.0f, 1};

private:
    void advance(int32_t frames)
    {
        transport.samplePosition += frames;
        transport.beatPosition = transport.samplePosition * double(transport.tempo) / (60.0 * kRate);
    }

    Core::Threads::Lock lock_;
    std::unique_ptr<CFXManager> manager_;
};

// The display text of a value, as the property's formatter writes it.
inline std::string textOf(Ostra::ParameterProperty* property, float value, int32_t flags = 0)
{
    char text[Ostra::kParameterTextCapacity] = {};
    property->formatValue(value, text, flags);
    return text;
}

// A copy of the effect's state chunk.
inline std::vector<uint8_t> chunkOf(CInsertFX* effect)
{
    void* data = nullptr;
    int32_t size = 0;
    effect->getChunk(&data, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return bytes && size > 0 ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

// One row of an effect's table as its registered property (of id = position) shows it.
struct ExpectedRow {
    const char* key;
    const char* name;
    const char* shortName;
    float min;
    float max;
    float value;  // initial and default
    float curve;
    int32_t unit;
    bool automatable = true;
};

inline void expectRows(CInsertFX* effect, const std::vector<ExpectedRow>& rows)
{
    EXPECT_EQ(effect->getParameterCount(), int32_t(rows.size()));
    for (int32_t id = 0; id < int32_t(rows.size()); ++id) {
        const ExpectedRow& row = rows[size_t(id)];
        SCOPED_TRACE(row.key);
        Ostra::ParameterProperty* property = effect->getProperty(id);
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(property->id, id);
        EXPECT_STREQ(property->getInternalNameText(), row.key);
        EXPECT_STREQ(property->getNameText(), row.name);
        EXPECT_STREQ(property->getShortName(), row.shortName);
        EXPECT_EQ(property->getMin(), row.min);
        EXPECT_EQ(property->getMax(), row.max);
        EXPECT_EQ(property->getValue(), row.value);
        EXPECT_EQ(property->getDefault(), row.value);
        EXPECT_EQ(property->getSkew(), row.curve);
        EXPECT_EQ(property->getUnitKind(), row.unit);
        EXPECT_EQ(property->isAutomatable(), row.automatable);
    }
}

}  // namespace fxtest
