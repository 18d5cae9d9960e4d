/*
 * Builds a modulation matrix with sources, targets and modules, then lets one thread edit it at
 * random while the main thread evaluates it under the processing lock. The editor calls the matrix
 * without taking that lock itself, so the matrix has to guard its own tables. The main loop goes
 * on until the edits are done and at least 200 blocks have run.
 */
#include "source/modmatrix/CModHandler.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "CORE/Lock.h"
#include "source/engine/modules/ModuleType.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/TestModule.h"

namespace {

constexpr int32_t kEdits = 400;
constexpr int32_t kModules = 3;

std::atomic<int32_t> targetCallbacks{0};
std::atomic<int32_t> blockCallbacks{0};
// Relaxed counting sets up no order between the threads, so the counters cannot hide a race from
// the sanitizer.
void countTarget(mod_target_t*) { targetCallbacks.fetch_add(1, std::memory_order_relaxed); }
void countBlock(int32_t, void*) { blockCallbacks.fetch_add(1, std::memory_order_relaxed); }

// Values the records point at; they outlive the engine, whose teardown clears the sources.
struct Storage {
    float sourceValues[4][81] = {};
    float targetValues[4][80] = {};
    float targetOffsets[4][80] = {};
    float moduleValues[kModules][80] = {};
    float moduleOffsets[kModules][80] = {};
    float moduleOutputs[kModules] = {};
    int32_t voiceIndex = 95;  // the global slot
    std::unique_ptr<enginetest::TestModule> modules[kModules];
};

}  // namespace

