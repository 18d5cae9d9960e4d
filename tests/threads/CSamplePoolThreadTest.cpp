#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "source/engine/CModuleDispatcher.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/engine/wavetable/CSamplePool.h"
#include "source/files/CMultiSample.h"
#include "source/files/WavWriter.h"
#include "support/TestSupport.h"
#include "support/engine/OscillatorVoiceRig.h"

// Loads, retains and releases of one file (and private copies of another) from two threads:
// the pool ends empty and every reference stays valid while held.
TEST(CSamplePoolThreads, TwoThreadsShareAndFreeCleanly)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("sample-pool-threads");
    const std::string shared = (folder / "tone.wav").string();
    const std::string copies = (folder / "copy.wav").string();
    std::vector<float> left = testsupport::sine(441.0, 44100.0, 1000, 0.5f);
    float* channels[2] = {left.data(), left.data()};
    Core::writeWavStereo16(shared.c_str(), channels, 1000, 44100.0f, nullptr, 0);
    Core::writeWavStereo16(copies.c_str(), channels, 1000, 44100.0f, nullptr, 0);

    CSamplePool pool;
    auto work = [&](const char* owner) {
        for (int i = 0; i < 40; ++i) {
            SamplePoolEntry* entry = pool.loadSample(shared.c_str(), owner, false, -1, -1);
            ASSERT_NE(entry, nullptr);
            pool.retainSample(entry, owner);
            SamplePoolEntry* own = pool.loadSample(copies.c_str(), owner, true, 0, 500);
            ASSERT_NE(own, nullptr);
            ASSERT_EQ(own->sample->zones[0]->numFrames, 500u);
            pool.releaseSample(entry, owner);
            if (i % 2 == 0)
                pool.releaseSampleByName(shared.c_str(), owner);
            else
                pool.releaseSample(entry->sample, owner);
            pool.releaseSampleEntry(own, owner);
        }
    };
    std::thread a(work, "OSC_RENDERER");
    std::thread b(work, "OSC_DISPLAY");
    a.join();
    b.join();
    EXPECT_EQ(pool.getNumEntries(), 0);
    std::filesystem::remove_all(folder);
}

// The dispatcher's "WORK" job on a thread of its own rebuilds a held voice's waves after a
// shape change made on another thread, between audio blocks.
TEST(OscillatorWorkerThreads, WorkJobRebuildsAHeldVoiceOnItsOwnThread)
{
    enginetest::OscillatorVoiceRig rig;
    rig.prepare(0);
    COscillator& osc = rig.oscillator(0);
    osc.setBasicShape(3);
    voice_t* voice = rig.startVoice(0, 69);
    for (int b = 0; b < 8; ++b)
        rig.renderBlock();
    std::thread gui([&] { osc.setBasicShape(0); });
    gui.join();
    const int32_t reloads = osc.getWaveReloads();
    std::thread worker([&] { rig.engine().dispatcher().onThreadMessage(CModuleDispatcher::kWorkJob, 0); });
    worker.join();
    EXPECT_EQ(osc.getWaveReloads(), reloads + 1);
    EXPECT_EQ(osc.tablesDirty, 0);
    const std::vector<float> after = rig.renderLeft(voice, 4);
    EXPECT_TRUE(testsupport::allFinite(after));
    EXPECT_GT(testsupport::peak(after), 0.2f);
}
