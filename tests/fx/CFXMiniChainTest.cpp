/*
 * Renders a pumping gain effect block by block and compares the output, frame by frame, with
 * curves computed here. Most tests build a chain through the fixture, change its shape, scale or
 * mix, and let Driver feed it a constant 1.0, so that the left output is the gain itself.
 * Callbacks that run ahead of a block inject notes, sequencer steps and transport changes at block
 * boundaries. The remaining tests cover saved state, preset files and the built-in preset, and the
 * last one embeds the chain in a small host effect that shares its property manager and state
 * store with it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "EffectHarness.h"
#include "InsertFXTestSupport.h"
#include "framework/BuiltinArchives.h"
#include "framework/ResourceStore.h"
#include "libFX/CNPointEnvelope.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "source/editor/fx/CFXMiniChainEditor.h"
#include "source/fx/CSinglePresetFile.h"
#include "source/fx/EffectSkeleton.h"
#include "source/fx/effects/CFXMiniChain.h"
#include "source/fx/effects/MiniChainSideChain.h"

namespace {

using fxtest::EffectRef;

constexpr int32_t kDelay = 66;
constexpr int32_t kQuarter = 22050;  // samples per quarter note at 120 beats per minute

// Drives a chain with a constant input of 1.0 in blocks of a fixed size, so that from frame 66
// on the output is the gain of that frame. `before` runs ahead of each block with its first frame.
struct Driver {
    // Borrowed, not owned: the caller's reference has to outlive the Driver.
    CInsertFX* effect;
    // Starts at beat 0, playing, at 120 beats per minute. The positions carry on between calls of
    // run(), and a `before` callback may overwrite any field for the block that follows.
    FXTransport transport{0.0, 0.0, 120.0f, 1};

    std::vector<float> run(int32_t frames, int32_t block, const std::function<void(int32_t)>& before = {})
    {
        std::vector<float> out(size_t(frames), 0.0f);
        std::vector<float> inLeft(size_t(block), 1.0f);
        std::vector<float> inRight(size_t(block), 1.0f);
        std::vector<float> outLeft(static_cast<size_t>(block));
        std::vector<float> outRight(static_cast<size_t>(block));
        for (int32_t at = 0; at < frames; at += block) {
            // The last block may be shorter: 4096 frames in blocks of 64 fit exactly, while 16
            // frames left over are processed as a block of 16.
            const int32_t n = std::min(block, frames - at);
            if (before)
                before(at);
            float* inputs[2] = {inLeft.data(), inRight.data()};
            float* outputs[2] = {outLeft.data(), outRight.data()};
            // Clearing the outputs first keeps samples of the previous block from passing for
            // output if the effect leaves frames unwritten.
            std::fill(outLeft.begin(), outLeft.end(), 0.0f);
            std::fill(outRight.begin(), outRight.end(), 0.0f);
            effect->process(inputs, outputs, &transport, n);
            std::copy(outLeft.begin(), outLeft.begin() + n, out.begin() + at);
            transport.samplePosition += n;
            // Beats advance with the tempo set in the transport: 64 frames at 120 beats per minute
            // are 64 * 120 / 2,646,000 = 0.0029 beats, the same as 64 / 22,050. This happens after
            // process(), so the effect sees the position of the block's first frame. The position
            // moves on even while `playing` is 0.
            transport.beatPosition += n * double(transport.tempo) / (60.0 * 44100.0);
        }
        return out;
    }
};

// The level a 66-frame raised-cosine restart gives j frames in, from `from` towards `to`.
float fadeLevel(int32_t j, float from, float to)
{
    // The inner term reduces to j / 66, so w runs from 1 to -1. With from = 1 and to = 0, j = 0
    // gives 1, j = 33 gives 0.5 and j = 66 would give 0.
    const double w = std::cos((1.0 - double(kDelay - j) / kDelay) * M_PI);
    return float(to + (w + 1.0) * 0.5 * (from - to));
}

// Goes through the property, as a host's parameter change does, so these tests also cover the path
// from the property to the effect.
void setScale(CFXMiniChain* chain, float value) { chain->getProperty(CFXMiniChain::kScale)->setValue(value); }
void setMix(CFXMiniChain* chain, float value) { chain->getProperty(CFXMiniChain::kMix)->setValue(value); }

// Replaces the chain's points by the start level and {time, level, curve} triples.
void setShape(CFXMiniChain* chain, float start, const std::vector<std::array<float, 3>>& points)
{
    MiniChainEnvelope* envelope = chain->getEnvelope();
    // The old points have to go first, because insertPoint adds to what is there. Index -1 puts
    // each new point at the end, which keeps the order of the list.
    envelope->clearPoints();
    for (const auto& p : points) {
        libFX::NPoint point;
        // Despite the field's name the value is a fraction of the cycle: 0.5 in a 22,050-frame
        // cycle is 11,025 frames, or 250 ms.
        point.timeMs = p[0];
        point.level = p[1];
        point.curve = p[2];
        envelope->insertPoint(-1, point);
    }
    envelope->startLevel = start;
    // Comes last so that the update works from the new points and the new start level together.
    // The points' flags are not set here; a test that needs one writes it afterwards.
    envelope->updateAllPoints();
}

// A copy of an envelope's start level and points, which stays valid when the chain's points are
// later replaced.
struct Shape {
    float start;
    std::vector<libFX::NPoint> points;
};

Shape shapeOf(CFXMiniChain* chain)
{
    MiniChainEnvelope* envelope = chain->getEnvelope();
    Shape shape{envelope->startLevel, {}};
    for (int32_t i = 0; i < envelope->numPoints; ++i)
        shape.points.push_back(*envelope->getPoint(i));
    return shape;
}

// Compares the start level and the time, level and curve of the points, but not their flags.
void expectShape(CFXMiniChain* chain, float start, const std::vector<std::array<float, 3>>& points)
{
    const Shape shape = shapeOf(chain);
    EXPECT_FLOAT_EQ(shape.start, start);
    // Guards the indexing below. A fatal assertion in a helper returns from the helper alone, so
    // the calling test carries on after a size mismatch.
    ASSERT_EQ(shape.points.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(shape.points[i].timeMs, points[i][0], 1e-6) << i;
        EXPECT_FLOAT_EQ(shape.points[i].level, points[i][1]) << i;
        EXPECT_FLOAT_EQ(shape.points[i].curve, points[i][2]) << i;
    }
}

class CFXMiniChainTest : public fxtest::ContentLocationTest {
protected:
    EffectRef<CFXMiniChain> make() { return harness.make<CFXMiniChain>(18); }

    // The gain at every frame of the first cycles of a chain in its constructor state.
    std::vector<float> reference(int32_t frames)
    {
        EffectRef<CFXMiniChain> chain = make();
        // No note, step or position change is sent, so the cycle runs freely from frame 0. The
        // first 66 frames are silent because the delay still holds no input; comparisons against
        // this curve have to skip them.
        return Driver{chain.get()}.run(frames, 64);
    }

    fxtest::EffectHarness harness;
};

TEST_F(CFXMiniChainTest, TheFactoryMakesItWithItsRowsLatencyAndEditor)
{
    EffectRef<CFXMiniChain> chain = make();
    ASSERT_NE(chain.get(), nullptr);
    EXPECT_STREQ(chain->getName(), "MiniChain");
    EXPECT_EQ(chain->getLatency(), 66);
    EXPECT_TRUE(chain->usesSideChain());
    EXPECT_EQ(chain->getTailLength(), 100);
    EXPECT_EQ(chain->getSyncMode(), CFXMiniChain::kFirstNote);
    EXPECT_EQ(chain->getScaleIndex(), 1);
    EXPECT_FLOAT_EQ(chain->getTempo(), 120.0f);
    fxtest::expectRows(chain.get(), {
        {"MiniChainMix", "MiniChainMix", "MiniChain.Mix", 0.0f, 1.0f, 1.0f, 0.0f, 1},
        {"MiniChainScale", "MiniChainScale", "MiniChain.Scale", 0.0f, 2.0f, 1.0f, 0.0f, 13},
    });
    expectShape(chain.get(), 0.0f, {{0.5f, 1.0f, 10.0f}});
    // Any host rate: the cycle stays on the 44,100 Hz reference.
    chain->setSampleRate(96000.0f);
    EXPECT_DOUBLE_EQ(chain->getEnvelope()->samplesPerCycle, 22050.0);

    chain->createEditor();
    auto* editor = dynamic_cast<Merra::CFXMiniChainEditor*>(chain->getEditor());
    ASSERT_NE(editor, nullptr);
    Merra::CCustomOptionMenu* sync = editor->getSyncMenu();
    ASSERT_NE(sync, nullptr);
    ASSERT_NE(sync->getCurrent(), nullptr);
    EXPECT_STREQ(sync->getCurrent()->getTitle(), "First Note");
    ASSERT_NE(editor->getScaleMenu()->getCurrent(), nullptr);
    EXPECT_STREQ(editor->getScaleMenu()->getCurrent()->getTitle(), "1/4");
    // A choice in the sync menu sets the chain's mode.
    sync->setCurrent(3);
    // The notification is called by hand after the selection is changed. The entry's index serves
    // directly as the number of the sync mode.
    editor->valueChanged(sync);
    EXPECT_EQ(chain->getSyncMode(), 3);
}

TEST_F(CFXMiniChainTest, TheConstructorShapePumpsOnceAQuarterNote)
{
    // Three cycles of 22,050 frames, of which the checks below read the first two.
    const std::vector<float> out = reference(3 * kQuarter);
    for (int32_t i = 0; i < kDelay; ++i)
        ASSERT_EQ(out[size_t(i)], 0.0f) << i;
    // The rise over half the cycle, curve 10.
    for (int32_t i = kDelay; i <= 11025; i += 245)
        EXPECT_NEAR(out[size_t(i)], libFX::CNPointEnvelope::curveShape(float(i) / 11025.0f, 10.0f), 2e-3) << i;
    // The hold ends at 22,050 - 220 = 21,830, where the glide back to the start level begins.
    for (int32_t i = 11025; i < 21830; i += 97)
        EXPECT_NEAR(out[size_t(i)], 1.0f, 1e-4) << i;
    // The glide to the start level over the last 220 frames of the cycle.
    for (int32_t j = 0; j < 220; j += 11)
        EXPECT_NEAR(out[size_t(21830 + j)], 1.0f - float(j) / 220.0f, 1e-2) << j;
    // One frame before the end the glide is at 1 - 219 / 220, about 0.005.
    EXPECT_LT(out[kQuarter - 1], 0.01f);
    // The next cycle repeats the first.
    for (int32_t i = 200; i < kQuarter; i += 199)
        EXPECT_NEAR(out[size_t(kQuarter + i)], out[size_t(i)], 2e-3) << i;
}

TEST_F(CFXMiniChainTest, TheScaleSetsTheCycleAndItsEdgeGlides)
{
    {
        SCOPED_TRACE("eighth: no glide, a cross-faded restart from full level");
        EffectRef<CFXMiniChain> chain = make();
        setScale(chain.get(), 0.0f);
        EXPECT_EQ(chain->getScaleIndex(), 0);
        const std::vector<float> out = Driver{chain.get()}.run(2 * 11025, 64);
        // An eighth note is a cycle of 11,025 frames, so the rise ends at about 5,512 and the
        // level has settled by 5,600. It has to stay at 1 up to the last frame, which shows that
        // this scale has no glide.
        for (int32_t i = 5600; i < 11025; i += 17)
            ASSERT_NEAR(out[size_t(i)], 1.0f, 1e-4) << i;
        // The fade's target can be taken as a constant 0 because a rise with curve 10 has hardly
        // left 0 after 66 frames.
        for (int32_t j = 0; j < kDelay; j += 5)
            EXPECT_NEAR(out[size_t(11025 + j)], fadeLevel(j, 1.0f, 0.0f), 2e-3) << j;
        EXPECT_LT(out[11025 + kDelay + 10], 1e-2f);
    }
    {
        SCOPED_TRACE("half: down by 11,025, silent until 22,050, back by 22,160");
        EffectRef<CFXMiniChain> chain = make();
        setScale(chain.get(), 2.0f);
        EXPECT_EQ(chain->getScaleIndex(), 2);
        const std::vector<float> out = Driver{chain.get()}.run(2 * kQuarter + 400, 64);
        // The rise takes half of the 44,100-frame cycle; the glide leads from it to 0.
        const auto rise = [](int32_t i) { return libFX::CNPointEnvelope::curveShape(float(i) / 22050.0f, 10.0f); };
        EXPECT_NEAR(out[10914], rise(10914), 2e-3);
        // The glide down covers the 110 frames from 10,915 to 11,025. Its midpoint, frame 10,970,
        // therefore carries half of what the rise alone would give there.
        EXPECT_NEAR(out[10915 + 55], 0.5f * rise(10915 + 55), 2e-3);
        for (int32_t i = 11026; i < kQuarter; i += 13)
            ASSERT_LT(out[size_t(i)], 1e-3f) << i;
        // The same 110-frame glide leads back up from 22,050 to 22,160, so 55 frames in the gain
        // is 0.5.
        EXPECT_NEAR(out[kQuarter + 55], 0.5f, 1e-2);
        for (int32_t i = 22161; i < 2 * kQuarter; i += 101)
            ASSERT_NEAR(out[size_t(i)], 1.0f, 1e-4) << i;
    }
    EffectRef<CFXMiniChain> chain = make();
    // The index does not go to the nearest whole number: 0.97 still selects 0, while 0.98 already
    // selects 1. The switch lies between the two.
    setScale(chain.get(), 0.97f);
    EXPECT_EQ(chain->getScaleIndex(), 0);
    setScale(chain.get(), 0.98f);
    EXPECT_EQ(chain->getScaleIndex(), 1);
    EXPECT_DOUBLE_EQ(chain->getEnvelope()->samplesPerCycle, 22050.0);
}

// Checks that the delay is the same whether the mix takes the shaped gain out or the shape itself
// is flat at 1. Different signals on the two channels would also reveal swapped channels.
TEST_F(CFXMiniChainTest, TheSignalLeavesSixtySixFramesLate)
{
    struct Case {
        const char* name;
        float mix;
        bool flat;
    };
    for (const Case& c : {Case{"mix 0, any shape", 0.0f, false}, Case{"mix 1, gain 1", 1.0f, true}}) {
        SCOPED_TRACE(c.name);
        EffectRef<CFXMiniChain> chain = make();
        setMix(chain.get(), c.mix);
        if (c.flat)
            setShape(chain.get(), 1.0f, {{0.5f, 1.0f, 0.0f}});
        std::vector<float> left(30000);
        std::vector<float> right(30000);
        for (size_t i = 0; i < left.size(); ++i) {
            left[i] = float(std::sin(0.013 * double(i)));
            right[i] = float(std::cos(0.007 * double(i))) * 0.5f;
        }
        const fxtest::HarnessRender render = harness.run(chain.get(), left, right);
        // The harness counts allocations during the render; processing has to get by without any.
        EXPECT_EQ(render.allocations, 0);
        for (size_t i = 0; i < left.size(); ++i) {
            const float wantLeft = i < kDelay ? 0.0f : left[i - kDelay];
            const float wantRight = i < kDelay ? 0.0f : right[i - kDelay];
            ASSERT_NEAR(render.left[i], wantLeft, 1e-6f) << i;
            ASSERT_NEAR(render.right[i], wantRight, 1e-6f) << i;
        }
    }
}

TEST_F(CFXMiniChainTest, SequencerStepsRestartAfterTheirFrameOffset)
{
    EffectRef<CFXMiniChain> chain = make();
    chain->setSyncMode(CFXMiniChain::kSeqBD);
    // Frame 12,288 lies after the end of the rise at 11,025 and before the cycle's own end at
    // 22,050, so the restart seen below can come only from the step.
    const int32_t scheduled = 48 * 256;
    const std::vector<float> out = Driver{chain.get()}.run(scheduled + 3 * 256, 256, [&](int32_t at) {
        chain->sideChainTrigger();  // not this mode's restart
        if (at == scheduled)
            chain->sideChainSetValue(300);
    });
    // The offset of 300 frames reaches past the 256-frame block in which it is set: that block
    // passes in full and the restart falls 300 - 256 = 44 frames into the next one, at frame
    // 12,588.
    const int32_t restart = scheduled + 256 + 44;
    for (int32_t i = 11100; i < restart; i += 7)
        ASSERT_NEAR(out[size_t(i)], 1.0f, 1e-4) << i;
    for (int32_t j = 0; j < kDelay; j += 3)
        EXPECT_NEAR(out[size_t(restart + j)], fadeLevel(j, 1.0f, 0.0f), 2e-3) << j;
    EXPECT_LT(out[size_t(restart + kDelay + 20)], 1e-3f);

    // "First Note" ignores the sequencer steps and follows the notes.
    EffectRef<CFXMiniChain> first = make();
    const std::vector<float> noted = Driver{first.get()}.run(16384, 256, [&](int32_t at) {
        first->sideChainSetValue(10);
        // A note takes effect on the first frame of the block that follows it, here 15,360 = 60 *
        // 256. The steps sent ahead of every block must leave the level before it at 1.
        if (at == 15360)
            first->sideChainTrigger();
    });
    for (int32_t i = 11100; i < 15360; i += 7)
        ASSERT_NEAR(noted[size_t(i)], 1.0f, 1e-4) << i;
    for (int32_t j = 0; j < kDelay; j += 3)
        EXPECT_NEAR(noted[size_t(15360 + j)], fadeLevel(j, 1.0f, 0.0f), 2e-3) << j;
}

// The transport starts at a song position; the cycle then runs from that point of it and
// restarts only at its ends. "Seq. Start" takes the same from setPlayState.
TEST_F(CFXMiniChainTest, TransportStartsPlaceTheCycleAtTheSongPosition)
{
    const std::vector<float> ref = reference(2 * kQuarter);
    struct Case {
        double position;
        int32_t offset;  // frames into the cycle
        int32_t mode;
    };
    // Whole beats drop out because the cycle is one beat long: 2.25 leaves 0.25 * 22,050 = 5,512.5
    // frames and 2.75 leaves 16,537.5. The table holds the values rounded down.
    for (const Case& c : {Case{2.25, 5512, CFXMiniChain::kHostSync}, Case{2.75, 16537, CFXMiniChain::kHostSync},
                          Case{2.25, 5512, CFXMiniChain::kSeqStart}, Case{2.75, 16537, CFXMiniChain::kSeqStart}}) {
        SCOPED_TRACE(std::to_string(c.position) + " in mode " + std::to_string(c.mode));
        EffectRef<CFXMiniChain> chain = make();
        chain->setSyncMode(c.mode);
        // Two blocks run before the start. That is longer than the 66-frame delay, so the input is
        // already through when the cycle begins and the gain can be read from the first frame.
        const int32_t start = 128;
        Driver driver{chain.get()};
        const bool fromSequencer = c.mode == CFXMiniChain::kSeqStart;
        double sequencer = c.position;
        const std::vector<float> out = driver.run(start + 2 * kQuarter, 64, [&](int32_t at) {
            const bool running = at >= start;
            if (fromSequencer) {
                // The host transport runs all the time; only the sequencer's state counts.
                driver.transport.playing = 1;
                // The running state is repeated with an advancing position ahead of each block,
                // yet only the change from stopped to running may place the cycle; the position
                // moves by 64 / 22,050 beats per block to match.
                chain->setPlayState(running ? 1 : 0, running ? sequencer : 0.0);
                if (running)
                    sequencer += 64.0 / kQuarter;
            } else {
                driver.transport.playing = running ? 1 : 0;
                // Set once, on the starting block; from there Driver advances it. Setting it later
                // again would hold the song in place.
                if (at == start)
                    driver.transport.beatPosition = c.position;
                chain->setPlayState(0, 0.0);  // not this mode's source
            }
        });
        const int32_t end = kQuarter - c.offset;  // frames until the cycle's end
        // The start falls half a frame beyond the rounded offset, so the frames right around the
        // cycle's end are left out here and the next cycle is compared from one frame later.
        for (int32_t k = 0; k < end - 1; k += 31)
            ASSERT_NEAR(out[size_t(start + k)], ref[size_t(c.offset + k)], 3e-3) << k;
        // Starts after the 66 frames in which the reference is silent and the restart fades, and
        // stops before the 220-frame glide at the end.
        for (int32_t k = kDelay + 2; k < kQuarter - 250; k += 31)
            ASSERT_NEAR(out[size_t(start + end + 1 + k)], ref[size_t(k)], 3e-3) << k;
    }
}

TEST_F(CFXMiniChainTest, ARestartAfterSilenceIsNotCrossFaded)
{
    // Full level falling to silence over a tenth of the cycle (2,205 frames).
    struct Case {
        int32_t trigger;
        float expected;  // the gain on the restart's frame
    };
    // The level reaches 0 at frame 2,205. At 2,240 it has been silent for 35 frames and the
    // restart still fades in from 0; at 2,368 it has been silent for 163 frames and the gain is 1
    // at once. Both triggers are multiples of the 64-frame block, so they fall on a block's first
    // frame.
    for (const Case& c : {Case{2240, 0.0f}, Case{2368, 1.0f}}) {
        SCOPED_TRACE(c.trigger);
        EffectRef<CFXMiniChain> chain = make();
        setShape(chain.get(), 1.0f, {{0.1f, 0.0f, 0.0f}});
        const std::vector<float> out = Driver{chain.get()}.run(c.trigger + 128, 64, [&](int32_t at) {
            if (at == c.trigger)
                chain->sideChainTrigger();
        });
        EXPECT_EQ(out[size_t(c.trigger - 1)], 0.0f);
        EXPECT_NEAR(out[size_t(c.trigger)], c.expected, 1e-3);
        // The shape counts from the trigger's frame with or without a fade. After 80 frames the
        // fade is over and both cases read 1 - 80 / 2,205, about 0.964, on the straight fall.
        EXPECT_NEAR(out[size_t(c.trigger + 80)], 1.0f - 80.0f / 2205.0f, 1e-3);
    }
}

TEST_F(CFXMiniChainTest, TimesShowInMillisecondsOfTheCycle)
{
    EffectRef<CFXMiniChain> chain = make();
    MiniChainEnvelope* envelope = chain->getEnvelope();
    char text[libFX::CNPointEnvelope::kFormatTextCapacity] = {};
    // The second argument is added to the point's time as a fraction of the cycle: (0.5 + 0) * 500
    // ms here, and (0.5 + 0.25) * 1,000 ms at the half-note scale below.
    envelope->formatTime(envelope->getPoint(0), 0.0f, text);
    EXPECT_STREQ(text, "250.00ms");
    setScale(chain.get(), 2.0f);
    envelope->formatTime(envelope->getPoint(0), 0.25f, text);
    EXPECT_STREQ(text, "750.00ms");
}

TEST_F(CFXMiniChainTest, UnusableTemposKeepThePreviousOne)
{
    EffectRef<CFXMiniChain> chain = make();
    chain->setTempo(90.0f);
    for (float bpm : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bpm);
        chain->setTempo(bpm);
        EXPECT_FLOAT_EQ(chain->getTempo(), 90.0f);
        // A quarter note at 90 beats per minute is 44,100 * 60 / 90 = 29,400 frames.
        EXPECT_DOUBLE_EQ(chain->getEnvelope()->samplesPerCycle, 44100.0 * 60.0 / 90.0);

        Driver driver{chain.get()};
        // The same value now arrives through the transport. With NaN or infinity Driver's beat
        // position stops being finite after the first block as well, so the chain has to cope with
        // both while notes restart it every 1,024 frames.
        driver.transport.tempo = bpm;
        const std::vector<float> out = driver.run(4096, 64, [&](int32_t at) {
            if (at % 1024 == 0)
                chain->sideChainTrigger();
        });
        for (float v : out)
            ASSERT_TRUE(std::isfinite(v));
        EXPECT_FLOAT_EQ(chain->getTempo(), 90.0f);
    }
}

TEST_F(CFXMiniChainTest, TheStateRoundTripsEveryRecord)
{
    EffectRef<CFXMiniChain> chain = make();
    setShape(chain.get(), 0.25f, {{0.1f, 0.8f, -3.0f}, {0.3f, 0.2f, 12.0f}, {0.4f, 1.0f, 0.0f}});
    // Set separately because setShape leaves flags alone; a value other than the default shows
    // that the flag is stored.
    chain->getEnvelope()->getPoint(1)->flag = 7;
    setMix(chain.get(), 0.4f);
    setScale(chain.get(), 2.0f);
    chain->setSyncMode(CFXMiniChain::kSeqStart);
    const std::vector<uint8_t> state = fxtest::chunkOf(chain.get());
    ASSERT_FALSE(state.empty());

    // Opens the saved block with a store of its own to check the record names. Points are numbered
    // from 0, so three points end with point_2 and there must be no point_3 record.
    Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
    store.load_from_memory(state.data(), uint32_t(state.size()));
    for (const char* key : {"ppChunk", "sync_mode", "num_points", "start_level", "point_0_time", "point_2_curve",
                            "point_1_level", "point_2_flag"})
        EXPECT_TRUE(store.has_key(key)) << key;
    EXPECT_FALSE(store.has_key("point_3_time"));

    EffectRef<CFXMiniChain> copy = make();
    copy->setChunk(state.data(), int32_t(state.size()));
    expectShape(copy.get(), 0.25f, {{0.1f, 0.8f, -3.0f}, {0.3f, 0.2f, 12.0f}, {0.4f, 1.0f, 0.0f}});
    EXPECT_EQ(copy->getEnvelope()->getPoint(1)->flag, 7);
    EXPECT_FLOAT_EQ(copy->getMix(), 0.4f);
    EXPECT_EQ(copy->getScaleIndex(), 2);
    EXPECT_EQ(copy->getSyncMode(), CFXMiniChain::kSeqStart);
    // The core runs the sequencer-start mode as host sync, while getSyncMode still reports the
    // mode that was chosen. A load has to restore both.
    EXPECT_EQ(copy->getCore().internalMode, CFXMiniChain::kHostSync);

    // A block without records: no points, "First Note", the parameters as they were.
    copy->setChunk(nullptr, 0);
    EXPECT_EQ(copy->getEnvelope()->numPoints, 0);
    EXPECT_EQ(copy->getSyncMode(), CFXMiniChain::kFirstNote);
    EXPECT_FLOAT_EQ(copy->getMix(), 0.4f);
    // A damaged point count cannot make more points than the block holds records.
    store.set_data("num_points", "\xff\xff\xff\x7f", 4);
    void* damaged = nullptr;
    uint32_t length = 0;
    store.save_to_memory(&damaged, &length);
    copy->setChunk(damaged, int32_t(length));
    // A loose bound: the test does not ask for a particular number of points, just that the count
    // in the block is not taken at its word.
    EXPECT_LE(copy->getEnvelope()->numPoints, store.folder_entry_count());
}

TEST_F(CFXMiniChainTest, APresetFileBringsOnlyTheEnvelope)
{
    EffectRef<CFXMiniChain> chain = make();
    setShape(chain.get(), 0.5f, {{0.2f, 0.0f, 4.0f}});
    const std::string path = (root / "pump.fxPreset").string();
    ASSERT_TRUE(CInsertFX::savePresetFile(chain.get(), path.c_str()));

    // Everything is changed after saving, so whatever returns must come from the file. The two
    // points have to make way for the single saved one, while mix, scale and mode keep these later
    // values.
    setShape(chain.get(), 1.0f, {{0.7f, 0.3f, 0.0f}, {0.1f, 0.9f, 0.0f}});
    setMix(chain.get(), 0.25f);
    setScale(chain.get(), 0.0f);
    chain->setSyncMode(CFXMiniChain::kSeqBD);
    ASSERT_TRUE(CInsertFX::loadPresetFile(chain.get(), path.c_str()));
    expectShape(chain.get(), 0.5f, {{0.2f, 0.0f, 4.0f}});
    EXPECT_FLOAT_EQ(chain->getMix(), 0.25f);
    EXPECT_EQ(chain->getScaleIndex(), 0);
    EXPECT_EQ(chain->getSyncMode(), CFXMiniChain::kSeqBD);
}

TEST_F(CFXMiniChainTest, TheBuiltInSendPresetIsTheConstructorShape)
{
    const Ostra::BuiltinArchiveData archive = Ostra::getBuiltinArchive(Ostra::BuiltinArchive::kMain);
    // The archive has to be open before a resource can be fetched. Here the resource is released
    // and the archive closed again before the chain loads the preset, so loadSendPreset finds
    // nothing left open by this test.
    Ostra::ResourceStore::openArchive(archive.data, archive.size);
    int32_t size = 0;
    void* data = Ostra::ResourceStore::getResource(CFXMiniChain::kSendPresetName, &size);
    ASSERT_NE(data, nullptr);
    ASSERT_GT(size, CSinglePresetFile::kHeaderSize);
    EXPECT_STREQ(static_cast<const char*>(data) + CSinglePresetFile::kTypeNameOffset, "MiniChain");
    Ostra::ResourceStore::releaseResource(data);
    Ostra::ResourceStore::closeArchive();

    // Made with new, so the test gives up its reference itself through forget() at the end. The
    // checks in between do not leave the test early, which would skip that call.
    auto* chain = new CFXMiniChain();
    setShape(chain, 0.7f, {{0.2f, 0.1f, 0.0f}, {0.3f, 0.4f, 0.0f}});
    setMix(chain, 0.3f);
    setScale(chain, 2.0f);
    chain->setSyncMode(CFXMiniChain::kHostSync);
    // With true the load replaces the envelope and keeps mix, scale and mode. With false, further
    // down, it also puts these three back to the constructor's values.
    chain->loadSendPreset(true);
    expectShape(chain, 0.0f, {{0.5f, 1.0f, 10.0f}});
    EXPECT_FLOAT_EQ(chain->getMix(), 0.3f);
    EXPECT_EQ(chain->getScaleIndex(), 2);
    EXPECT_EQ(chain->getSyncMode(), CFXMiniChain::kHostSync);

    chain->loadSendPreset(false);
    expectShape(chain, 0.0f, {{0.5f, 1.0f, 10.0f}});
    EXPECT_FLOAT_EQ(chain->getMix(), 1.0f);
    EXPECT_EQ(chain->getScaleIndex(), 1);
    EXPECT_EQ(chain->getSyncMode(), CFXMiniChain::kFirstNote);
    EXPECT_EQ(chain->getCore().internalMode, 0);
    chain->forget();
}

// A host's second state load: the flag of the send preset's own load must not outlive it.
TEST_F(CFXMiniChainTest, AStateLoadAfterTheSendPresetRestoresTheSettings)
{
    EffectRef<CFXMiniChain> saved = make();
    setScale(saved.get(), 2.0f);
    setMix(saved.get(), 0.6f);
    saved->setSyncMode(CFXMiniChain::kHostSync);
    const std::vector<uint8_t> second = fxtest::chunkOf(saved.get());

    EffectRef<CFXMiniChain> chain = make();
    const std::vector<uint8_t> first = fxtest::chunkOf(chain.get());
    // Load, send preset, load again is the order that matters: the second block differs from the
    // defaults in scale, mix and mode, so a load that brought just the envelope would show.
    chain->setChunk(first.data(), int32_t(first.size()));
    chain->loadSendPreset(true);
    chain->setChunk(second.data(), int32_t(second.size()));
    EXPECT_EQ(chain->getScaleIndex(), 2);
    EXPECT_FLOAT_EQ(chain->getMix(), 0.6f);
    EXPECT_EQ(chain->getSyncMode(), CFXMiniChain::kHostSync);
    EXPECT_EQ(chain->getCore().internalMode, CFXMiniChain::kHostSync);
}

// ---------------------------------------------------------------------------------------------
// Embedding

// A host effect as the send-mode effects embed the chain: one gain parameter, the side chain
// over its output, the chain's state inside its own.
class SideChainHost : public CInsertFX, public Ostra::ParameterChangeListener {
public:
    SideChainHost()
    {
        static const Ostra::EffectParameterRow row = {"HostGain", "HostGain", "HostGain", 0.0f, 1.0f, 1.0f,
                                                      1.0f,       true,       0.0f,       1,    0};
        propertyManager_.getProperty(row)->addListener(this, true);
    }
    void process(float** inputs, float** outputs, FXTransport* transport, int32_t frames) override
    {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < frames; ++i)
                outputs[c][i] = inputs[c][i] * gain_;
        // Runs last and in place: the chain delays and shapes what the loop has just written, so
        // the host's gain comes before the side chain's.
        sideChain.process(outputs, transport, frames);
    }
    void createEditor() override {}
    const char* getName() override { return "SideChainHost"; }
    // Index 0 is the host's own modulation pair and index 1 the chain's, handed out as a pointer
    // so that writes land in the chain directly. Other indices give null.
    float* getParameter(int32_t index) override
    {
        if (index == 0)
            return modulation_;
        return index == 1 ? sideChain.getMixParameter() : nullptr;
    }
    void setLock(Core::Threads::Lock*) override {}
    void setSendMode(bool on) override
    {
        // The base class is switched first. Turning send mode off leaves an existing chain in
        // place.
        CInsertFX::setSendMode(on);
        if (on)
            sideChain.create();
    }
    void sideChainTrigger() override { sideChain.sideChainTrigger(); }
    bool usesSideChain() override { return true; }
    int32_t getChunk(void** data, int32_t* size) override
    {
        Core::CDataStore& store = state_.beginSave(*this);
        // Has to come between beginSave and finishSave, because the chain's records go into the
        // same store that finishSave turns into the block.
        sideChain.save(store);
        return state_.finishSave(data, size);
    }
    void setChunk(const void* data, int32_t size) override
    {
        // Fills the store from the block; restore() then picks the chain's records out of that
        // store, so the order cannot be swapped.
        state_.load(*this, data, size, false);
        sideChain.restore(state_.store());
    }
    void parameterChanged(Ostra::ParameterProperty* property) override
    {
        if (property->id == 0)
            gain_ = modulatedValue(property, modulation_);
    }

    // Works on the host's own property manager, which the base class has constructed by then. That
    // is how the chain's mix comes to be one of the host's parameters.
    MiniChainSideChain sideChain{propertyManager_};

protected:
    ~SideChainHost() override = default;

private:
    EffectSkeleton::DataStoreState state_;
    float gain_ = 1.0f;
    float modulation_[2] = {};
};

TEST_F(CFXMiniChainTest, AHostPublishesTheMixAsScMixAndKeepsTheChainsState)
{
    EffectRef<SideChainHost> host(new SideChainHost());
    host->setSendMode(true);
    host->setSendMode(true);  // one chain, one property
    Ostra::CPropertyManager& manager = host->getPropertyManager();
    int32_t published = 0;
    for (int32_t i = 0; i < manager.getNumProperties(); ++i)
        published += std::string(manager.getPropertyAt(i)->getShortName()) == "SC MIX";
    EXPECT_EQ(published, 1);
    Ostra::ParameterProperty* mix = manager.findProperty("MiniChainMix");
    ASSERT_NE(mix, nullptr);
    EXPECT_STREQ(mix->getShortName(), "SC MIX");
    // Embedded, the mix starts at 0 with a default of 0, whereas a chain on its own starts at 1.
    // Switching send mode on therefore leaves the host's level as it was.
    EXPECT_EQ(mix->getValue(), 0.0f);
    EXPECT_EQ(mix->getDefault(), 0.0f);
    EXPECT_EQ(manager.getPropertyAt(manager.getNumProperties() - 1), mix);
    EXPECT_EQ(manager.getAutomatableProperties().back(), mix);
    EXPECT_EQ(host->sideChain.chain()->getSyncMode(), CFXMiniChain::kFirstNote);

    // At "SC MIX" 0 the host's output keeps its level, 66 frames late.
    std::vector<float> left(4000);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = float(std::sin(0.05 * double(i)));
    const fxtest::HarnessRender render = harness.run(host.get(), left, left);
    EXPECT_EQ(render.allocations, 0);
    for (size_t i = kDelay; i < left.size(); ++i)
        ASSERT_NEAR(render.left[i], left[i - kDelay], 1e-6f) << i;

    // Modulation of the host's last parameter reaches the chain's pair.
    float* pair = host->getParameter(1);
    // The same pointer, not equal contents: modulation written through the host needs no copying
    // to reach the chain.
    ASSERT_EQ(pair, host->sideChain.chain()->getParameter(CFXMiniChain::kMix));
    pair[1] = 0.75f;
    // Writing to the pair alone announces nothing; the notification makes the chain work out its
    // mix again, from a value of 0 plus 0.75 of modulation.
    mix->notifyChange();
    EXPECT_NEAR(host->sideChain.chain()->getMix(), 0.75f, 1e-6f);
    // Cleared so that the modulation does not add to the 0.5 set next.
    pair[1] = 0.0f;

    // The host's state keeps "SC MIX" and the chain's settings; the shape stays the built-in one.
    mix->setValue(0.5f);
    setScale(host->sideChain.chain(), 0.0f);
    host->sideChain.chain()->setSyncMode(CFXMiniChain::kSeqBD);
    setShape(host->sideChain.chain(), 1.0f, {{0.3f, 0.5f, 0.0f}});
    const std::vector<uint8_t> state = fxtest::chunkOf(host.get());

    EffectRef<SideChainHost> loaded(new SideChainHost());
    // Send mode creates the chain, so it has to be on before the state is loaded and chain() is
    // used.
    loaded->setSendMode(true);
    // The second pass loads into a chain that has already been restored once, and must give the
    // same settings and the built-in shape again.
    for (int32_t pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        loaded->setChunk(state.data(), int32_t(state.size()));
        CFXMiniChain* chain = loaded->sideChain.chain();
        EXPECT_FLOAT_EQ(loaded->getPropertyManager().findProperty("MiniChainMix")->getValue(), 0.5f);
        EXPECT_FLOAT_EQ(chain->getMix(), 0.5f);
        EXPECT_EQ(chain->getScaleIndex(), 0);
        EXPECT_EQ(chain->getSyncMode(), CFXMiniChain::kSeqBD);
        expectShape(chain, 0.0f, {{0.5f, 1.0f, 10.0f}});
    }
}

}  // namespace
