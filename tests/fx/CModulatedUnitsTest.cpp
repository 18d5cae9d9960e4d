/*
 * Tests two delay units, a comb and an all-pass, that pass a signal through a slice of storage
 * lent by the caller and then through a delay line of their own. The line's delay follows a
 * target, which the comb looks at every 89 samples and the all-pass every 88. A unit has no
 * storage until setStorage is called, and the caller must keep that memory alive and zero it,
 * directly or by mute, before the output means anything. Signal tests first settle the line on its
 * target, so that one fixed delay can be expected throughout.
 */
#include "source/fx/CModulatedAllpass.h"
#include "source/fx/CModulatedComb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Not zero, so that a mute writing beyond its slice is noticed.
constexpr float kMark = 7.0f;

// A shared storage with a unit's slice in the middle and marked neighbours on both sides.
struct Storage {
    // Four marked values lie on each side of the slice. The slice itself starts out marked as
    // well, so a test that looks at the output fills it with zeros first.
    explicit Storage(int32_t sliceLength) : values(size_t(sliceLength) + 8, kMark) {}
    float* slice() { return values.data() + 4; }
    bool neighboursKept() const
    {
        // Walks inwards from both ends at once, comparing one value in front of the slice and one
        // behind it per turn.
        for (size_t i = 0; i < 4; ++i)
            if (values[i] != kMark || values[values.size() - 1 - i] != kMark)
                return false;
        return true;
    }
    bool sliceSilent() const
    {
        // Written as i + 4 < size so that the four trailing neighbours are left out without
        // subtracting from an unsigned size.
        for (size_t i = 4; i + 4 < values.size(); ++i)
            if (values[i] != 0.0f)
                return false;
        return true;
    }
    std::vector<float> values;
};

// Something in the line, as the engine's steps would have left it.
void fillLine(DSP::DELAY::CDelayLine& line)
{
    // None of the written values is zero, so any cell that a mute forgets is seen.
    for (int32_t i = 0; i < 300; ++i)
        line.step(0.25f + float(i), 3.5f);
    line.currentDelay = 17.25f;
}

bool lineSilent(const DSP::DELAY::CDelayLine& line)
{
    // The line's buffer is longer than its length by two cells, and those have to be silent as
    // well.
    for (int32_t i = 0; i < line.length + 2; ++i)
        if (line.buffer[i] != 0.0f)
            return false;
    return true;
}

}  // namespace

TEST(CModulatedUnits, ConstructionDefaults)
{
    CModulatedComb comb;
    EXPECT_EQ(comb.line.length, 2000);
    EXPECT_TRUE(lineSilent(comb.line));
    EXPECT_EQ(comb.line.writePos, 0);
    EXPECT_EQ(comb.line.currentDelay, 0.0f);
    EXPECT_EQ(comb.feedback, 0.0f);
    EXPECT_EQ(comb.filterStore, 0.0f);
    // Both damping factors are 0 until setDamping runs, which turns them into a pair that adds up
    // to 1.
    EXPECT_EQ(comb.damp1, 0.0f);
    EXPECT_EQ(comb.damp2, 0.0f);
    EXPECT_EQ(comb.storage.data, nullptr);
    EXPECT_EQ(comb.modulationIncrement, 0.0f);
    EXPECT_EQ(comb.modulationDepth, 0.1f);
    EXPECT_EQ(comb.phaseOffset, 0);
    EXPECT_EQ(comb.updateCounter, 0);
    EXPECT_EQ(comb.updateStep, 0);
    EXPECT_EQ(comb.targetDelay, 2.0);

    CModulatedAllpass allpass;
    EXPECT_EQ(allpass.line.length, 2000);
    EXPECT_TRUE(lineSilent(allpass.line));
    EXPECT_EQ(allpass.feedback, 0.5f);
    EXPECT_EQ(allpass.storage.data, nullptr);
    // 1 Hz.
    EXPECT_EQ(allpass.modulationIncrement, float(2.0 * M_PI / 44100.0));
    EXPECT_EQ(allpass.phaseOffset, 0);
    EXPECT_EQ(allpass.modulationDepth, 1.0f);
    EXPECT_EQ(allpass.targetDelay, 2.0);
    EXPECT_EQ(allpass.sampleCounter, 0);
}

