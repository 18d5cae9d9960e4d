/*
 * Checks the reverb engine through its public calls: preset values, clamping, mode and rate
 * changes, mixing, decay slope, refusal rules, silence counting, replacement by the factory,
 * allocation and numerical stability. The usual path is makeEngine, then setters, then render,
 * which cuts Stereo buffers into blocks for process; the results are then compared with known
 * values, a second engine or energies from energyDb. Engines keep their sound and smoothed levels
 * between calls, so many checks depend on what was rendered earlier in the same test, and reset is
 * called where new levels must apply from the first frame.
 */
#include "source/fx/CReverb_32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

namespace {

// Deletes through the base pointer type, the same type the factory hands out, so the base
// destructor must be virtual for the derived engine to be destroyed properly.
struct EngineDeleter {
    void operator()(CReverbBase* engine) const { delete engine; }
};
using Engine = std::unique_ptr<CReverb_32, EngineDeleter>;

// Starts with a null slot, so the factory has no earlier engine to replace, then moves ownership
// into the returned Engine. The downcast holds only as long as the factory builds a CReverb_32.
Engine makeEngine(float hostRate = 44100.0f, int32_t blockSize = 512, int32_t quality = 1)
{
    CReverbBase* slot = nullptr;
    EXPECT_TRUE(createReverbEngine(&slot, hostRate, blockSize, quality, false));
    return Engine(static_cast<CReverb_32*>(slot));
}

// Stereo buffers and the channel-pointer pairs the engine takes.
struct Stereo {
    explicit Stereo(size_t frames, float fill = 0.0f) : left(frames, fill), right(frames, fill) {}
    float* pointers[2];
    // Rewrites the one pointers array and returns it, so a later call changes what an earlier
    // result points to. Call it again after copying a Stereo or resizing its vectors, because
    // stored pointers do not follow the new buffers.
    float** at(size_t offset)
    {
        pointers[0] = left.data() + offset;
        pointers[1] = right.data() + offset;
        return pointers;
    }
    std::vector<float> left;
    std::vector<float> right;
};

// Runs the whole buffers through the engine in blocks.
void render(CReverb_32& engine, Stereo& in, Stereo& out, int32_t block, bool replace = true)
{
    const size_t frames = in.left.size();
    // The input length drives the loop, so the output must be at least as long, and block must be
    // positive or the position would not advance.
    for (size_t at = 0; at < frames; at += size_t(block)) {
        // The last block may be short: 4096 frames in blocks of 512 give eight full ones, while
        // 2000 frames give three full ones and one of 464.
        const int32_t n = int32_t(std::min<size_t>(size_t(block), frames - at));
        float* inputs[2] = {in.left.data() + at, in.right.data() + at};
        engine.process(inputs, out.at(at), n, replace);
    }
}

// Energy of both channels in dB over [from, to) seconds.
double energyDb(const Stereo& out, double rate, double from, double to)
{
    // Requires to > from by at least one frame and an end inside the buffers; the division by b -
    // a relies on the first, the indexing on the second.
    const size_t a = size_t(from * rate);
    const size_t b = size_t(to * rate);
    double sum = 0.0;
    for (size_t i = a; i < b; ++i)
        sum += double(out.left[i]) * out.left[i] + double(out.right[i]) * out.right[i];
    // The sum is divided by frames, not by samples, so two equal channels read 3 dB above one. The
    // tiny addend keeps the logarithm finite: pure silence gives -3000 dB.
    return 10.0 * std::log10(sum / double(b - a) + 1e-300);
}

}  // namespace

