#pragma once

// Note sequences for the voice pool: each step is applied through the engine harness and the
// pool's lists are checked after it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine/EngineTestHarness.h"

namespace enginetest {

struct NoteStep {
    enum Kind { kStart, kRelease, kRender, kFadeKey, kStop };
    Kind kind;
    int32_t generator = 0;
    int32_t key = 60;  // kRelease: which started note (0-based); kRender: frames
    int32_t slotLimit = 32;
    int32_t extra = 0;
};

inline NoteStep start(int32_t generator, int32_t key, int32_t slotLimit = 32, int32_t extra = 0)
{
    return {NoteStep::kStart, generator, key, slotLimit, extra};
}
inline NoteStep release(int32_t note) { return {NoteStep::kRelease, 0, note}; }
inline NoteStep render(int32_t frames = 64) { return {NoteStep::kRender, 0, frames}; }
inline NoteStep fadeKey(int32_t generator, int32_t key) { return {NoteStep::kFadeKey, generator, key}; }
inline NoteStep stop(int32_t generator) { return {NoteStep::kStop, generator}; }

// Applies the steps in order; returns the voice each start got (in start order).
inline std::vector<voice_t*> play(EngineTestHarness& engine, const std::vector<NoteStep>& steps)
{
    std::vector<voice_t*> started;
    for (size_t i = 0; i < steps.size(); ++i) {
        const NoteStep& step = steps[i];
        switch (step.kind) {
        case NoteStep::kStart:
            started.push_back(engine.startNote(step.generator, step.key, step.slotLimit, 0, step.extra));
            EXPECT_NE(started.back(), nullptr) << "step " << i;
            break;
        case NoteStep::kRelease:
            engine.releaseNote(started.at(static_cast<size_t>(step.key)));
            break;
        case NoteStep::kRender:
            engine.renderSubBlock(step.key);
            break;
        case NoteStep::kFadeKey:
            engine.pool().fadeVoicesOfKey(step.generator, step.key);
            break;
        case NoteStep::kStop:
            engine.pool().stopVoicesOfOwner(step.generator);
            break;
        }
        const std::string faults = checkPoolInvariants(engine.pool());
        EXPECT_TRUE(faults.empty()) << "after step " << i << ": " << faults;
    }
    return started;
}

inline std::vector<int32_t> positions(const VoiceList& list)
{
    std::vector<int32_t> result;
    for (uint64_t i = 0; i < list.count; ++i)
        result.push_back(list.items[i]->poolPosition);
    return result;
}

}  // namespace enginetest
