#include "source/engine/trancegate/CTranceGateEngine.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "trancegate/TranceGateTestSupport.h"

using tgtest::setStep;
using tgtest::startGate;

namespace {

// Uneven block sizes, so that runs start and end everywhere within steps and blocks.
constexpr int32_t kBlockSizes[] = {256, 1, 64, 7, 200, 33, 128, 3};

struct Rendered {
    std::vector<float> left;
    std::vector<float> right;
};

// Renders frames in the uneven blocks; midway applies the row's event (a legato restart, a speed or
// mix change) the way the owner would between two renders.
Rendered renderBlocks(CTranceGateEngine& engine, int32_t frames, const std::function<void(CTranceGateEngine&)>& event)
{
    Rendered out;
    out.left.assign(size_t(frames), -7.0f);
    out.right.assign(size_t(frames), -7.0f);
    int32_t done = 0;
    bool eventDone = false;
    for (int32_t b = 0; done < frames; ++b) {
        if (!eventDone && done >= frames / 2) {
            if (event)
                event(engine);
            eventDone = true;
        }
        const int32_t n = std::min(kBlockSizes[b % std::size(kBlockSizes)], frames - done);
        float* channels[2] = {out.left.data() + done, out.right.data() + done};
        engine.render(channels, n);
        done += n;
    }
    return out;
}

void expectSameBits(const std::vector<float>& fast, const std::vector<float>& full, const char* channel)
{
    for (size_t i = 0; i < full.size(); ++i)
        ASSERT_EQ(std::bit_cast<uint32_t>(fast[i]), std::bit_cast<uint32_t>(full[i]))
            << channel << " sample " << i << ": " << fast[i] << " against " << full[i];
}

void uniformPattern(CTranceGateEngine& gate, float level)
{
    for (int32_t i = 0; i < kTGMaxSteps; ++i)
        setStep(gate, i, true, level);
}

void variedPattern(CTranceGateEngine& gate)
{
    for (int32_t i = 0; i < 32; ++i)
        setStep(gate, i, i % 4 != 3, i % 3 == 0 ? 1.0f : 0.25f + 0.15f * float(i % 5), i % 7 == 5 ? 1 : 0, 0.7f);
    for (int32_t i = 0; i < 32; ++i) {
        TranceGateStep right;
        right.on = i % 3 != 1;
        right.level = i % 2 == 0 ? 1.0f : 0.6f;
        storeTranceGateStep(gate.stepsRight[i], right);
    }
}

}  // namespace

