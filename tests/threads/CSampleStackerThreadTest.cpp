// Sample-stack slots emptied and filled on the GUI thread while the audio thread renders a held
// note on them: the delete takes the engine's locks in the engine's own order, so the thread
// sanitizer sees no lock-order inversion and no race on the slots.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/CoreProcessTestSupport.h"
#include "files/SampleFolderSupport.h"
#include "lib/Merra_CFrame.h"
#include "source/editor/osc/CSampleStackerButtons.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/oscillator/COscillator.h"
#include "support/SideThreadRounds.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"
#include "support/engine/MidiRecords.h"

TEST(CSampleStackerThread, DeletesBesideARenderingHeldNoteTakeTheLocksInTheEnginesOrder)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("qv-stacker-threads");
    std::string paths[3];
    for (int k = 0; k < 3; ++k) {
        paths[k] = (folder / ("layer" + std::to_string(k) + ".wav")).string();
        testsupport::writeFileBytes(paths[k],
                                    filestest::pcm16Wav({testsupport::sine(220.0 * (k + 1), 44100.0, 8000, 0.3f)}, 44100));
    }
    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    COscillator& osc = engine.oscillator(0);
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(engine.dispatcher().loadSample(0, paths[k].c_str(), k, false, -1, -1, 2).code, 0);
    ASSERT_EQ(osc.generatorMode, 1);
    {
        Merra::CFrame frame(Merra::CRect(0, 0, 100, 100), nullptr, nullptr);
        Ostra::MidiList notes({enginetest::midi(0, 0x90, 60, 110)});
        core.processMidi(notes);
        std::atomic<bool> audioDone{false};
        std::atomic<int32_t> deletes{0};
        std::thread audio([&] {
            enginetest::HostBlocks host(256);
            for (int b = 0; testsupport::roundsGoOnBeside(b, 80, deletes); ++b)
                host.process(core, 256);
            audioDone = true;
        });
        // A preset-load job refills the slots meanwhile; it takes the engine's lock before the
        // oscillator's, so a delete taking them the other way round would deadlock with it.
        std::thread loader([&] {
            while (!audioDone) {
                (void)engine.dispatcher().loadSample(0, paths[1].c_str(), 1, false, -1, -1, 2);
                (void)engine.dispatcher().loadSample(0, paths[2].c_str(), 2, false, -1, -1, 2);
                std::this_thread::yield();
            }
        });
        while (!audioDone) {
            Merra::CDeleteButton::deleteStackSlot(&core, 0, 1, &frame);
            ++deletes;
            std::this_thread::yield();
        }
        audio.join();
        loader.join();
        Merra::CDeleteButton::deleteStackSlot(&core, 0, 1, &frame);
        EXPECT_GT(deletes.load(), 0);
        EXPECT_EQ(osc.generatorMode, 1) << "emptying slots keeps the sample player";
        EXPECT_NE(osc.stackSlots[0], nullptr);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(engine.dispatcher().getStackSample(0, k), osc.stackSlots[k]) << k;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
