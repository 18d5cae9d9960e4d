#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "CORE/Lock.h"
#include "source/fx/libFXDelay.h"

namespace {

using libFX_Quorvel::libFXDelay;

// The audio thread processes under the processing lock, as the effect host does, while another
// thread changes times, patterns, types and sizes: buffers grow and lengths change between blocks.
TEST(libFXDelayThread, ParameterChangesLandBetweenBlocks)
{
    Core::Threads::Lock lock;
    ASSERT_TRUE(Core::Threads::create_lock(lock));
    {
        libFXDelay block;
        block.setSharedLock(&lock);
        block.setMaxBlockSize(64);
        block.setParameter(libFXDelay::kModDepth, 0.3f);
        block.setParameter(libFXDelay::kFeedback, 0.7f);
        block.setParameter(libFXDelay::kMix, 0.5f);

        std::atomic<bool> done{false};
        std::atomic<bool> finite{true};
        // Pacing counters only: relaxed, so that they order none of the two threads' other accesses
        // and the sanitizer still sees every unguarded one.
        std::atomic<int> rendered{0};
        std::atomic<int> rounds{0};
        constexpr auto kRelaxed = std::memory_order_relaxed;
        std::thread audio([&] {
            std::vector<float> inL(64), inR(64), outL(64), outR(64);
            // At least a few rounds of changes, however late the other thread starts.
            for (int b = 0; b < 250 || (rounds.load(kRelaxed) < 3 && b < 2500); ++b) {
                for (int i = 0; i < 64; ++i) {
                    inL[i] = std::sin(0.05f * float(b * 64 + i));
                    inR[i] = -inL[i];
                }
                float* in[2] = {inL.data(), inR.data()};
                float* out[2] = {outL.data(), outR.data()};
                Core::Threads::lock(lock);
                if (b % 50 == 7)
                    block.onNote(b % 64);
                block.setTempo(b % 100 < 50 ? 120.0f : 97.0f);
                block.process(in, out, 64, 0.0);
                const bool running = block.getEngine().getTailSamples();
                Core::Threads::unlock(lock);
                (void)running;
                for (int i = 0; i < 64; ++i)
                    if (!std::isfinite(outL[i]) || !std::isfinite(outR[i]))
                        finite = false;
                rendered.fetch_add(1, kRelaxed);
            }
            done = true;
        });
        for (int round = 0; !done; ++round) {
            // One round per played block: back to back, growing the ring would starve the audio
            // thread of the lock, and the run would take minutes under the thread sanitizer.
            const int due = rendered.load(kRelaxed) + 1;
            while (!done && rendered.load(kRelaxed) < due)
                std::this_thread::yield();
            const float growing = 50.0f + float(round % 40) * 60.0f;  // up to 2.4 s: the ring grows
            block.setParameter(libFXDelay::kTime, growing);
            block.setParameter(libFXDelay::kType, float(round % 10));
            block.setParameter(libFXDelay::kTimeSynced, float(round % 18));
            block.setParameter(libFXDelay::kSwing, round % 3 == 0 ? -1.0f : 0.4f);
            block.setParameter(libFXDelay::kWidth, 0.5f);
            block.setParameter(libFXDelay::kFeedbackKill, round % 7 == 0 ? 1.0f : 0.0f);
            block.setParameter(libFXDelay::kLPF, 2000.0f + float(round % 5) * 4000.0f);
            block.setParameter(libFXDelay::kShift, round % 2 ? 0.5f : -0.5f);
            block.resetTail();
            if (round % 11 == 0)
                block.setMaxBlockSize(64 + round % 3);
            rounds.fetch_add(1, kRelaxed);
        }
        audio.join();
        EXPECT_TRUE(finite.load());
        EXPECT_GE(rounds.load(), 3);
    }
    Core::Threads::destroy_lock(lock);
}

}  // namespace