TEST(CReverb_32, FreshEngineHasTheModeZeroNetwork)
{
    CReverb_32 engine;
    ASSERT_TRUE(engine.isValid());
    EXPECT_EQ(engine.getMode(), 0);
    EXPECT_EQ(engine.getQuality(), 1);
    // A directly constructed engine has no block size yet, whereas makeEngine sets one through the
    // factory.
    EXPECT_EQ(engine.getBlockSize(), 0);
    EXPECT_EQ(engine.getInternalRate(), 44100.0f);
    EXPECT_FLOAT_EQ(engine.getDecayTime(), 1.8f);
    EXPECT_NEAR(engine.getSize(), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(engine.getWidth(), 0.55f);
    EXPECT_FLOAT_EQ(engine.getDampingFrequency(), 10000.0f);
    EXPECT_EQ(engine.getTailRecord()->tailLength, 44100);

    EXPECT_EQ(engine.getCombPairs(), 14);
    EXPECT_EQ(engine.getAllpassPairs(), 2);
    // Comb delays spread from J = 34.48 ms towards J K = 100.48 ms.
    EXPECT_NEAR(engine.getMinCombMs(), 34.48f, 0.01f);
    EXPECT_NEAR(engine.getMinCombMs() * engine.getCombRatio(), 100.48f, 0.01f);
    // 34.48 ms at 44.1 samples per ms is 1520.6, truncated to 1520. The last pair's 4235 samples
    // are 96.03 ms, so it stops short of the 100.48 ms end of the range.
    EXPECT_EQ(engine.comb(0).length, 1520);
    EXPECT_EQ(engine.comb(1).length, 1566);
    EXPECT_EQ(engine.comb(26).length, 4235);
    EXPECT_EQ(engine.comb(27).length, 4235);
    for (int32_t i = 0; i < 28; ++i) {
        EXPECT_GE(engine.comb(i).length, 1500) << i;
        EXPECT_LE(engine.comb(i).length, 4500) << i;
    }
    EXPECT_NEAR(engine.getAllpassMs(), 2.373f, 0.001f);
    // Both allpass lengths derive from R = 2.373 ms (104 samples) and R + (1.2 R - R) / 2 with
    // a jitter of +-0.135 ms.
    for (int32_t i = 0; i < 4; ++i) {
        // 2.373 ms is 104.65 samples, truncated to 104. The midpoint 2.610 ms plus the full jitter
        // is 2.745 ms or 121 samples, so the upper bound of 125, which is 1.2 R truncated, leaves
        // some slack.
        EXPECT_GE(engine.allpass(i).length, 104) << i;
        EXPECT_LE(engine.allpass(i).length, 125) << i;
    }
    // Diffuser delays in ms: taps / 44.1 samples per ms, truncated to whole samples.
    EXPECT_NEAR(engine.inputDiffuser().tapL / 44.1, 379.6, 0.05);
    EXPECT_NEAR(engine.inputDiffuser().tapR / 44.1, 283.1, 0.05);
    EXPECT_NEAR(engine.lateDiffuser().tapL / 44.1, 180.0, 0.05);
    EXPECT_NEAR(engine.lateDiffuser().tapR / 44.1, 220.0, 0.05);
    // Only the active combs are in use.
    for (int32_t i = 28; i < CReverb_32::kNumCombs; ++i)
        EXPECT_TRUE(engine.comb(i).cleared) << i;
}

TEST(CReverb_32, TapSpreadPlacesTheCombTapsBehindTheRingPosition)
{
    Engine engine = makeEngine();
    for (int32_t k = 0; k < engine->getCombPairs(); ++k)
        EXPECT_EQ(engine->comb(2 * k).tapOffset, 0) << k;

    // Mode 2 brings both a non-zero tap spread and more comb pairs, 18 instead of 14. No audio is
    // processed in this test, so ring and tap positions are read exactly as the mode change left
    // them.
    engine->setMode(2);
    ASSERT_FLOAT_EQ(engine->getTapSpread(), 0.3f);
    const int32_t n = engine->getCombPairs();
    EXPECT_EQ(n, 18);
    int32_t nonZero = 0;
    for (int32_t k = 0; k < n; ++k) {
        // The constants reduce to 20000 * 0.3 * k / 18, about 333.3 samples per pair, so pair 9
        // gets about 3000 and pair 17 gets 5666 after truncation.
        const int32_t raw = int32_t(44100.0 * 20.0 * k / 44.1 / n * 0.3);
        for (int32_t side = 0; side < 2; ++side) {
            SCOPED_TRACE(2 * k + side);
            const CComb_32& comb = engine->comb(2 * k + side);
            // Integer division keeps whole comb lengths only: a raw value of 3000 with a comb of
            // 2000 samples gives an offset of 2000, and with a comb of 3500 it gives 0.
            EXPECT_EQ(comb.tapOffset, comb.length * (raw / comb.length));
            const int32_t ringLength = engine->getRingLength();
            // Adding the ring length before the modulo keeps the result non-negative when the tap
            // has wrapped. With a ring of 1000, a tap at 10 and a position of 990, the distance is
            // 20.
            const int32_t behind = (comb.tapPosition - engine->getRingPosition(side) + ringLength) % ringLength;
            EXPECT_EQ(behind, comb.tapOffset);
            nonZero += comb.tapOffset > 0;
        }
    }
    // Most pairs' offsets are shorter than their combs and round down to 0.
    EXPECT_GE(nonZero, 10);
}

TEST(CReverb_32, SettersClampAndModesSetTheirPresets)
{
    Engine engine = makeEngine();
    // Decay time is held within 0.01 to 45 s. The NaN row matters because NaN compares false with
    // everything, so a plain range check could let it through into the feedback; it has to land on
    // the lower limit.
    struct Row {
        float set;
        float stored;
    } decays[] = {{0.005f, 0.01f}, {60.0f, 45.0f}, {2.5f, 2.5f}, {std::nanf(""), 0.01f}};
    for (const Row& row : decays) {
        engine->setDecayTime(row.set);
        EXPECT_FLOAT_EQ(engine->getDecayTime(), row.stored) << row.set;
    }
    engine->setSize(2.0f);
    // The top of the size range reads back as 0.9801, not 1, however large the argument.
    EXPECT_NEAR(engine->getSize(), 0.99f * 0.99f, 1e-6f);
    engine->setSize(-1.0f);
    EXPECT_EQ(engine->getSize(), 0.0f);
    engine->setPreDelay(5000.0f);
    EXPECT_EQ(engine->getPreDelay(), 1000.0f);
    engine->setModulation(0.25f);
    EXPECT_NEAR(engine->getModulation(), 0.25f, 1e-6f);
    engine->setDampingFrequency(2.0f);
    EXPECT_EQ(engine->getDampingFrequency(), 5.0f);
    engine->setDampingFrequency(16500.0f);
    EXPECT_EQ(engine->getDampingFrequency(), 16000.0f);
    // The upper limit follows the rate: 0.48 * 44100 is 21168 Hz, just below half the rate.
    engine->setFilterFrequencies(5.0f, 30000.0f);
    float low = 0.0f, high = 0.0f;
    engine->getFilterFrequencies(&low, &high);
    EXPECT_EQ(low, 20.0f);
    EXPECT_EQ(high, 0.48f * 44100.0f);
    // Both results are optional, so null pointers must be accepted without a write.
    engine->getFilterFrequencies(nullptr, nullptr);

    // The current mode changes nothing, a new one sets its width.
    engine->setWidth(0.3f);
    engine->setMode(0);
    EXPECT_FLOAT_EQ(engine->getWidth(), 0.3f);
    // Row order matters. Out-of-range modes clamp first and are then compared with the current
    // mode: 7 becomes 2 straight after mode 2, and -2 becomes 0 straight after mode 0, so neither
    // counts as a change and the width stays at 0.3.
    struct ModeRow {
        int32_t mode;
        float width;
        float lateDelayMs;
    } modes[] = {{1, 0.8f, 400.0f}, {2, 1.0f, 600.0f}, {7, 1.0f, 600.0f}, {0, 0.55f, 200.0f}, {-2, 0.55f, 200.0f}};
    for (const ModeRow& row : modes) {
        SCOPED_TRACE(row.mode);
        engine->setWidth(0.3f);
        engine->setMode(row.mode);
        EXPECT_EQ(engine->getMode(), std::clamp(row.mode, 0, 2));
        EXPECT_FLOAT_EQ(engine->getWidth(), row.mode == 7 || row.mode == -2 ? 0.3f : row.width);
        EXPECT_FLOAT_EQ(engine->getLateDelayMs(), row.lateDelayMs);
    }
}

TEST(CReverb_32, ANewModeClearsTheSoundAndTheCurrentOneDoesNot)
{
    Engine a = makeEngine();
    Engine b = makeEngine();
    Stereo burst(4096), outA(4096), outB(4096);
    burst.left = testsupport::noise(4096, 7, 0.5f);
    burst.right = testsupport::noise(4096, 8, 0.5f);
    // Both engines get the same burst, so they hold identical state and b serves as the reference
    // for what a would sound like undisturbed.
    render(*a, burst, outA, 512);
    render(*b, burst, outB, 512);
    a->setMode(0);
    Stereo silence(4096);
    render(*a, silence, outA, 512);
    render(*b, silence, outB, 512);
    // Exact equality shows that setting the current mode touched no state. The level check below
    // keeps the comparison from passing on two silent tails.
    EXPECT_EQ(outA.left, outB.left);
    EXPECT_GT(testsupport::rms(outA.left), 1e-3);

    a->setMode(1);
    render(*a, silence, outA, 512);
    EXPECT_LT(testsupport::peak(outA.left), 1e-9f);
    EXPECT_LT(testsupport::peak(outA.right), 1e-9f);
}

// Frames before the first output sample above -80 dBFS.
int64_t onsetFrames(const Stereo& out)
{
    for (size_t i = 0; i < out.left.size(); ++i)
        if (std::fabs(out.left[i]) > 1e-4f || std::fabs(out.right[i]) > 1e-4f)
            return int64_t(i);
    return -1;
}

TEST(CReverb_32, ARateChangeWhileSoundingStartsFromSilenceAtTheNewRate)
{
    for (float rate : {48000.0f, 96000.0f, 22050.0f}) {
        SCOPED_TRACE(rate);
        Engine changed = makeEngine(44100.0f, 512);
        Stereo burst(4096), out(4096);
        burst.left = testsupport::noise(4096, 7, 0.5f);
        burst.right = testsupport::noise(4096, 8, 0.5f);
        render(*changed, burst, out, 512);
        // Proves that the engine is sounding before the rate changes; otherwise the silence
        // expected afterwards would show nothing.
        ASSERT_GT(testsupport::rms(out.left), 1e-3);
        changed->setSampleRate(rate);

        // Covers 0.3 s at the new rate, long enough for leftovers in the delay lines to come out
        // if the change had kept them, and for the delayed impulse to appear later.
        const size_t frames = size_t(0.3 * rate);
        Stereo silence(frames), tail(frames);
        render(*changed, silence, tail, 512);
        EXPECT_LT(testsupport::peak(tail.left), 1e-9f);
        EXPECT_LT(testsupport::peak(tail.right), 1e-9f);

        // An impulse through 100 ms of pre-delay sounds when it does in an engine made there.
        Engine fresh = makeEngine(rate, 512);
        Stereo impulse(frames);
        impulse.left = testsupport::impulse(frames);
        impulse.right = impulse.left;
        Stereo outChanged(frames), outFresh(frames);
        for (CReverb_32* engine : {changed.get(), fresh.get()})
            engine->setPreDelay(100.0f);
        render(*changed, impulse, outChanged, 512);
        render(*fresh, impulse, outFresh, 512);
        const int64_t onset = onsetFrames(outFresh);
        // The onset must come after the 100 ms of pre-delay, beyond frame 4800 at 48000 Hz. This
        // also rejects the -1 of a silent output before the two onsets are compared within 1 ms.
        ASSERT_GT(onset, int64_t(0.1 * rate));
        EXPECT_NEAR(double(onsetFrames(outChanged)), double(onset), 0.001 * rate);
    }
}

TEST(CReverb_32, DrySignalPassesAndAddsToTheOutputs)
{
    Engine engine = makeEngine(48000.0f, 256);
    engine->setWetLevel(0.0f);
    engine->setDryLevel(1.0f);
    const size_t frames = 20000;  // the levels settle at 0.001 per frame
    Stereo in(frames), out(frames);
    in.left = testsupport::noise(frames, 1, 0.5f);
    in.right = testsupport::noise(frames, 2, 0.5f);
    render(*engine, in, out, 256);
    // Only the last 2000 frames are compared, since the earlier ones still carry the moving wet
    // and dry levels.
    for (size_t i = frames - 2000; i < frames; ++i) {
        ASSERT_NEAR(out.left[i], in.left[i], 1e-5f) << i;
        ASSERT_NEAR(out.right[i], in.right[i], 1e-5f) << i;
    }

    // Settled now: added to what the buffers hold, in place too.
    Stereo held(256, 0.25f);
    Stereo block(256);
    block.left.assign(in.left.begin(), in.left.begin() + 256);
    block.right.assign(in.right.begin(), in.right.begin() + 256);
    float* inputs[2] = {block.left.data(), block.right.data()};
    // With replace off, the output is the held 0.25 plus the dry input. No reset comes before this
    // call, because it would be pointless: the levels have settled in the long render above.
    engine->process(inputs, held.at(0), 256, false);
    for (size_t i = 0; i < 256; ++i)
        ASSERT_NEAR(held.left[i], 0.25f + block.left[i], 1e-5f) << i;
    Stereo inPlace = block;
    // Input and output are the same buffers here, while block keeps the untouched samples to
    // compare with.
    engine->process(inPlace.at(0), inPlace.at(0), 256, true);
    for (size_t i = 0; i < 256; ++i)
        ASSERT_NEAR(inPlace.right[i], block.right[i], 1e-5f) << i;
}

TEST(CReverb_32, AMonoCallerFeedsTheLeftInputToBothSides)
{
    Engine mono = makeEngine();
    Engine stereo = makeEngine();
    for (CReverb_32* engine : {mono.get(), stereo.get()}) {
        engine->setDryLevel(0.7f);
        engine->reset();
    }
    const size_t frames = 8192;
    std::vector<float> signal = testsupport::noise(frames, 3, 0.5f);
    Stereo outMono(frames), outStereo(frames);
    for (size_t at = 0; at < frames; at += 512) {
        // A null right pointer marks a mono caller. The stereo engine gets the same signal on both
        // sides, so the two outputs must match bit for bit.
        float* monoIn[2] = {signal.data() + at, nullptr};
        float* stereoIn[2] = {signal.data() + at, signal.data() + at};
        mono->process(monoIn, outMono.at(at), 512, true);
        stereo->process(stereoIn, outStereo.at(at), 512, true);
    }
    EXPECT_EQ(outMono.left, outStereo.left);
    EXPECT_EQ(outMono.right, outStereo.right);
    EXPECT_GT(testsupport::rms(outMono.right), 0.1);

    // In place with a mono input: the right side still hears the left input.
    Engine dry = makeEngine();
    dry->setWetLevel(0.0f);
    dry->setDryLevel(1.0f);
    // The comparison below starts at frame 0, so reset has to bring the levels to their targets at
    // once; a gradual approach would miss the 1e-6 tolerance in the first frames.
    dry->reset();
    // The left buffer is overwritten by the call, so the check reads the original signal. The fill
    // of 9 makes an unwritten right channel stand out.
    std::vector<float> buffer(signal.begin(), signal.begin() + 512), right(512, 9.0f);
    float* in[2] = {buffer.data(), nullptr};
    float* out[2] = {buffer.data(), right.data()};
    dry->process(in, out, 512, true);
    for (size_t i = 0; i < 512; ++i)
        ASSERT_NEAR(right[i], signal[i], 1e-6f) << i;
}

TEST(CReverb_32, TailFallsSixtyDecibelsPerDecayTime)
{
    struct Row {
        const char* name;
        float decay;
        float hostRate;
        int32_t quality;
    } rows[] = {
        {"1.8 s", 1.8f, 44100.0f, 1},
        {"4.5 s", 4.5f, 44100.0f, 1},
        {"48 kHz host", 1.8f, 48000.0f, 1},
        {"quality 0", 1.8f, 44100.0f, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Engine engine = makeEngine(row.hostRate, 512, row.quality);
        // Damping is set to its highest frequency so that treble loss steepens the measured decay
        // as little as possible.
        engine->setDampingFrequency(16000.0f);
        engine->setDecayTime(row.decay);
        engine->reset();
        const double rate = row.hostRate;
        const size_t frames = size_t(1.6 * rate);
        const size_t burst = size_t(0.01 * rate);
        Stereo in(frames), out(frames);
        std::vector<float> noise = testsupport::noise(burst, 11, 0.5f);
        std::copy(noise.begin(), noise.end(), in.left.begin());
        std::copy(noise.begin(), noise.end(), in.right.begin());
        render(*engine, in, out, 512);
        ASSERT_TRUE(testsupport::allFinite(out.left));
        // Least-squares slope of 50 ms energies between 0.5 and 1.5 s after the burst.
        std::vector<double> t, db;
        // Windows start 0.5 s after the 10 ms burst, past the early build-up, and end by 1.51 s,
        // inside the 1.6 s buffer. Each energy is placed at the middle of its window, 25 ms after
        // its start.
        for (double from = 0.51; from + 0.05 <= 1.51; from += 0.05) {
            t.push_back(from + 0.025);
            db.push_back(energyDb(out, rate, from, from + 0.05));
        }
        double mt = 0.0, md = 0.0;
        for (size_t i = 0; i < t.size(); ++i) {
            mt += t[i];
            md += db[i];
        }
        mt /= double(t.size());
        md /= double(t.size());
        double num = 0.0, den = 0.0;
        for (size_t i = 0; i < t.size(); ++i) {
            num += (t[i] - mt) * (db[i] - md);
            den += (t[i] - mt) * (t[i] - mt);
        }
        // Covariance over variance gives the slope in dB per second. A decay of 1.8 s should give
        // -33.3 and passes within 6.7 either way; 4.5 s should give -13.3 and passes within 2.7.
        const double slope = num / den;
        const double expected = -60.0 / row.decay;
        EXPECT_NEAR(slope, expected, 0.2 * std::fabs(expected));
    }
}

TEST(CReverb_32, RefusesBlocksBeyondItsBlockSize)
{
    // The fill of 3 marks untouched output: a refused call must leave it as it was, not write
    // silence or the input of 0.5.
    Stereo in(600, 0.5f), out(600, 3.0f);
    CReverb_32 unprepared;
    unprepared.process(in.at(0), out.at(0), 64, true);
    EXPECT_EQ(out.left, std::vector<float>(600, 3.0f));
    unprepared.clearOutput(out.at(0), 64);
    EXPECT_EQ(out.right, std::vector<float>(600, 3.0f));

    Engine engine = makeEngine(44100.0f, 256);
    engine->setDryLevel(1.0f);
    // One frame over the block size refuses the whole call instead of processing the first 256
    // frames.
    engine->process(in.at(0), out.at(0), 257, true);
    EXPECT_EQ(out.left, std::vector<float>(600, 3.0f));
    engine->clearOutput(out.at(0), 257);
    EXPECT_EQ(out.left, std::vector<float>(600, 3.0f));
    engine->clearOutput(out.at(0), 256);
    EXPECT_EQ(out.left[255], 0.0f);
    EXPECT_EQ(out.left[256], 3.0f);
    engine->setBlockSize(0);
    // Reads from frame 300 on, which the accepted clear of 256 frames did not reach, so the marker
    // value is still there to detect a write.
    engine->process(in.at(0), out.at(300), 64, true);
    EXPECT_EQ(out.right[300], 3.0f);

    // A host rate that is not positive is refused; the engine keeps working at its rate.
    engine->setSampleRate(0.0f);
    engine->setSampleRate(-48000.0f);
    EXPECT_EQ(engine->getSampleRate(), 44100.0f);
    // A non-zero block size brings the engine back into use. The dry level of 1 set earlier still
    // applies, and frame 127 was cleared to 0 above, so reading 0.5 proves that this call wrote
    // it.
    engine->setBlockSize(128);
    engine->setWetLevel(0.0f);
    engine->reset();
    engine->process(in.at(0), out.at(0), 128, true);
    EXPECT_NEAR(out.left[127], 0.5f, 1e-6f);
}

TEST(CReverb_32, SilentCountFollowsTheOutput)
{
    Engine engine = makeEngine(44100.0f, 441);
    // Refers to the engine's own record, so the count can be read after each block and also preset
    // from outside further down.
    ReverbTailRecord& tail = *engine->getTailRecord();
    Stereo silence(441), out(441);
    for (int block = 0; block < 100; ++block) {
        engine->process(silence.at(0), out.at(0), 441, true);
        ASSERT_EQ(tail.silentFrames, 441 * (block + 1));
    }
    EXPECT_EQ(tail.silentFrames, 44100);

    // One frame above 1e-10 in the output resets the count.
    Stereo held(441, 0.0f);
    held.right[100] = 2e-10f;
    // With replace off, the count judges the final buffer content, including what the caller had
    // put there. The loud frame has index 100, yet the 340 quiet frames after it are not counted:
    // one such frame sets the count to 0 for the whole block.
    engine->process(silence.at(0), held.at(0), 441, false);
    EXPECT_EQ(tail.silentFrames, 0);
    engine->process(silence.at(0), out.at(0), 441, true);
    EXPECT_EQ(tail.silentFrames, 441);

    // Hours of silence: the count stops at the largest value instead of wrapping.
    tail.silentFrames = std::numeric_limits<int32_t>::max() - 100;
    engine->process(silence.at(0), out.at(0), 441, true);
    EXPECT_EQ(tail.silentFrames, std::numeric_limits<int32_t>::max());

    // Sound keeps it at 0.
    Stereo loud(441);
    loud.left = testsupport::noise(441, 5, 0.5f);
    engine->process(loud.at(0), out.at(0), 441, true);
    // The input is silent in this block but the reverb still sounds, so the count stays at 0: it
    // follows the output, not the input.
    engine->process(silence.at(0), out.at(0), 441, true);
    EXPECT_EQ(tail.silentFrames, 0);
}

TEST(CReverb_32, FactoryReplacesTheEngineInItsSlot)
{
    CReverbBase* slot = nullptr;
    // A true last argument yields no engine: the call returns false and leaves the slot null.
    EXPECT_FALSE(createReverbEngine(&slot, 44100.0f, 512, 1, true));
    EXPECT_EQ(slot, nullptr);
    ASSERT_TRUE(createReverbEngine(&slot, 48000.0f, 300, 0, false));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->getSampleRate(), 48000.0f);
    EXPECT_EQ(slot->getBlockSize(), 300);
    EXPECT_EQ(slot->getQuality(), 0);
    EXPECT_TRUE(slot->isValid());
    // The engine held before is deleted (the leak checker sees one that is not).
    ASSERT_TRUE(createReverbEngine(&slot, 44100.0f, 64, 1, false));
    EXPECT_EQ(slot->getBlockSize(), 64);
    // The same call on an occupied slot also empties it, which releases the last engine of this
    // test.
    EXPECT_FALSE(createReverbEngine(&slot, 44100.0f, 64, 1, true));
    EXPECT_EQ(slot, nullptr);
    EXPECT_FALSE(createReverbEngine(nullptr, 44100.0f, 64, 1, false));
}

TEST(CReverb_32, ProcessAndParameterSettersAllocateNothing)
{
    for (float hostRate : {44100.0f, 48000.0f}) {
        SCOPED_TRACE(hostRate);
        Engine engine = makeEngine(hostRate, 128);
        engine->setFilterEnables(true, true);
        Stereo in(128), out(128);
        in.left = testsupport::noise(128, 9, 0.5f);
        long allocations = 0;
        {
            // The engine and buffers are built before counting starts, and the count is read
            // before the scope ends, so allocations by the test's own setup and checks stay out of
            // it.
            testsupport::AllocationCounter counter;
            for (int block = 0; block < 20; ++block) {
                engine->process(in.at(0), out.at(0), 128, block % 2 == 0);
                // A block shorter than the maximum must not allocate either, so lengths of 128 and
                // 77 alternate.
                engine->process(in.at(0), out.at(0), 77, true);
            }
            engine->setDecayTime(3.0f);
            engine->setSize(0.3f);
            // Mode 2 uses 18 comb pairs instead of 14, so storage for the larger network must
            // already exist when the mode changes.
            engine->setMode(2);
            engine->setModulation(0.8f);
            engine->setWidth(0.2f);
            engine->setPreDelay(40.0f);
            engine->setDampingFrequency(3000.0f);
            engine->setFilterFrequencies(100.0f, 8000.0f);
            engine->setTapSpread(0.6f);
            engine->resetTapGains(0.0f);
            engine->resetEarlyBalance(0.0f);
            engine->resetDensity(0.0f);
            engine->setLateDelay(0.0f, 300.0f);
            engine->reset();
            // Processing once more includes work that a setter may have put off until the next
            // block.
            engine->process(in.at(0), out.at(0), 128, true);
            allocations = counter.count();
        }
        EXPECT_EQ(allocations, 0);
        EXPECT_TRUE(testsupport::allFinite(out.left));
    }
}

TEST(CReverb_32, StaysFiniteAndContinuousAcrossSettingsAndRates)
{
    // The rows mix rates, modes and awkward block lengths: single frames, and 333 at 96000 Hz,
    // where 24000 frames end in a partial block of 24.
    struct Row {
        float hostRate;
        int32_t block;
        int32_t quality;
        int32_t mode;
    } rows[] = {{44100.0f, 1, 1, 0}, {48000.0f, 64, 1, 1}, {96000.0f, 333, 0, 2}, {22050.0f, 128, 1, 2},
                {8000.0f, 512, 0, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hostRate);
        Engine engine = makeEngine(row.hostRate, row.block, row.quality);
        engine->setMode(row.mode);
        engine->setDecayTime(10.0f);
        engine->setModulation(1.0f);
        engine->setDryLevel(0.5f);
        engine->setFilterFrequencies(200.0f, 6000.0f);
        engine->setFilterEnables(true, true);
        const size_t frames = size_t(0.25 * row.hostRate);
        Stereo in(frames), out(frames);
        in.left = testsupport::sine(220.0, row.hostRate, frames, 0.5f);
        in.right = testsupport::sine(330.0, row.hostRate, frames, 0.5f);
        render(*engine, in, out, row.block);
        EXPECT_TRUE(testsupport::allFinite(out.left));
        EXPECT_TRUE(testsupport::allFinite(out.right));
        // The lower bound rules out a silent output, which would also be finite. The peak limit of
        // 8 is sixteen times the sine's amplitude and catches feedback that grows without having
        // reached infinity yet.
        EXPECT_GT(testsupport::rms(out.left), 0.05);
        EXPECT_LT(testsupport::peak(out.left), 8.0f);
    }
}