TEST(CModulatedUnits, ModulationRateIsWorkedOutInDouble)
{
    // Rounded to float once, at the very end. The exact comparison would notice a rate that had
    // been rounded to float earlier.
    const float expected = float(2.0 * 2.33333 * M_PI / 44100.0);
    CModulatedComb comb;
    CModulatedAllpass allpass;
    comb.setModulationRate(2.33333);
    allpass.setModulationRate(2.33333);
    EXPECT_EQ(comb.modulationIncrement, expected);
    EXPECT_EQ(allpass.modulationIncrement, expected);
}

TEST(CModulatedUnits, SettersStoreTheEnginesTuning)
{
    CModulatedComb comb;
    comb.setFeedback(0.84f);
    comb.setModulationDepth(0.3f);
    comb.setPhaseOffset(3 * 17);
    comb.setDamping(0.2f);
    EXPECT_EQ(comb.feedback, 0.84f);
    EXPECT_EQ(comb.modulationDepth, 0.3f);
    EXPECT_EQ(comb.phaseOffset, 51);
    EXPECT_EQ(comb.damp1, 0.2f);
    // The second factor is what the first leaves of 1: 1 - 0.2 = 0.8.
    EXPECT_EQ(comb.damp2, 0.8f);
    // No smoothing: the filter store follows the comb output.
    comb.setDamping(0.0f);
    EXPECT_EQ(comb.damp1, 0.0f);
    EXPECT_EQ(comb.damp2, 1.0f);

    CModulatedAllpass allpass;
    allpass.setFeedback(0.5f);
    allpass.setModulationDepth(0.6f);
    allpass.setPhaseOffset(-40);
    EXPECT_EQ(allpass.feedback, 0.5f);
    EXPECT_EQ(allpass.modulationDepth, 0.6f);
    EXPECT_EQ(allpass.phaseOffset, -40);
}

TEST(CModulatedUnits, StorageSliceKeepsItsIndexInside)
{
    Storage storage(1116);
    CModulatedComb comb;
    comb.setStorage(storage.slice(), 1116);
    EXPECT_EQ(comb.storage.data, storage.slice());
    EXPECT_EQ(comb.storage.length, 1116);
    comb.storage.index = 900;
    comb.setStorage(storage.slice(), 1000);
    // The running index survives a new slice as long as it lies inside: 900 fits a length of 1000,
    // but not the 500 below, where it starts again at 0.
    EXPECT_EQ(comb.storage.index, 900);
    // A slice too short for the running index would be read past its end.
    comb.setStorage(storage.slice(), 500);
    EXPECT_EQ(comb.storage.index, 0);
    comb.setStorage(storage.slice(), 0);
    // A length of 0 drops the pointer although a valid one was passed, so the unit holds no slice
    // at all.
    EXPECT_EQ(comb.storage.data, nullptr);
    EXPECT_EQ(comb.storage.length, 0);
    comb.mute();  // an empty slice has nothing to zero
    EXPECT_TRUE(storage.neighboursKept());
}

TEST(CModulatedUnits, CombMuteSilencesStorageLineAndFilterButKeepsItsUpdateClock)
{
    Storage storage(1188);
    CModulatedComb comb;
    comb.setStorage(storage.slice(), 1188);
    // Storage, line, filter store and index all get values other than their muted ones, so each
    // check below can fail by itself.
    std::fill(storage.slice(), storage.slice() + 1188, 0.5f);
    fillLine(comb.line);
    comb.filterStore = 0.3f;
    comb.storage.index = 611;
    comb.updateCounter = 42;
    comb.updateStep = 9;
    comb.targetDelay = 14.0;

    comb.mute();
    EXPECT_TRUE(storage.sliceSilent());
    EXPECT_TRUE(storage.neighboursKept());
    EXPECT_TRUE(lineSilent(comb.line));
    EXPECT_EQ(comb.line.writePos, 0);
    EXPECT_EQ(comb.filterStore, 0.0f);
    EXPECT_EQ(comb.storage.index, 0);
    // The update clock belongs to the modulation and not to the signal, so muting leaves it
    // running from where it was.
    EXPECT_EQ(comb.updateCounter, 42);
    EXPECT_EQ(comb.updateStep, 9);
}

