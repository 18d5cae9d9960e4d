#include "source/engine/trancegate/CTranceGateEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "source/engine/trancegate/TranceGateTables.h"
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

using RowEvent = std::function<void(CTranceGateEngine&)>;
// Renders block b of n frames, done frames into the render, into out.
using BlockRender = std::function<void(Rendered& out, int32_t b, int32_t done, int32_t n)>;

// Renders frames in the uneven blocks; midway applies the row's event (a legato restart, a speed or
// mix change) the way the owner would between two renders.
Rendered renderInBlocks(CTranceGateEngine& engine, int32_t frames, const RowEvent& event, const BlockRender& render)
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
        render(out, b, done, n);
        done += n;
    }
    return out;
}

// Each block straight into its place in the result.
Rendered renderBlocks(CTranceGateEngine& engine, int32_t frames, const RowEvent& event)
{
    return renderInBlocks(engine, frames, event, [&](Rendered& out, int32_t, int32_t done, int32_t n) {
        float* channels[2] = {out.left.data() + done, out.right.data() + done};
        engine.render(channels, n);
    });
}

// As a trance gate module renders: into one buffer pair every time, kept between renders, each
// block's gains copied out after its render. scribble writes over the buffers between renders
// and says so, as the module's release does.
Rendered renderInPlace(CTranceGateEngine& engine, int32_t frames, const RowEvent& event, bool scribble)
{
    std::vector<float> left(256, -7.0f);
    std::vector<float> right(256, -7.0f);
    bool kept = false;
    return renderInBlocks(engine, frames, event, [&](Rendered& out, int32_t b, int32_t done, int32_t n) {
        if (scribble && b % 3 == 2) {
            std::fill(left.begin(), left.end(), -3.0f);
            std::fill(right.begin(), right.end(), 0.5f);
            kept = false;
        }
        float* channels[2] = {left.data(), right.data()};
        engine.render(channels, n, kept);
        kept = true;
        std::copy_n(left.begin(), n, out.left.begin() + done);
        std::copy_n(right.begin(), n, out.right.begin() + done);
    });
}

void expectSameBits(const std::vector<float>& fast, const std::vector<float>& full, const char* channel)
{
    // One comparison of the whole run first: an assertion per sample cost more than the render
    // it checks. The loop names the first sample that differs.
    if (fast.size() == full.size() && std::memcmp(fast.data(), full.data(), full.size() * sizeof(float)) == 0)
        return;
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

struct Row {
    const char* name;
    RowEvent setUp;
    RowEvent event;
};

// Patterns, smoothing, gate, swing, ties, channels, fades and events, each with the change a row
// makes midway between two renders.
std::vector<Row> steadyRunRows()
{
    // Copied into the rows that use it: they outlive this call.
    const auto slowContour = [](CTranceGateEngine& g) { g.setContour(0.5f); };
    return {
        {"held open, soft contour",
            [slowContour](CTranceGateEngine& g) {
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
            [slowContour](CTranceGateEngine& g) {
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
}

// The row's gate at "1/16"; mono unless the row says otherwise: a stereo run ends where either
// channel moves.
CTranceGateEngine gateForRow(const Row& row)
{
    CTranceGateEngine gate;
    startGate(gate, tgtest::kSpeed16th);
    gate.channelMode = 0;
    row.setUp(gate);
    return gate;
}

// The same gate computing every sample.
CTranceGateEngine everySampleComputed(CTranceGateEngine gate)
{
    gate.steadyRuns = false;
    return gate;
}

}  // namespace

// Samples that repeat a settled state are filled instead of computed; the curves, the position and
// the state left behind must be those of computing every sample, to the bit, whatever the pattern,
// smoothing, gate, swing, ties, channels, fades and events.
TEST(CTranceGateEngineSteadyRuns, RenderTheSameBitsAsComputingEverySample)
{
    const std::vector<Row> rows = steadyRunRows();
    constexpr int32_t kFrames = 3 * 88200;  // at "1/16" the 32 steps play through and on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CTranceGateEngine fast = gateForRow(row);
        CTranceGateEngine full = everySampleComputed(fast);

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

// Rendered as a module renders, into the same kept buffers every block, a steady run that opens a
// block with the gains already there stores nothing; the gains must still be those of computing
// every sample, also where the caller wrote over the buffers and said so, and where a change
// between two renders moves the gains.
TEST(CTranceGateEngineSteadyRuns, KeptBuffersHoldTheSameBitsAsComputingEverySample)
{
    constexpr int32_t kFrames = 3 * 88200;
    for (const bool scribble : {false, true})
        for (const Row& row : steadyRunRows()) {
            SCOPED_TRACE(std::string(row.name) + (scribble ? ", buffers written over" : ""));
            CTranceGateEngine kept = gateForRow(row);
            CTranceGateEngine full = everySampleComputed(kept);

            // In place as well: samples a render leaves untouched keep what the buffers held.
            const Rendered a = renderInPlace(kept, kFrames, row.event, scribble);
            const Rendered b = renderInPlace(full, kFrames, row.event, scribble);
            expectSameBits(a.left, b.left, "left");
            expectSameBits(a.right, b.right, "right");
            EXPECT_EQ(std::bit_cast<uint64_t>(kept.phase), std::bit_cast<uint64_t>(full.phase));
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

// A gate left running through a long rest, at every speed, rendered as the module renders (64
// frames into kept buffers): each render goes on with the run of the one before, and after the
// rest the position, the state and the gains are those of a gate that computed every sample.
TEST(CTranceGateEngineSteadyRuns, ALongRestEndsWhereComputingEverySampleEnds)
{
    constexpr int32_t kRestFrames = 20 * 44100;
    for (int32_t speed = 0; speed < kTGSpeedCount; ++speed) {
        SCOPED_TRACE("speed " + std::to_string(speed));
        CTranceGateEngine resting;
        startGate(resting, speed);
        uniformPattern(resting, 0.75f);
        resting.setContour(0.4f);
        CTranceGateEngine full = everySampleComputed(resting);

        float keptLeft[64], keptRight[64], fullLeft[64], fullRight[64];
        float* keptOut[2] = {keptLeft, keptRight};
        float* fullOut[2] = {fullLeft, fullRight};
        for (int32_t done = 0; done < kRestFrames; done += 64) {
            resting.render(keptOut, 64, done > 0);
            full.render(fullOut, 64, done > 0);
            ASSERT_EQ(std::memcmp(keptLeft, fullLeft, sizeof keptLeft), 0) << "left, frame " << done;
            ASSERT_EQ(std::memcmp(keptRight, fullRight, sizeof keptRight), 0) << "right, frame " << done;
        }
        EXPECT_EQ(resting.currentStep, full.currentStep);
        EXPECT_EQ(std::bit_cast<uint64_t>(resting.phase), std::bit_cast<uint64_t>(full.phase));
        EXPECT_EQ(resting.smoothedGainLeft, full.smoothedGainLeft);
        EXPECT_EQ(resting.levelOutLeft, full.levelOutLeft);
        EXPECT_EQ(resting.lastGainLeft, full.lastGainLeft);
        // The rest was spent on runs found before, not on computed samples.
        EXPECT_TRUE(resting.steadyRunMemo.valid);
    }
}
