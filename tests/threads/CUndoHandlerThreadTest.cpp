/*
 * Records four kinds of undo step through the handler, then undoes and redoes them over and over
 * while a second thread renders the engine. Each recorded edit is bracketed by a begin and an end
 * call, and the engine is changed between the two. The undo manager then replays the resulting
 * steps by index. The render thread starts only after recording and is joined before the final
 * state is read, so the replay is the part that runs beside it.
 */
#include "source/editor/CUndoHandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "framework/IProcessContext.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/arpeggiator/CMultiModeArpPattern.h"
#include "source/engine/arpeggiator/CPatternArpeggiator.h"
#include "source/engine/trancegate/CTranceGateModule.h"
#include "source/presets/CUndoManager.h"
#include "support/engine/EngineTestHarness.h"

namespace {

// The host renders with keys held while the editor undoes and redoes arpeggiator pattern,
// arpeggiator preset, trance-gate and oscillator steps: each lands between two blocks, the
// output stays finite and the thread sanitizer sees no race.
TEST(CUndoHandlerThreads, ModuleStepsUndoneAndRedoneWhileTheHostRenders)
{
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    CUndoHandler& handler = *core.getUndoHandler();
    CUndoManager& undo = engine.undo();
    undo.clear();
    CPatternArpeggiator& arp = *engine.dispatcher().getPatternArpeggiator(0);
    CTranceGateModule& gate = *engine.dispatcher().getTranceGateModule(0);

    ArpPatternUndoRecord* pattern = handler.beginArpPatternEdit(0);
    // Spreads the 40 events over patterns 0 to 3, ten in each, at times from 0 to 9.75 and with
    // keys from 60 to 71.
    for (int32_t i = 0; i < 40; ++i)
        arp.getPattern().addEvent(i % 4, 0.25 * i, 0.5, 60 + i % 12, 0.8f);
    ASSERT_NE(handler.endArpPatternEdit(0, pattern, "Add events"), nullptr);
    ASSERT_NE(handler.modulePresetChanged(0, "/missing/Up.arpPreset", "Arp preset changed"), nullptr);
    TranceGateUndoRecord* steps = handler.beginTranceGateEdit(0);
    TranceGateStep off;
    off.on = false;
    // Every third step is switched off, beginning with step 0, which is the one looked at after
    // the last redo.
    for (int32_t i = 0; i < kTGMaxSteps; i += 3)
        storeTranceGateStep(gate.getEngine().stepsLeft[i], off);
    ASSERT_NE(handler.endTranceGateEdit(0, steps), nullptr);
    handler.beginOscillatorEdit(0);
    if (Ostra::IPluginParameter* volume = core.getModuleParameter(3, 0, 0))
        volume->setNormalized(0.4, 1);
    ASSERT_NE(handler.endOscillatorEdit(0, "OSC1 volume"), nullptr);
    // The index of the newest step is where each redo run has to end.
    const int32_t last = undo.getCurrentIndex();

    core.switchArpeggiator(0, 0, true);
    core.playKeyboardNote(60, 1.0f);
    core.playKeyboardNote(64, 1.0f);

    std::atomic<bool> done{false};
    std::atomic<int32_t> badSamples{0};
    std::thread audio([&] {
        std::vector<std::vector<float>> buffers(CQuorvel::kNumChannels, std::vector<float>(128));
        std::vector<float*> pointers;
        // The pointers are collected once the buffers have their final size, so they stay valid
        // for the whole render loop.
        for (auto& buffer : buffers)
            pointers.push_back(buffer.data());
        while (!done.load()) {
            Ostra::CProcessContext context(nullptr, 0, pointers.data(), CQuorvel::kNumChannels, nullptr, 128);
            core.process(&context);
            for (float sample : buffers[0])
                if (!std::isfinite(sample))
                    ++badSamples;
        }
    });
    for (int32_t round = 0; round < 6; ++round) {
        // Goes back to the start and then applies the steps in the order they were recorded, so
        // every round ends in the state it began with.
        undo.undoToStep(0);
        for (int32_t i = 0; i <= last; ++i)
            undo.applyStep(i);
    }
    done = true;
    audio.join();

    EXPECT_EQ(badSamples.load(), 0);
    EXPECT_EQ(undo.getCurrentIndex(), last);
    // Summed over all patterns, so events lost or doubled by a replay show up wherever they were.
    size_t events = 0;
    for (int32_t p = 0; p < CArpSequence::kNumPatterns; ++p)
        events += arp.getPattern().getEvents(p).size();
    EXPECT_EQ(events, 40u) << "the redone pattern";
    EXPECT_FALSE(gate.getEngine().stepsLeft[0].on);
}

}  // namespace