TEST(CModulatedUnits, AllpassMuteSilencesStorageAndLineButKeepsIndexAndCounter)
{
    Storage storage(556);
    CModulatedAllpass allpass;
    allpass.setStorage(storage.slice(), 556);
    std::fill(storage.slice(), storage.slice() + 556, -0.25f);
    fillLine(allpass.line);
    allpass.storage.index = 123;
    // Past the signed 32-bit range: about 13.5 hours of running at 44.1 kHz.
    const int64_t counter = (int64_t(1) << 31) + 5;
    allpass.sampleCounter = counter;

    allpass.mute();
    EXPECT_TRUE(storage.sliceSilent());
    EXPECT_TRUE(storage.neighboursKept());
    EXPECT_TRUE(lineSilent(allpass.line));
    EXPECT_EQ(allpass.line.writePos, 0);
    // Unlike the comb, the all-pass keeps its storage index. With the whole slice at zero the
    // position makes no difference to the sound.
    EXPECT_EQ(allpass.storage.index, 123);
    EXPECT_EQ(allpass.sampleCounter, counter);
}

namespace {

// A ramp that never repeats a value, so that any wrong delay shows. It starts after a few silent
// samples: a fresh line's very first write also serves as its wrap guard, so a fractional read
// loses part of that one sample.
std::vector<float> ramp(size_t frames)
{
    std::vector<float> values(frames, 0.0f);
    for (size_t i = 20; i < frames; ++i)
        values[i] = 0.001f * float(i + 1);
    return values;
}

// Reads the signal at t - delay, 0 before its start.
float at(const std::vector<float>& signal, int64_t t, int64_t delay)
{
    // Stands for the silence a delay gives until its first sample arrives, and keeps the negative
    // index from being converted to an unsigned one.
    return t - delay >= 0 ? signal[size_t(t - delay)] : 0.0f;
}

}  // namespace