// Samples that repeat a settled state are filled instead of computed; the curves, the position and
// the state left behind must be those of computing every sample, to the bit, whatever the pattern,
// smoothing, gate, swing, ties, channels, fades and events.
TEST(CTranceGateEngineSteadyRuns, RenderTheSameBitsAsComputingEverySample)
{
    struct Row {
        const char* name;
        std::function<void(CTranceGateEngine&)> setUp;
        std::function<void(CTranceGateEngine&)> event;
    };
    const auto slowContour = [](CTranceGateEngine& g) { g.setContour(0.5f); };
    const Row rows[] = {
        {"held open, soft contour",
            [&](CTranceGateEngine& g) {
                uniformPattern(g, 1.0f);
                slowContour(g);
            },
            nullptr},
        {"held at a level, legato restart midway", [](CTranceGateEngine& g) { uniformPattern(g, 0.4f); },
            [](CTranceGateEngine& g) { g.restartAtStep(5, true); }},
        {"varied, hard edges", [](CTranceGateEngine& g) { variedPattern(g); }, nullptr},
        {"varied, slowest contour",
            [](CTranceGateEngine& g) {
                variedPattern(g);
                g.setContour(0.0f);
            },
            nullptr},
        {"half gate",
            [](CTranceGateEngine& g) {
                variedPattern(g);
                g.setGate(0.0f);
            },
            nullptr},
        {"swing at 1/16",
            [](CTranceGateEngine& g) {
                uniformPattern(g, 1.0f);
                g.setShuffle(0.6f);
                g.setSpeedIndex(tgtest::kSpeed16th);
                g.updateTiming();
            },
            nullptr},
        {"stereo, narrowed",
            [](CTranceGateEngine& g) {
                variedPattern(g);
                g.channelMode = 1;
                g.width = 0.3f;
            },
            nullptr},
        {"decay",
            [](CTranceGateEngine& g) {
                uniformPattern(g, 1.0f);
                g.decay = 0.5f;
            },
            nullptr},
        {"fade in after a delay",
            [](CTranceGateEngine& g) {
                variedPattern(g);
                g.delayIndex = 2;
                g.fadeIndex = 5;
                g.updateTiming();
            },
            nullptr},
        {"fade out",
            [](CTranceGateEngine& g) {
                uniformPattern(g, 0.5f);
                g.fadeIndex = 13;
                g.updateTiming();
            },
            nullptr},
        {"mix change midway",
            [&](CTranceGateEngine& g) {
                uniformPattern(g, 0.3f);
                slowContour(g);
            },
            [](CTranceGateEngine& g) { g.mix = 0.5f; }},
        {"speed change midway", [](CTranceGateEngine& g) { uniformPattern(g, 1.0f); },
            [](CTranceGateEngine& g) { g.pendingSpeedIndex = tgtest::kSpeed8th; }},
        {"switched off midway", [](CTranceGateEngine& g) { uniformPattern(g, 0.8f); },
            [](CTranceGateEngine& g) { g.setEnabled(false); }},
        // Changes between renders while a held gate rests on a run found before them.
        {"steps edited midway", [](CTranceGateEngine& g) { uniformPattern(g, 0.4f); },
            [](CTranceGateEngine& g) { uniformPattern(g, 0.9f); }},
        {"contour changed midway", [](CTranceGateEngine& g) { uniformPattern(g, 0.6f); },
            [](CTranceGateEngine& g) { g.setContour(0.2f); }},
        {"width changed midway",
            [](CTranceGateEngine& g) {
                variedPattern(g);
                g.channelMode = 1;
            },
            [](CTranceGateEngine& g) { g.width = 0.5f; }},
        {"pattern shortened midway", [](CTranceGateEngine& g) { variedPattern(g); },
            [](CTranceGateEngine& g) { g.stepCount = 5; }},
        {"decay set midway", [](CTranceGateEngine& g) { uniformPattern(g, 1.0f); },
            [](CTranceGateEngine& g) { g.decay = 0.3f; }},
        {"restart at the step playing", [](CTranceGateEngine& g) { uniformPattern(g, 0.7f); },
            [](CTranceGateEngine& g) { g.positionAtSamples(1000); }},
        // Changes that a run found in an earlier render must not outlive.
        {"gate narrowed midway", [](CTranceGateEngine& g) { uniformPattern(g, 0.7f); },
            [](CTranceGateEngine& g) { g.setGate(0.3f); }},
        {"shuffle set midway", [](CTranceGateEngine& g) { uniformPattern(g, 1.0f); },
            [](CTranceGateEngine& g) { g.setShuffle(0.6f); }},
        {"made stereo midway", [](CTranceGateEngine& g) { variedPattern(g); },
            [](CTranceGateEngine& g) { g.channelMode = 1; }},
        {"the playing step edited midway", [](CTranceGateEngine& g) { uniformPattern(g, 0.5f); },
            [](CTranceGateEngine& g) {
                TranceGateStep step = loadTranceGateStep(g.stepsLeft[g.currentStep]);
                step.level = 0.8f;
                storeTranceGateStep(g.stepsLeft[g.currentStep], step);
                syncTranceGatePattern(g);
            }},
    };
    constexpr int32_t kFrames = 3 * 88200;  // at "1/16" the 32 steps play through and on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CTranceGateEngine fast;
        startGate(fast, tgtest::kSpeed16th);
        // Mono unless the row says otherwise: a stereo run ends where either channel moves.
        fast.channelMode = 0;
        row.setUp(fast);
        CTranceGateEngine full = fast;
        full.steadyRuns = false;

        const Rendered a = renderBlocks(fast, kFrames, row.event);
        const Rendered b = renderBlocks(full, kFrames, row.event);
        expectSameBits(a.left, b.left, "left");
        expectSameBits(a.right, b.right, "right");
        EXPECT_EQ(fast.currentStep, full.currentStep);
        EXPECT_EQ(std::bit_cast<uint64_t>(fast.phase), std::bit_cast<uint64_t>(full.phase));
        EXPECT_EQ(fast.levelOutLeft, full.levelOutLeft);
        EXPECT_EQ(fast.levelOutRight, full.levelOutRight);
        EXPECT_EQ(fast.lastGainLeft, full.lastGainLeft);
        EXPECT_EQ(fast.lastGainRight, full.lastGainRight);
        EXPECT_EQ(fast.smoothedGainLeft, full.smoothedGainLeft);
        EXPECT_EQ(fast.mixSmoothed, full.mixSmoothed);
    }
}

// A gate held open on equal full steps settles at exactly unity and stays there.
TEST(CTranceGateEngineSteadyRuns, AHeldOpenGateStaysAtUnity)
{
    CTranceGateEngine gate;
    startGate(gate, tgtest::kSpeed16th);
    uniformPattern(gate, 1.0f);
    const Rendered r = renderBlocks(gate, 88200, nullptr);
    for (size_t i = 200; i < r.left.size(); ++i) {
        ASSERT_EQ(r.left[i], 1.0f) << "sample " << i;
        ASSERT_EQ(r.right[i], 1.0f) << "sample " << i;
    }
}
