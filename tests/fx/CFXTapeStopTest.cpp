/*
 * Drives a tape-stop effect with constant, sine and impulse signals and checks the ramp down, the
 * start-up, the output filter and the saved state. run() feeds `effect` in blocks with a 120 BPM
 * transport and gathers the left output, which peak(), largestJump() and zeroCrossingHz() then
 * measure. A change of Stop takes hold with the next processed block, so tests call set(), then
 * run(), and read the state after that. Tape and ramp carry over from one run() to the next; a
 * test that needs an unused effect points `effect` at a second one and back again before that one
 * is destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "CORE/CSettingStore.h"
#include "CORE/Lock.h"
#include "InsertFXTestSupport.h"
#include "source/editor/fx/CFXTapeStopEditor.h"
#include "source/fx/CFXManager.h"
#include "source/fx/CParameterProperty.h"
#include "source/fx/effects/CFXTapeStop.h"

namespace {

using fxtest::EffectRef;

constexpr float kTapeStopRate = 44100.0f;
constexpr int32_t kBlock = 64;

// Each call starts again at phase zero, so the results of two calls do not in general join into
// one tone. At 441 Hz a period is 100 frames.
std::vector<float> sine(size_t frames, double hz, float amplitude = 0.5f)
{
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = float(amplitude * std::sin(2.0 * M_PI * hz * double(i) / kTapeStopRate));
    return out;
}

// Counts changes of sign, two to a period, and turns them into a frequency: 72 crossings in 3600
// frames give 72 x 0.5 x 44100 / 3600 = 441 Hz. Zero counts as positive. `to` must lie above
// `from` and within the signal, because nothing clamps it here.
double zeroCrossingHz(const std::vector<float>& signal, size_t from, size_t to)
{
    int32_t crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if ((signal[i - 1] < 0.0f) != (signal[i] < 0.0f))
            ++crossings;
    return crossings * 0.5 * kTapeStopRate / double(to - from);
}

// `to` is clamped to the signal's end. An empty range gives 0 and so meets any positive upper
// limit; callers must pick a range that holds samples.
float peak(const std::vector<float>& signal, size_t from, size_t to)
{
    float p = 0.0f;
    for (size_t i = from; i < std::min(to, signal.size()); ++i)
        p = std::max(p, std::fabs(signal[i]));
    return p;
}

float largestJump(const std::vector<float>& signal, size_t from, size_t to)
{
    float jump = 0.0f;
    for (size_t i = from + 1; i < std::min(to, signal.size()); ++i)
        jump = std::max(jump, std::fabs(signal[i] - signal[i - 1]));
    return jump;
}

class CFXTapeStopTest : public fxtest::ContentLocationTest {
protected:
    // `effect` is read from `owned`, so `owned` must stay declared first: members are initialised
    // in the order of their declaration.
    CFXTapeStopTest() : owned(new CFXTapeStop), effect(owned.get()) { effect->setSampleRate(kTapeStopRate); }

    void set(int32_t id, float value) { effect->getProperty(id)->setValue(value); }

    // Processes the whole signal in blocks; the output (left channel) is appended to `out`.
    void run(const std::vector<float>& input, std::vector<float>& out, int32_t block = kBlock)
    {
        std::vector<float> left(static_cast<size_t>(block));
        std::vector<float> right(static_cast<size_t>(block));
        FXTransport transport;
        transport.tempo = 120.0f;
        for (size_t at = 0; at < input.size(); at += size_t(block)) {
            // The last block may be shorter. Just its valid frames are appended, as the reused
            // buffers can still hold samples of the block before.
            const int32_t frames = int32_t(std::min(input.size() - at, size_t(block)));
            float* inputs[2] = {const_cast<float*>(input.data() + at), const_cast<float*>(input.data() + at)};
            float* outputs[2] = {left.data(), right.data()};
            effect->process(inputs, outputs, &transport, frames);
            out.insert(out.end(), left.begin(), left.begin() + frames);
        }
    }

    EffectRef<CFXTapeStop> owned;
    CFXTapeStop* effect;  // the effect under test; a case may point it at another
};

TEST_F(CFXTapeStopTest, ParametersAndIdentity)
{
    EXPECT_STREQ(effect->getName(), "TapeStop");
    ASSERT_EQ(effect->getParameterCount(), 9);
    const char* keys[] = {"#FX#kPad%iFX%i_Stop",     "#FX#kPad%iFX%i_P.DWNLength", "#FX#kPad%iFX%i_P.DWNCurve",
                          "#FX#kPad%iFX%i_Range",    "#FX#kPad%iFX%i_VolMod",     "#FX#kPad%iFX%i_P.UPLength",
                          "#FX#kPad%iFX%i_P.UPCurve", "#FX#kPad%iFX%i_FilterAmnt", "#FX#kPad%iFX%i_StepSize"};
    const float defaults[] = {0, 150, 0, 1, 0, 1, 0, 0, 0};
    for (int32_t id = 0; id < 9; ++id) {
        SCOPED_TRACE(keys[id]);
        Ostra::ParameterProperty* property = effect->getProperty(id);
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(property->id, id);
        EXPECT_STREQ(property->getInternalNameText(), keys[id]);
        EXPECT_EQ(property->getValue(), defaults[id]);
        EXPECT_TRUE(property->isAutomatable());
        EXPECT_NE(effect->getParameter(id), nullptr);
        const bool isLength = id == 1 || id == 5;
        EXPECT_EQ(dynamic_cast<CParameterProperty*>(property) != nullptr, isLength);
    }
    EXPECT_EQ(effect->getParameter(9), nullptr);
    EXPECT_STREQ(effect->getProperty(1)->getUnitText(), "ms");
    // 264600 frames are six seconds at 44100 Hz.
    EXPECT_EQ(effect->getRingLength(), 264600);
    EXPECT_EQ(effect->getSincTaps(), 16);
    EXPECT_EQ(effect->getDisplayPosition(), -1.0f);

    CFXManager manager(nullptr);
    EffectRef<CInsertFX> made(manager.createEffect(22));
    ASSERT_NE(dynamic_cast<CFXTapeStop*>(made.get()), nullptr);
    EXPECT_EQ(made->getSampleRate(), kTapeStopRate);
}

TEST_F(CFXTapeStopTest, ATempoChangeRetellsTheLengthsListeners)
{
    struct Counter : Ostra::ParameterChangeListener {
        int32_t calls = 0;
        void parameterChanged(Ostra::ParameterProperty*) override { ++calls; }
    } down, range;
    effect->getProperty(CFXTapeStop::kPowerDownLength)->addListener(&down, false);
    effect->getProperty(CFXTapeStop::kRange)->addListener(&range, false);
    std::vector<float> out;
    run(std::vector<float>(kBlock, 0.0f), out);  // the transport's 120 BPM reaches the effect
    EXPECT_EQ(effect->getTempo(), 120.0f);
    // A length can be shown as a note value, which depends on the tempo, so the tempo change alone
    // must notify its listeners. Range has no such link and stays at zero calls.
    EXPECT_EQ(down.calls, 1);
    run(std::vector<float>(kBlock, 0.0f), out);
    EXPECT_EQ(down.calls, 1) << "the same tempo tells nobody";
    effect->getProperty(CFXTapeStop::kPowerDownLength)->setValue(500.0f);
    char text[256] = {};
    // At 120 BPM a beat lasts 60000 / 120 = 500 ms, which is a quarter note.
    effect->getProperty(CFXTapeStop::kPowerDownLength)->formatValue(500.0f, text, 0);
    EXPECT_STREQ(text, "1/4");
    EXPECT_EQ(range.calls, 0);
    // Both listeners are locals and the effect outlives them, so they must be taken off before the
    // test returns.
    effect->getProperty(CFXTapeStop::kPowerDownLength)->removeListener(&down);
    effect->getProperty(CFXTapeStop::kRange)->removeListener(&range);
}

TEST_F(CFXTapeStopTest, AStopAtTheDefaultsSlowsFadesAndStaysSilent)
{
    // 150 ms x 44.1 = 6615 frames; the fade takes the last 441 of them, or 10 ms.
    EXPECT_EQ(effect->getDownLengthSamples(), 6615);
    EXPECT_EQ(effect->getFadeOutStart(), 6615 - 441);
    std::vector<float> running;
    run(std::vector<float>(2048, 0.5f), running);
    EXPECT_NEAR(running.back(), 0.5f, 1e-6f);

    set(CFXTapeStop::kStop, 1.0f);
    EXPECT_FALSE(effect->isStopped()) << "the request waits for the next block";
    std::vector<float> out;
    run(std::vector<float>(8000, 0.5f), out);
    EXPECT_TRUE(effect->isStopped());
    EXPECT_EQ(effect->getStopAmount(), 1.0);
    // Constant input reads back unchanged at any speed until the fade.
    EXPECT_NEAR(peak(out, 0, 6100), 0.5f, 1e-4f);
    EXPECT_NEAR(out[6100], 0.5f, 1e-4f);
    // Half-way through the 441-frame fade; the filter lags it by about a frame.
    EXPECT_NEAR(out[6174 + 221], 0.25f, 0.01f);
    EXPECT_LT(peak(out, 6615 + 64, out.size()), 1e-6f);
    EXPECT_EQ(effect->getDisplayPosition(), -1.0f);

    std::vector<float> stopped;
    run(sine(4096, 441.0), stopped);
    EXPECT_LT(peak(stopped, 0, stopped.size()), 1e-9f) << "silent while Stop stays on";
}

TEST_F(CFXTapeStopTest, TheFirstRampFrameIsTheDryInput)
{
    const std::vector<float> input = sine(2048 + 256, 441.0);
    std::vector<float> reference;
    run(input, reference);

    // The second run needs an effect with the same unused start as the reference had; otherwise
    // the samples before the ramp could not be compared for exact equality.
    EffectRef<CFXTapeStop> other(new CFXTapeStop);
    other->setSampleRate(kTapeStopRate);
    effect = other.get();
    std::vector<float> out;
    run(std::vector<float>(input.begin(), input.begin() + 2048), out);
    set(CFXTapeStop::kStop, 1.0f);
    run(std::vector<float>(input.begin() + 2048, input.end()), out);
    effect = owned.get();
    // The filter shows a frame's input one frame later: through frame 2049 the output only
    // knows the ramp's first frame, which is dry; the held tape shows from 2050 on.
    for (size_t i = 0; i <= 2049; ++i)
        ASSERT_EQ(out[i], reference[i]) << i;
    EXPECT_GT(std::fabs(out[2050] - reference[2050]), 1e-4f);
}

TEST_F(CFXTapeStopTest, RangeHalfFallsToHalfSpeedAndStillEndsSilent)
{
    set(CFXTapeStop::kPowerDownLength, 1000.0f);  // 44,100 frames
    // With no curve set, h follows p. At Range 0.5 the speed in the measured window falls from
    // about 0.55 to 0.51, at Range 1 from about 0.09 to 0.01; the limits enclose the averages of
    // 0.53 and 0.05.
    struct Row {
        float range;
        double low, high;
    } const rows[] = {{0.5f, 0.48, 0.57}, {1.0f, 0.0, 0.12}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.range);
        set(CFXTapeStop::kStop, 0.0f);
        std::vector<float> warm;
        run(sine(4096, 441.0), warm);
        set(CFXTapeStop::kRange, row.range);
        set(CFXTapeStop::kStop, 1.0f);
        std::vector<float> out;
        run(sine(46000, 441.0), out);
        // p runs from 0.91 to 0.99 here: the speed 1 - h x Range ends near 1 - Range.
        const double ratio = zeroCrossingHz(out, 40000, 43600) / 441.0;
        EXPECT_GT(ratio, row.low);
        EXPECT_LT(ratio, row.high);
        // At Range 0.5 the tape still moves at half speed when the ramp ends, so the silence must
        // come from the fade.
        EXPECT_LT(peak(out, 44100 + 64, out.size()), 1e-6f);
        // Back to running for the next row.
        set(CFXTapeStop::kStop, 0.0f);
        run(sine(4096, 441.0), warm);
    }
}

TEST_F(CFXTapeStopTest, PowerUpZeroStartsInFifteenMillisecondsAllCrossfaded)
{
    set(CFXTapeStop::kPowerUpLength, 0.0f);
    // 44100 x 0.015 = 661.5, cut to 661. A length set by the user comes on top of these 15 ms.
    EXPECT_EQ(effect->getUpLengthSamples(), 661);  // 15 ms
    EXPECT_EQ(effect->getCrossfadeLength(), 661);
    std::vector<float> out;
    set(CFXTapeStop::kStop, 1.0f);
    run(std::vector<float>(8000, 0.5f), out);
    ASSERT_TRUE(effect->isStopped());

    set(CFXTapeStop::kStop, 0.0f);
    std::vector<float> up;
    run(std::vector<float>(640, 0.5f), up);
    EXPECT_EQ(effect->getCrossfadeStart(), 0);
    EXPECT_EQ(effect->getCrossfadeSpan(), 661);
    // 640 frames are ten blocks, 21 frames short of 661; the eleventh block crosses the end at
    // 704.
    EXPECT_GT(effect->getDisplayPosition(), 0.0f) << "still starting after 640 frames";
    EXPECT_LT(up.front(), 0.01f);
    run(std::vector<float>(64, 0.5f), up);
    EXPECT_EQ(effect->getDisplayPosition(), -1.0f) << "running after 704 frames";
    run(std::vector<float>(256, 0.5f), up);
    EXPECT_NEAR(up.back(), 0.5f, 1e-4f);
    // The fade-in and the crossfade rise without a step.
    EXPECT_LT(largestJump(up, 0, up.size()), 0.01f);
}

TEST_F(CFXTapeStopTest, StepSizeAndCurvesShapeTheSlowDown)
{
    set(CFXTapeStop::kPowerDownLength, 5000.0f);
    set(CFXTapeStop::kStepSize, 1.0f);
    EXPECT_NEAR(effect->getQuantiser(), 0.98f, 1e-6f);
    int32_t steps = 0;
    float last = CFXTapeStop::rampShape(1e-5, 0.0f, effect->getQuantiser());
    EXPECT_NEAR(last, 1.0f / 255.0f, 1e-7f) << "the tape moves on before the first level";
    for (int32_t i = 1; i <= 10000; ++i) {
        const float h = CFXTapeStop::rampShape(i / 10000.0, 0.0f, effect->getQuantiser());
        if (h != last)
            ++steps;
        last = h;
    }
    EXPECT_EQ(steps, 5);
    set(CFXTapeStop::kStepSize, 0.0f);
    EXPECT_EQ(effect->getQuantiser(), 0.0f);
    set(CFXTapeStop::kStepSize, 0.5f);
    set(CFXTapeStop::kPowerDownLength, 5.0f);  // short lengths step coarsely
    // StepSize 0.5 gives 0.9 + 0.08 x 0.99 = 0.9792 here, close to the 0.98 that the full StepSize
    // gives at 5000 ms.
    EXPECT_NEAR(effect->getQuantiser(), 0.9f + 0.08f * (0.98f + 0.02f * 0.5f), 1e-5f);

    // In the middle a curve of 7 gives 1/9 and -7 gives 8/9, mirror images around 0.5. The ends
    // stay at 0 and 1 for all three curves; otherwise the ramp would start or finish with a jump
    // in speed.
    struct Row {
        float curve;
        float y;
    } const rows[] = {{0.0f, 0.5f}, {7.0f, 0.111111f}, {-7.0f, 0.888889f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.curve);
        EXPECT_NEAR(CFXTapeStop::rampShape(0.5, row.curve, 0.0f), row.y, 1e-5f);
        EXPECT_NEAR(CFXTapeStop::rampShape(0.0, row.curve, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(CFXTapeStop::rampShape(1.0, row.curve, 0.0f), 1.0f, 1e-6f);
    }
}

TEST_F(CFXTapeStopTest, StopOffHalfwayStartsUpFromThereWithACapture)
{
    // Both capture limits of the 1000 ms stop are 2000, so that row asks for one exact length; the
    // short stop allows a range.
    struct Row {
        float downMs;
        int32_t captureLow, captureHigh;
    } const rows[] = {{150.0f, 780, 880}, {1000.0f, 2000, 2000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.downMs);
        EffectRef<CFXTapeStop> fresh(new CFXTapeStop);
        fresh->setSampleRate(kTapeStopRate);
        effect = fresh.get();
        set(CFXTapeStop::kPowerDownLength, row.downMs);
        // Rounded down to whole blocks so that Stop changes on a block edge: 6615 / 2 = 3307,
        // which holds 51 blocks or 3264 frames, and p is 3264 / 6615 = 0.493.
        const int32_t half = effect->getDownLengthSamples() / 2 / kBlock * kBlock;
        const std::vector<float> input = sine(size_t(half) + 2048 + 1024, 441.0);
        std::vector<float> out;
        run(std::vector<float>(input.begin(), input.begin() + 2048), out);
        set(CFXTapeStop::kStop, 1.0f);
        run(std::vector<float>(input.begin() + 2048, input.begin() + 2048 + half), out);
        const double p = effect->getStopAmount();
        EXPECT_NEAR(p, 0.5, 0.01);
        set(CFXTapeStop::kStop, 0.0f);
        run(std::vector<float>(input.begin() + 2048 + half, input.begin() + 2048 + half + kBlock), out);
        // The start-up lasts 15 ms + 1 ms = 705 frames, so one block takes 64 / 705 = 0.091 off:
        // 0.493 falls to about 0.403. A start-up that began at 1 would show 0.909 here.
        EXPECT_NEAR(effect->getStopAmount(), p - kBlock / 705.0, 1e-3) << "the start-up began at p";
        EXPECT_GE(effect->getCaptureLength(), row.captureLow);
        EXPECT_LE(effect->getCaptureLength(), row.captureHigh);
        EXPECT_EQ(effect->getCaptureRemaining(), effect->getCaptureLength() - kBlock);
        run(std::vector<float>(input.begin() + 2048 + half + kBlock, input.end()), out);
        // The old tape position fades out: no click at the change of direction (a 441 Hz sine
        // of 0.5 moves up to 0.031 per frame).
        const size_t change = size_t(2048 + half);
        EXPECT_LT(largestJump(out, change - 64, change + 256), 0.05f);
        // `fresh` is destroyed at the end of this pass; without this line `effect` would dangle.
        effect = owned.get();
    }
}

TEST_F(CFXTapeStopTest, TheOutputFilterAtFilterAmountZero)
{
    std::vector<float> impulse(256, 0.0f);
    impulse[128] = 1.0f;
    std::vector<float> out;
    run(impulse, out);
    // f = 1 and damping 1.05: the impulse shows one frame late and its second frame is 1 - d.
    EXPECT_EQ(out[128], 0.0f);
    EXPECT_FLOAT_EQ(out[129], 1.0f);
    EXPECT_NEAR(out[130], -0.05f, 1e-6f);
    EXPECT_LT(std::fabs(out[255]), 1e-3f) << "and it decays";
}

TEST_F(CFXTapeStopTest, ABusyLockPassesTheBlockThroughUnrecorded)
{
    Core::Threads::Lock lock;
    ASSERT_TRUE(Core::Threads::create_lock(lock));
    effect->setLock(&lock);
    const std::vector<float> input = sine(kBlock, 441.0);
    std::vector<float> out;

    std::mutex m;
    std::condition_variable cv;
    bool held = false, done = false;
    // Another thread must hold the lock: as the second half of the test shows, the thread that
    // already holds it can take it again.
    std::thread holder([&] {
        Core::Threads::lock(lock);
        {
            std::unique_lock<std::mutex> guard(m);
            // Set after the lock is taken, so the main thread goes on once the lock is busy and
            // not before. The predicates keep both waits correct if the notification comes before
            // the wait.
            held = true;
            cv.notify_all();
            cv.wait(guard, [&] { return done; });
        }
        Core::Threads::unlock(lock);
    });
    {
        std::unique_lock<std::mutex> guard(m);
        cv.wait(guard, [&] { return held; });
    }
    const int32_t written = effect->getWriteIndex();
    run(input, out);
    // A block that cannot get the lock comes out bit for bit, without the one-frame lag of the
    // filter, and the write index does not move.
    EXPECT_EQ(out, input);
    EXPECT_EQ(effect->getWriteIndex(), written);
    {
        std::lock_guard<std::mutex> guard(m);
        done = true;
    }
    cv.notify_all();
    // The join makes sure that the holder has released the lock before this thread takes it.
    holder.join();

    // Inside the core's own hold on this thread the attempt succeeds.
    Core::Threads::lock(lock);
    out.clear();
    run(input, out);
    Core::Threads::unlock(lock);
    EXPECT_NE(out, input);
    EXPECT_EQ(effect->getWriteIndex(), written + kBlock);
    // The effect outlives the local lock, so it must let go of the pointer before the lock is
    // destroyed.
    effect->setLock(nullptr);
    Core::Threads::destroy_lock(lock);
}

TEST_F(CFXTapeStopTest, BypassAndAMissingRingPassThrough)
{
    const std::vector<float> input = sine(kBlock, 441.0);
    effect->setBypass(true);
    std::vector<float> out;
    run(input, out);
    EXPECT_EQ(out, input);
    EXPECT_EQ(effect->getWriteIndex(), 0);

    // No sample rate is set on this effect, so it has no ring yet and must hand its input through.
    EffectRef<CFXTapeStop> unsized(new CFXTapeStop);
    effect = unsized.get();
    out.clear();
    run(input, out);
    effect = owned.get();
    EXPECT_EQ(out, input);
}

TEST_F(CFXTapeStopTest, AChunkReturnsToRunningAndReplaysTheStoredStop)
{
    set(CFXTapeStop::kStop, 1.0f);
    set(CFXTapeStop::kRange, 0.25f);
    void* data = nullptr;
    int32_t size = 0;
    effect->getChunk(&data, &size);
    const std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);

    effect->createEditor();
    // The editor sees every processed block; the curve display reads the position itself.
    ASSERT_NE(dynamic_cast<Merra::CFXTapeStopEditor*>(effect->getEditor()), nullptr);
    std::vector<float> out;
    run(sine(1024, 441.0), out);  // stopping
    ASSERT_TRUE(effect->isStopped());

    set(CFXTapeStop::kRange, 1.0f);
    effect->setChunk(chunk.data(), int32_t(chunk.size()));
    // Although the chunk carries Stop = 1, loading alone leaves the effect running with its write
    // index at 0; the stop begins with the next block.
    EXPECT_FALSE(effect->isStopped());
    EXPECT_EQ(effect->getStopAmount(), 0.0);
    EXPECT_EQ(effect->getWriteIndex(), 0);
    EXPECT_EQ(effect->getDisplayPosition(), -1.0f);
    EXPECT_FLOAT_EQ(effect->getProperty(CFXTapeStop::kRange)->getValue(), 0.25f);
    run(sine(kBlock, 441.0), out);
    EXPECT_TRUE(effect->isStopped()) << "the stored Stop starts a new stop";
    EXPECT_GT(effect->getDisplayPosition(), 0.0f);
}

TEST_F(CFXTapeStopTest, TheTapCountOfAChunk)
{
    void* data = nullptr;
    int32_t size = 0;
    effect->getChunk(&data, &size);
    CSettingStore stored;
    stored.deserialize(data, size);
    void* properties = nullptr;
    int32_t propertiesSize = 0;
    stored.findData("PP_DATA", &properties, &propertiesSize);
    ASSERT_GT(propertiesSize, 0);
    EXPECT_EQ(stored.getInt("SINC_NUM_TAPS"), 16);
    const std::vector<uint8_t> propertyChunk(static_cast<uint8_t*>(properties),
                                             static_cast<uint8_t*>(properties) + propertiesSize);

    // Counts of 4, 8 and 16 are taken as stored; a missing one, 0 or 7 gives 16. The row with
    // seven comes after the one with four, so 16 there means a reset and not a value left alone.
    struct Row {
        const char* name;
        bool present;
        int32_t stored;
        int32_t expected;
    } const rows[] = {{"missing", false, 0, 16}, {"eight", true, 8, 8}, {"four", true, 4, 4},
                      {"seven", true, 7, 16},    {"zero", true, 0, 16}, {"sixteen", true, 16, 16}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSettingStore store;
        if (row.present)
            store.addInt("SINC_NUM_TAPS", row.stored);
        store.addData("PP_DATA", propertyChunk.data(), int32_t(propertyChunk.size()));
        void* block = nullptr;
        int32_t length = 0;
        store.serialize(&block, &length);
        effect->setChunk(block, length);
        EXPECT_EQ(effect->getSincTaps(), row.expected);
    }
    set(CFXTapeStop::kRange, 0.5f);
    effect->setChunk(nullptr, 0);
    EXPECT_EQ(effect->getProperty(CFXTapeStop::kRange)->getValue(), 1.0f) << "no chunk: defaults";
    EXPECT_EQ(effect->getSincTaps(), 16);
}

}  // namespace