TEST(CModulatedUnits, CombWithoutFeedbackReturnsItsInputAfterStorageAndLine)
{
    // Depth 0.125 at offset 0 gives a target of 12.5: a half-sample line delay.
    struct Row {
        // With no modulation rate and no offset the sine is 0, and the target comes to 20 * depth
        // + 10: 10 for depth 0 and 12.5 for depth 0.125.
        const char* name;
        float depth;
        float lineDelay;
    } rows[] = {{"whole", 0.0f, 10.0f}, {"fractional", 0.125f, 12.5f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        constexpr int32_t kLength = 50;
        Storage storage(kLength);
        std::fill(storage.slice(), storage.slice() + kLength, 0.0f);
        CModulatedComb comb;
        comb.setStorage(storage.slice(), kLength);
        comb.setDamping(0.0f);
        comb.setModulationDepth(row.depth);
        // Settled on the target the depth gives, so that the delay holds from the first sample.
        comb.targetDelay = row.lineDelay;
        // Without this the delay would glide from 0 to the target and no single delay would fit
        // the output.
        comb.line.currentDelay = row.lineDelay;

        const std::vector<float> in = ramp(400);
        // Storage, whole line delay and one further frame add up: 50 + 10 + 1 = 61 for the first
        // row. For 12.5 it is 63 with a fraction of 0.5, so the output is the mean of the inputs
        // 63 and 64 frames back.
        const int64_t whole = kLength + int64_t(row.lineDelay) + 1;
        const float fraction = row.lineDelay - std::floor(row.lineDelay);
        for (int64_t t = 0; t < int64_t(in.size()); ++t) {
            const float out = comb.process(in[size_t(t)]);
            const float expected = (1.0f - fraction) * at(in, t, whole) + fraction * at(in, t, whole + 1);
            ASSERT_NEAR(out, expected, 1e-6f) << "t " << t;
        }
        // The target has been worked out four times within the 400 samples, and the delay must not
        // have moved.
        EXPECT_EQ(comb.line.currentDelay, row.lineDelay);
        EXPECT_TRUE(storage.neighboursKept());
    }
}

TEST(CModulatedUnits, CombTargetIsAFixedDetuningLookedAtEvery89Samples)
{
    Storage storage(100);
    CModulatedComb comb;
    comb.setStorage(storage.slice(), 100);
    comb.setModulationRate(2.33333);
    comb.setModulationDepth(0.5f);
    comb.setPhaseOffset(30208);
    // The phase is made of offset and increment alone, without a running count, which is why the
    // target stays the same at each update. It is never less than 10.
    const double expected =
        std::max(10.0f, (std::sin(30208.0f * comb.modulationIncrement) * 20.0f + 20.0f) * 0.5f + 10.0f);
    for (int32_t i = 0; i < 88; ++i)
        comb.process(0.0f);
    // 88 samples are one short of an update, so the target is still the constructed 2; the next
    // sample sets it.
    EXPECT_EQ(comb.targetDelay, 2.0);
    comb.process(0.0f);
    EXPECT_EQ(comb.targetDelay, expected);
    EXPECT_EQ(comb.updateStep, 1);
    for (int32_t i = 0; i < 89 * 3; ++i)
        comb.process(0.0f);
    EXPECT_EQ(comb.updateStep, 4);
    EXPECT_EQ(comb.targetDelay, expected);
}

TEST(CModulatedUnits, AllpassWithoutFeedbackGivesTheDelayedInputMinusTheInput)
{
    constexpr int32_t kLength = 40;
    Storage storage(kLength);
    std::fill(storage.slice(), storage.slice() + kLength, 0.0f);
    CModulatedAllpass allpass;
    allpass.setStorage(storage.slice(), kLength);
    allpass.setFeedback(0.0f);
    allpass.setModulationDepth(0.0f);
    // Depth 0 takes away both the sweep and its centre and leaves a target of 2. The line is put
    // there at once.
    allpass.line.currentDelay = 2.0f;

    const std::vector<float> in = ramp(300);
    // 40 frames of storage, 2 of line and one more make 43.
    const int64_t delay = kLength + 2 + 1;
    for (int64_t t = 0; t < int64_t(in.size()); ++t) {
        const float out = allpass.process(in[size_t(t)]);
        ASSERT_NEAR(out, at(in, t, delay) - in[size_t(t)], 1e-6f) << "t " << t;
    }
    EXPECT_EQ(allpass.targetDelay, 2.0);
}

TEST(CModulatedUnits, AllpassSweepRunsOnPastTheSigned32BitCount)
{
    Storage storage(225);
    CModulatedAllpass allpass;
    allpass.setStorage(storage.slice(), 225);
    allpass.setModulationRate(2.33333);
    allpass.setModulationDepth(1.0f);
    allpass.setPhaseOffset(90625);
    // Puts the 2^31 mark halfway through the run, with six updates on each side of it. A counter
    // that wrapped there would throw the phase, and with it the target, far off.
    const int64_t start = (int64_t(1) << 31) - 88 * 6;
    allpass.sampleCounter = start;

    // Marks that there is no earlier target yet; real ones lie between 2 and 22 and are never
    // negative.
    double previous = -1.0;
    int updates = 0;
    for (int64_t i = 1; i <= 88 * 12; ++i) {
        allpass.process(0.0f);
        const int64_t counter = start + i;
        // Updates fall on multiples of 88 of the counter itself, not of the samples run here, so
        // the first one comes after 64 samples.
        if (counter % 88 != 0)
            continue;
        ++updates;
        const double phase = double(90625 + counter) * double(allpass.modulationIncrement);
        // The sine is single precision; its phase is wrapped to one turn first.
        EXPECT_NEAR(allpass.targetDelay, 2.0 + 10.0 + 10.0 * std::sin(phase), 1e-4) << "counter " << counter;
        // One update moves the sweep by 88 samples of a 2.33 Hz sine: at most about 0.3 samples.
        if (previous >= 0.0) {
            EXPECT_LT(std::fabs(allpass.targetDelay - previous), 0.3);
        }
        previous = allpass.targetDelay;
    }
    EXPECT_EQ(updates, 12);
    EXPECT_EQ(allpass.sampleCounter, start + 88 * 12);
}