// The editor's thread runs every slot edit, accessor and listener reaction in a seeded random
// order while the audio thread evaluates blocks and voice starts under the processing lock. The
// sanitizers see no race and no evaluation of a freed table; both threads make progress.
TEST(CModHandlerThreads, EditingWhileEvaluatingIsSafe)
{
    // Declared before the engine because locals are destroyed in reverse order: the engine goes
    // first, while the values and modules it points at still exist.
    Storage storage;
    enginetest::EngineTestHarness engine;
    CModHandler& matrix = engine.matrix();

    std::vector<mod_source_t*> sources;
    std::vector<mod_target_t*> targets;
    for (int32_t i = 0; i < 4; ++i) {
        for (float& v : storage.sourceValues[i])
            v = 0.25f * float(i + 1);
        char name[32];
        std::snprintf(name, sizeof(name), "SRC_%i", i);
        mod_source_t* source = createModSource(nullptr, name, name, storage.sourceValues[i], nullptr, 0, i,
                                               i == 0 ? countBlock : nullptr);
        // Sources 1 and 3 are per voice and read their index through a pointer into the storage; 0
        // and 2 have none.
        source->perVoice = i % 2;
        source->voiceIndex = i % 2 ? &storage.voiceIndex : nullptr;
        matrix.registerSource(source, "LFO");
        sources.push_back(source);

        std::snprintf(name, sizeof(name), "TGT_%i", i);
        mod_target_t* target =
            createModTarget(nullptr, name, name, storage.targetValues[i], nullptr, -1, i, countTarget);
        target->offsets = storage.targetOffsets[i];
        // i / 2 and i % 2 together give the four targets every pairing of the two settings: target
        // 2 is per voice with mode 0, target 3 per voice with mode 1.
        target->perVoice = i / 2;
        target->defaultSlotMode = i % 2;
        matrix.registerTarget(target, "FILTER 1");
        targets.push_back(target);
    }
    for (int32_t k = 0; k < kModules; ++k) {
        storage.modules[k] = std::make_unique<enginetest::TestModule>("TEST %i", kModuleSample, k);
        CBasicModule* owner = storage.modules[k].get();
        char name[32];
        std::snprintf(name, sizeof(name), "TM_%i_T", k + 1);
        mod_target_t* target = createModTarget(owner, name, name, storage.moduleValues[k], nullptr, -1, 0, countTarget);
        target->offsets = storage.moduleOffsets[k];
        target->perVoice = 1;
        matrix.registerTarget(target, "TEST");
        targets.push_back(target);
        std::snprintf(name, sizeof(name), "TM_%i_S", k + 1);
        storage.moduleOutputs[k] = 0.5f;
        mod_source_t* source =
            createModSource(owner, name, name, &storage.moduleOutputs[k], nullptr, 0, 0, nullptr);
        matrix.registerSource(source, "TEST");
        sources.push_back(source);
    }
    // Both lists hold seven entries, four plain and three owned by modules. The eighth call, i =
    // 7, wraps to the first source and target again and so repeats a pair with the reuse flag.
    for (int32_t i = 0; i < 8; ++i)
        matrix.addRoute(sources[i % sources.size()], targets[i % targets.size()], CModHandler::kAddRouteReuse);
    std::array<voice_t*, 2> voices = {engine.startNote(0, 60, 32), engine.startNote(0, 64, 32)};
    ASSERT_NE(voices[0], nullptr);
    ASSERT_NE(voices[1], nullptr);

    std::atomic<bool> done{false};
    std::atomic<int32_t> edits{0};
    std::thread editor([&] {
        // The fixed seed repeats the same random numbers on each run; how the two threads
        // interleave still varies.
        std::mt19937 random(20261217);
        // Gives 0 to n - 1. n must be above zero, since the modulo has no result for zero.
        auto pick = [&](int32_t n) { return int32_t(random() % uint32_t(n)); };
        auto anyTarget = [&]() -> mod_target_t* {
            // With seven targets k runs from 0 to 9: 0 to 6 pick a registered target, 7 gives
            // null, and 8 and 9 take a strength target, so that routes may also modulate other
            // routes.
            const int32_t k = pick(int32_t(targets.size()) + 3);
            if (k < int32_t(targets.size()))
                return targets[k];
            return k == int32_t(targets.size()) ? nullptr : matrix.getStrengthTarget(pick(8));
        };
        // Null becomes -1, so edits that clear a slot's target are part of the mix.
        auto indexOf = [&](const mod_target_t* t) { return t ? matrix.findTargetIndexByName(t->name) : -1; };
        for (int32_t e = 0; e < kEdits; ++e) {
            const int32_t count = matrix.getNumSlots();
            // One past the last slot is a possible draw: with 5 slots the result is 0 to 5, and 5
            // names no existing slot.
            const int32_t slot = pick(count + 1);
            CBasicModule* module = storage.modules[pick(kModules)].get();
            // Above 24 slots every edit is a removal until the count is back at 24, which keeps
            // the matrix from growing with the number of edits. Otherwise the 15 cases are equally
            // likely.
            switch (count > 24 ? 3 : pick(15)) {
            case 0: {
                mod_source_t* s = pick(5) ? sources[pick(int32_t(sources.size()))] : nullptr;
                matrix.setSlotSource(slot, s ? matrix.findSourceIndexByName(s->name) : -1);
                break;
            }
            case 1:
                matrix.setSlotTarget(slot, indexOf(anyTarget()));
                break;
            case 2:
                matrix.addRoute(pick(6) ? sources[pick(int32_t(sources.size()))] : nullptr, anyTarget(),
                                pick(2) ? CModHandler::kAddRouteReuse : 0);
                break;
            case 3:
                // An empty matrix still gets a removal, of slot 0, because the maximum keeps the
                // draw's range at one or more.
                matrix.removeSlot(pick(std::max(count, 1)), pick(2) != 0);
                break;
            case 4:
                matrix.setSlotState(slot, pick(3) != 0);
                break;
            case 5:
                matrix.setSlotMode(slot, pick(2));
                break;
            case 6:
                // Strengths run from -1.00 to 1.00 in steps of 0.01: a draw of 150 gives 0.5.
                matrix.setSlotStrength(slot, float(pick(201) - 100) / 100.0f);
                break;
            case 7:
                matrix.setSlotInertia(slot, float(pick(101)) / 100.0f);
                break;
            case 8:
                // The module's own state changes before the matrix is told, and activation below
                // keeps the same order.
                module->setActive(false);
                matrix.moduleDeactivated(module, "NULL");
                break;
            case 9:
                module->setActive(true);
                matrix.moduleActivated(module, "Added");
                break;
            case 10:
                // Only the matrix hears of a removal. The storage keeps the module alive, so later
                // edits can name it again.
                matrix.moduleRemoved(module, "NULL");
                break;
            case 11:
                // The replacement is drawn on its own, so a module is at times replaced by itself.
                matrix.moduleReplaced(module, storage.modules[pick(kModules)].get(), "NULL");
                break;
            case 12:
                matrix.sortGroupTargets();
                break;
            case 13:
                matrix.rebuildRouteTable();
                break;
            default:
                (void)matrix.findFreeSlot();
                (void)matrix.getSlotMode(slot);
                (void)matrix.findSourceByFormat("SRC_%i", pick(4));
                (void)matrix.findTarget(-1, -1, -1);
                break;
            }
            edits.fetch_add(1, std::memory_order_relaxed);
        }
        done = true;
    });

    int32_t evaluated = 0;
    for (int32_t block = 0; !done.load() || block < 200; ++block) {
        {
            // One hold of the lock covers the block, the voice and the look at the route table. It
            // is released before the yield, so an edit waiting for it can get in between blocks.
            Core::Threads::ScopedLock guard(engine.core().getProcessingLock());
            matrix.processBlock(64);
            matrix.processVoice(voices[block % 2], block);
            evaluated += matrix.getRouteTable() ? 1 : 0;
        }
        std::this_thread::yield();
    }
    editor.join();
    EXPECT_EQ(edits.load(), kEdits);
    EXPECT_GT(evaluated, 0);
    EXPECT_LE(matrix.getNumSlots(), 256);
}
