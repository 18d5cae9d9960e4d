#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CORE/Lock.h"
#include "source/editor/fx/CFXImpulseEditor.h"
#include "source/fx/CImpulseLoader.h"
#include "source/fx/effects/CFXImpulse.h"
#include "source/presets/CConfigStore.h"
#include "support/FXEditorOperationRecorder.h"
#include "support/ImpulseTestSupport.h"
#include "support/TestSupport.h"

namespace {

std::string writeImpulse(const std::filesystem::path& folder, const std::string& name, int32_t frames, int32_t spike)
{
    std::vector<float> left(size_t(frames), 0.0f);
    left[size_t(spike)] = 1.0f;
    const fxtest::Bytes bytes = fxtest::floatWav(44100, left, left);
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// The audio thread renders under the processing lock, as the host's render does, while the
// editor's thread loads and rebuilds impulses (the engine takes the lock for the exchange) and
// a restoring thread sets states at the same time; the editor hears the restores on the
// restoring thread.
TEST(CFXImpulseThread, LoadsRebuildsAndRestoresBesideTheRender)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("qv-impulse-threads");
    CConfigStore::registerSetting("ContentLocation", folder.string().c_str(), "", 0, nullptr);
    Core::Threads::Lock lock;
    ASSERT_TRUE(Core::Threads::create_lock(lock));
    testsupport::FXEditorOperationRecorder operations;
    {
        CFXImpulse* effect = new CFXImpulse();
        effect->setLock(&lock);
        effect->setBlockSize(64);
        effect->setSampleRate(48000.0f);
        effect->createEditor();
        auto* editor = dynamic_cast<Merra::CFXImpulseEditor*>(effect->getEditor());
        ASSERT_NE(editor, nullptr);
        const std::string files[2] = {writeImpulse(folder, "short.wav", 2000, 10),
                                      writeImpulse(folder, "long.wav", 20000, 500)};
        effect->getProperty(CFXImpulse::kImpulsePitch)->setValue(-6.0f);
        effect->loadImpulse(files[1].c_str());
        void* data = nullptr;
        int32_t size = 0;
        effect->getChunk(&data, &size);
        const std::vector<uint8_t> state(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);

        std::atomic<bool> done{false};
        std::atomic<bool> loading{false};
        std::atomic<int> blocks{0};
        std::atomic<bool> finite{true};
        std::thread audio([&] {
            std::vector<float> in(64), outL(64), outR(64);
            float* inputs[2] = {in.data(), in.data()};
            float* outputs[2] = {outL.data(), outR.data()};
            for (int n = 0; !done.load() || blocks.load() < 50; ++n) {
                for (size_t i = 0; i < in.size(); ++i)
                    in[i] = std::sin(0.05f * float(n * 64 + int(i)));
                Core::Threads::ScopedLock guard(&lock);
                // While a state is restored the host renders silence without the effect.
                if (loading.load())
                    continue;
                effect->process(inputs, outputs, nullptr, 64);
                for (size_t i = 0; i < outL.size(); ++i)
                    if (!std::isfinite(outL[i]) || !std::isfinite(outR[i]))
                        finite = false;
                blocks.fetch_add(1);
            }
        });
        std::thread::id restorer;
        std::thread restoring([&] {
            restorer = std::this_thread::get_id();
            // As the host restores: renders pause (a render under way ends first), the state is
            // set without the processing lock, then renders go on.
            for (int round = 0; round < 4; ++round) {
                loading = true;
                { Core::Threads::ScopedLock guard(&lock); }
                effect->setChunk(state.data(), int32_t(state.size()));
                loading = false;
            }
        });
        // The properties themselves are not for two threads at once: only the impulse work
        // runs beside the restores.
        for (int round = 0; round < 4; ++round) {
            effect->loadImpulse(files[round % 2].c_str());
            effect->onParameterEditEnd(round % 2 == 0 ? CFXImpulse::kImpulsePitch : CFXImpulse::kEnvAttackLevel);
        }
        restoring.join();
        done = true;
        audio.join();

        EXPECT_TRUE(finite.load());
        EXPECT_GE(blocks.load(), 50);
        EXPECT_FALSE(effect->getEngine().hasFailed());
        // Every restore refreshed the editor; the last call of a restore came from its thread
        // unless a later load on this thread came after it.
        const std::vector<std::string> calls =
            operations.of(editor, {"updateScope:", "setImpulseName:", "showLoadError"});
        EXPECT_EQ(calls.size(), size_t(2 * (1 + 4 + 4 + 4)));
        EXPECT_TRUE(operations.lastThreadOf(editor) == restorer ||
                    operations.lastThreadOf(editor) == std::this_thread::get_id());
        effect->forget();
    }
    Core::Threads::destroy_lock(lock);
    std::filesystem::remove_all(folder);
}

}  // namespace
