#pragma once

// The matrix of the engine harness with sources and targets whose values the tests own, and
// slots made the way the preset reader makes them.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "source/modmatrix/CModHandler.h"
#include "support/engine/EngineTestHarness.h"

namespace modtest {

// Values a source or target points at; 81 entries cover a per-voice source's global slot.
struct Values {
    float value[81] = {};
    float offset[81] = {};
    int32_t voiceIndex = 0;
    int32_t callbacks = 0;
};

// An engine whose matrix the test fills.
class MatrixWorld {
public:
    CModHandler& matrix() { return engine.matrix(); }

    Values& newValues()
    {
        storage.emplace_back();
        return storage.back();
    }

    mod_source_t* addSource(const char* name, const char* group = "LFO", bool perVoice = false,
                            CBasicModule* owner = nullptr, int32_t orderNumber = 0)
    {
        Values& v = newValues();
        mod_source_t* source = createModSource(owner, name, name, v.value, &v, 0, orderNumber, nullptr);
        source->perVoice = perVoice ? 1 : 0;
        source->voiceIndex = perVoice ? &v.voiceIndex : nullptr;
        matrix().registerSource(source, group);
        return source;
    }

    mod_target_t* addTarget(const char* name, const char* group = "FILTER 1", bool perVoice = false,
                            CBasicModule* owner = nullptr, int32_t defaultMode = 0, int32_t orderNumber = 0)
    {
        Values& v = newValues();
        mod_target_t* target = createModTarget(owner, name, name, v.value, &v, -1, orderNumber, &countCallback);
        return registered(target, v, group, perVoice, defaultMode);
    }

    // A target shown under its own name, with the naming given.
    mod_target_t* addTargetNamed(const char* name, const char* displayName, const ModTargetNaming& naming = {},
                                 const char* group = "FILTER 1")
    {
        Values& v = newValues();
        mod_target_t* target = createModTarget(nullptr, name, displayName, v.value, &v, -1, 0, &countCallback, naming);
        return registered(target, v, group, false, 0);
    }

    mod_target_t* registered(mod_target_t* target, Values& v, const char* group, bool perVoice, int32_t defaultMode)
    {
        target->offsets = v.offset;
        target->perVoice = perVoice ? 1 : 0;
        target->defaultSlotMode = defaultMode;
        matrix().registerTarget(target, group);
        return target;
    }

    static Values& valuesOf(const mod_source_t* source) { return *static_cast<Values*>(source->callbackArgument); }
    static Values& valuesOf(const mod_target_t* target) { return *static_cast<Values*>(target->userData); }

    // A slot as a stored preset describes it; returns its index.
    int32_t route(mod_source_t* source, mod_target_t* target, float strength = 1.0f, float inertia = 0.0f,
                  int32_t mode = 0, int32_t state = 1)
    {
        mod_slot_description_t description{state, strength, 0, inertia, mode, source, target};
        return matrix().assignSlotFromRecord(description);
    }

    static void countCallback(mod_target_t* target) { ++valuesOf(target).callbacks; }

    // Declared first: the records point into it, so it outlives the engine.
    std::deque<Values> storage;
    enginetest::EngineTestHarness engine;
};

class MatrixFixture : public ::testing::Test, public MatrixWorld {};

// The default shape's response to 0.5: 0.5 * 511 / 512.
constexpr float kShapedHalf = 0.4990234375f;

}  // namespace modtest
