#include "source/engine/drumkit/CDrumKitSequencer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CORE/CDataStore.h"
#include "framework/IProcessContext.h"
#include "framework/MidiRecord.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/drumkit/CDrumKitModule.h"
#include "support/TestSupport.h"
#include "support/engine/EngineTestHarness.h"

// The editor loads stored patterns (undo steps, sequence files) and imports MIDI files while the
// host plays the pattern: the audio thread always walks a whole list, sees the clock's settings
// change only between blocks, and the output stays finite.
namespace {

Ostra::MidiRecord noteOn(int32_t frame, uint8_t key)
{
    Ostra::MidiRecord record;
    record.frameOffset = frame;
    record.bytes[0] = 0x90;
    record.bytes[1] = key;
    record.bytes[2] = 100;
    return record;
}

DrumKitSlot constantSample(float level, int32_t frames)
{
    DrumKitSlot record;
    record.left = new float[size_t(frames)];
    record.right = new float[size_t(frames)];
    std::fill(record.left, record.left + frames, level);
    std::fill(record.right, record.right + frames, level);
    record.length = frames;
    record.sampleRate = 44100.0f;
    return record;
}

TEST(CDrumKitSequencerThreads, LoadsAndImportsWhileThePatternPlays)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("drum-seq-threads");
    const std::string midiPath = (folder / "beat.mid").string();

    Core::CDataStore straight(0);
    Core::CDataStore triplet(0);
    {
        CDrumKitSequencer source;
        for (int32_t i = 0; i < 16; ++i)
            source.addEvent(0.25 * i, i % 3, 1.0f);
        source.setShuffle(0.3f);  // reaches the core's global shuffle at each load
        source.saveState(&straight);
        ASSERT_EQ(source.exportToMidiFile(midiPath.c_str()).code, 0);
        source.resetToDefaults();
        source.setParameterValue(CDrumKitSequencer::kSpeed, 6.0f / 7.0f);
        source.setParameterValue(CDrumKitSequencer::kLength, 3.0f / 15.0f);
        for (int32_t i = 0; i < 9; ++i)
            source.addEvent(i / 3.0, 0, 0.5f)->flam = 3;
        source.saveState(&triplet);
    }

    enginetest::EngineTestHarness engine;
    CQuorvel& core = engine.core();
    for (int32_t g = 0; g < 8; ++g)
        engine.oscillator(g).setActive(false);
    for (int32_t s = 0; s < 3; ++s)
        core.getDrumKitModule()->setSlotSample(s, constantSample(0.2f, 2000));
    core.setDrumKitRouteFlag(true);
    CDrumKitSequencer& sequencer = *core.getDrumKitSequencer();

    constexpr int32_t kFrames = 256;
    std::vector<std::vector<float>> buffers(CQuorvel::kNumChannels, std::vector<float>(kFrames));
    std::vector<float*> pointers;
    for (auto& buffer : buffers)
        pointers.push_back(buffer.data());

    std::atomic<bool> done{false};
    std::atomic<int32_t> loads{0};
    std::thread editor([&] {
        for (int32_t n = 0; !done.load(); ++n) {
            switch (n % 3) {
            case 0: sequencer.loadState(&straight, 0, 0); break;
            case 1: sequencer.loadState(&triplet, 0, 0); break;
            default: (void)sequencer.importFromMidiFile(midiPath.c_str()); break;
            }
            ++loads;
        }
    });

    int32_t notFinite = 0;
    int32_t soundingBlocks = 0;
    for (int32_t block = 0; block < 300; ++block) {
        // An import lets go of the trigger key; it goes down again at once.
        Ostra::MidiList events{noteOn(0, 36)};
        core.processMidi(events);
        Ostra::CProcessContext context(nullptr, 0, pointers.data(), 2 * CQuorvel::kNumOutputPairs, nullptr, kFrames);
        core.process(&context);
        float peak = 0.0f;
        for (int32_t c = 0; c < 2; ++c)
            for (float v : buffers[size_t(c)]) {
                if (!std::isfinite(v))
                    ++notFinite;
                else
                    peak = std::max(peak, std::fabs(v));
            }
        if (peak > 1e-3f)
            ++soundingBlocks;
    }
    done = true;
    editor.join();

    EXPECT_EQ(notFinite, 0);
    EXPECT_GT(loads.load(), 0);
    EXPECT_GT(soundingBlocks, 0);
    const int32_t n = sequencer.getNumEvents();
    EXPECT_TRUE(n == 16 || n == 9) << n;
    std::filesystem::remove_all(folder);
}

}  // namespace
