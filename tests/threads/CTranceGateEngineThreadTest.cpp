#include "source/engine/trancegate/CTranceGateEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <latch>
#include <thread>
#include <vector>

namespace {

// Renders the first blocks of a fresh engine: an attack from silence reads the table.
std::vector<float> firstBlocks()
{
    CTranceGateEngine gate;
    gate.disableRestartRamp();
    gate.setContour(1.0f);
    gate.setEnabled(true);
    gate.restartAtStep(0, false);
    std::vector<float> left(256), right(256);
    for (int32_t block = 0; block < 4; ++block) {
        float* out[2] = {left.data() + 64 * block, right.data() + 64 * block};
        gate.render(out, 64);
    }
    return left;
}

double tableError()
{
    const float* table = tgRaisedCosineTable();
    double worst = 0.0;
    for (int32_t i = 0; i < kTGRaisedCosineSize; ++i)
        worst = std::max(worst, std::fabs(table[i] - (1.0 - std::cos(M_PI * i / kTGRaisedCosineSize)) / 2.0));
    return worst;
}

}  // namespace

// Two engines on two threads render their first blocks at the same moment: both see the whole
// raised-cosine table, and so render the same curve.
TEST(CTranceGateEngineThreads, FirstRendersOnTwoThreadsReadAWholeTable)
{
    std::latch start(2);
    std::vector<float> curves[2];
    double errors[2] = {1.0, 1.0};
    auto run = [&](int32_t k) {
        start.arrive_and_wait();
        curves[k] = firstBlocks();
        errors[k] = tableError();
    };
    std::thread a(run, 0);
    std::thread b(run, 1);
    a.join();
    b.join();
    EXPECT_LT(errors[0], 1e-6);
    EXPECT_LT(errors[1], 1e-6);
    EXPECT_EQ(curves[0], curves[1]);
    EXPECT_EQ(curves[0][0], 0.0f);
    EXPECT_NEAR(curves[0][44], 0.5f, 0.02f);
    EXPECT_EQ(curves[0][200], 1.0f);
}

// The editor writes step records and syncs the tables and reads the play state while the audio
// thread renders: no lock, no race, and every gain stays a gain.
TEST(CTranceGateEngineThreads, EditorEditsStepsWhileTheAudioThreadRenders)
{
    CTranceGateEngine gate;
    gate.channelMode = 0;
    gate.setSpeedIndex(1);
    gate.setShuffle(0.5f);
    gate.setEnabled(true);
    std::atomic<bool> done{false};
    std::atomic<int32_t> badStates{0};
    std::atomic<int32_t> edits{0};

    std::thread editor([&] {
        int32_t n = 0;
        while (!done.load()) {
            TranceGateStep step;
            step.on = n % 3 != 0;
            step.level = float(n % 10) / 10.0f;
            step.tie = n % 4 == 1;
            step.tieLevel = 0.5f;
            storeTranceGateStep(gate.stepsLeft[n % 32], step);
            syncTranceGatePattern(gate);
            bool active = false;
            int32_t current = -1;
            float phase = -1.0f;
            gate.getPlayState(active, current, phase);
            if (current < 0 || current >= 32 || phase < 0.0f || phase >= 1.0f)
                ++badStates;
            ++n;
            ++edits;
        }
    });

    float left[64], right[64];
    std::fill(left, left + 64, 1.0f);
    std::fill(right, right + 64, 1.0f);
    float* out[2] = {left, right};
    int32_t outOfRange = 0;
    for (int32_t block = 0; block < 4000; ++block) {
        if (block % 500 == 0)
            gate.restartAtStep(block % 64, block % 1000 == 0);
        gate.render(out, 64);
        for (int32_t i = 0; i < 64; ++i)
            if (!(left[i] >= 0.0f && left[i] <= 1.0f) || left[i] != right[i])
                ++outOfRange;
    }
    while (edits.load() < 100)
        std::this_thread::yield();
    done = true;
    editor.join();
    EXPECT_EQ(outOfRange, 0);
    EXPECT_EQ(badStates.load(), 0);
}
