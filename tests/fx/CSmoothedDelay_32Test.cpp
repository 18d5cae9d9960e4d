#include "source/fx/CSmoothedDelay_32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "support/TestSupport.h"

namespace {

std::vector<float> runLine(CSmoothedDelay_32& line, std::vector<float> samples, int32_t block = 64)
{
    for (size_t start = 0; start < samples.size(); start += size_t(block)) {
        const int32_t frames = int32_t(std::min(samples.size() - start, size_t(block)));
        line.process(samples.data() + start, frames);
    }
    return samples;
}

// The read blends buffer[i] + (1 - f)(buffer[i - 1] - buffer[i]), which at f = 0 gives the
// sample it reads within a rounding step of single precision, not always exactly.
constexpr float kReadRounding = 1e-6f;

// The delay in whole samples that maps every output sample from `from` on onto the input, or -1.
int wholeDelay(const std::vector<float>& input, const std::vector<float>& output, size_t from)
{
    for (size_t d = 0; d <= from; ++d) {
        bool match = true;
        for (size_t n = from; n < output.size() && match; ++n)
            match = std::fabs(output[n] - input[n - d]) <= kReadRounding;
        if (match)
            return int(d);
    }
    return -1;
}

}  // namespace

TEST(CSmoothedDelay_32, InitLeavesAnEmptyLineThatProcessesNothing)
{
    CSmoothedDelay_32 line;
    line.init();
    EXPECT_EQ(line.buffer, nullptr);
    EXPECT_EQ(line.capacity, 0);
    EXPECT_EQ(line.lock, nullptr);
    const std::vector<float> input = testsupport::noise(100, 1);
    EXPECT_EQ(runLine(line, input), input);
}

TEST(CSmoothedDelay_32, ZeroTargetReturnsThePreviousInput)
{
    CSmoothedDelay_32 line;
    ASSERT_TRUE(line.allocate(50));
    line.setDelay(0.0f);
    line.reset();
    const std::vector<float> input = testsupport::noise(300, 2);
    const std::vector<float> out = runLine(line, input, 7);
    EXPECT_EQ(out[0], 0.0f);
    for (size_t n = 1; n < input.size(); ++n)
        ASSERT_NEAR(out[n], input[n - 1], kReadRounding) << n;
}

TEST(CSmoothedDelay_32, WholeNumberTargetDelaysByOneSampleMore)
{
    struct Case {
        int32_t capacity;
        float target;
    };
    // Long enough renders to cross the wrap of the ring many times: the delay holds on every
    // sample, also where the read position wraps and the write position does not.
    const Case cases[] = {{10, 1}, {10, 3}, {10, 7}, {64, 20}, {1000, 999 - 2}, {4096, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "capacity " << c.capacity << " target " << c.target);
        CSmoothedDelay_32 line;
        ASSERT_TRUE(line.allocate(c.capacity));
        line.setDelay(c.target);
        line.reset();
        const std::vector<float> input = testsupport::noise(size_t(c.capacity) * 5 + 300, 3);
        for (const int32_t block : {1, 13, 64}) {
            SCOPED_TRACE(block);
            line.reset();
            EXPECT_EQ(wholeDelay(input, runLine(line, input, block), size_t(c.capacity)), int(c.target) + 1);
        }
    }
}

TEST(CSmoothedDelay_32, TargetIsAWholeNumberOfSamples)
{
    CSmoothedDelay_32 line;
    ASSERT_TRUE(line.allocate(100));
    line.setDelay(12.9f);
    EXPECT_EQ(line.targetDelay, 12.0f);
}

TEST(CSmoothedDelay_32, DelayGlidesWithATimeConstantOf10000Samples)
{
    CSmoothedDelay_32 line;
    ASSERT_TRUE(line.allocate(4096));
    line.setDelay(1000.0f);
    line.reset();
    // A ramp makes the linear interpolation exact: the output is the input delay + 1 samples ago.
    std::vector<float> ramp(12000);
    for (size_t n = 0; n < ramp.size(); ++n)
        ramp[n] = float(n);
    std::vector<float> out = runLine(line, ramp);
    EXPECT_FLOAT_EQ(ramp.back() - out.back(), 1001.0f);

    line.setDelay(2000.0f);
    for (float& x : ramp)
        x += 12000.0f;
    out = runLine(line, std::vector<float>(ramp.begin(), ramp.begin() + 10000), 64);
    const double delay = double(ramp[9999]) - double(out[9999]) - 1.0;
    // 1 - (1 - 1e-4)^10000 = 63.2 % of the 1,000-sample change.
    EXPECT_NEAR((delay - 1000.0) / 1000.0, 0.632, 0.005);
    // The glide bends the pitch and never jumps: a lengthening delay slows the ramp by the
    // delay's own rate of change, 0.1 sample per sample at first and falling from there.
    for (size_t n = 1; n < 10000; ++n) {
        const float slope = out[n] - out[n - 1];
        ASSERT_GT(slope, 0.899f) << n;
        ASSERT_LT(slope, 0.97f) << n;
    }
}

TEST(CSmoothedDelay_32, TenSampleLineWrapsItsWritePositionFrom9To1)
{
    CSmoothedDelay_32 line;
    ASSERT_TRUE(line.allocate(10));
    line.reset();
    std::vector<float> block = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    line.process(block.data(), 9);
    EXPECT_EQ(line.writePosition, 9);
    std::vector<float> one = {10.0f};
    line.process(one.data(), 1);
    EXPECT_EQ(line.writePosition, 1);
    EXPECT_EQ(line.buffer[9], 10.0f);
    EXPECT_EQ(line.buffer[0], 10.0f);
    one[0] = 11.0f;
    line.process(one.data(), 1);
    EXPECT_EQ(line.writePosition, 2);
    EXPECT_EQ(line.buffer[1], 11.0f);
}

TEST(CSmoothedDelay_32, TargetsOutsideTheLineAreLimitedAndReadInsideTheBuffer)
{
    for (const int32_t capacity : {10, 257, 3000}) {
        SCOPED_TRACE(capacity);
        CSmoothedDelay_32 longest;
        ASSERT_TRUE(longest.allocate(capacity));
        longest.setDelay(float(capacity - 3));
        longest.reset();
        const std::vector<float> input = testsupport::noise(size_t(capacity) * 4 + 100, 4);
        const std::vector<float> expected = runLine(longest, input, 32);
        // The longest target is the whole ring: capacity - 1 positions, written before the read.
        EXPECT_EQ(wholeDelay(input, expected, size_t(capacity)), capacity - 2);

        for (const float target : {float(capacity - 2), float(capacity - 1), float(capacity + 5), 3.0f * float(capacity),
                                   1e30f, INFINITY}) {
            SCOPED_TRACE(target);
            CSmoothedDelay_32 line;
            ASSERT_TRUE(line.allocate(capacity));
            line.setDelay(target);
            EXPECT_EQ(line.targetDelay, float(capacity - 3));
            line.reset();
            EXPECT_EQ(runLine(line, input, 32), expected);
        }
        for (const float target : {-5.0f, -1e30f, NAN}) {
            SCOPED_TRACE(target);
            CSmoothedDelay_32 line;
            ASSERT_TRUE(line.allocate(capacity));
            line.setDelay(target);
            EXPECT_EQ(line.targetDelay, 0.0f);
        }
    }
}

TEST(CSmoothedDelay_32, GlidesAcrossTheWholeLineStayInsideTheBuffer)
{
    // Under the address sanitizer: a glide from the longest delay to none and back reads only
    // inside the buffer, starting from every write position of a small line.
    for (int32_t offset = 0; offset < 12; ++offset) {
        CSmoothedDelay_32 line;
        ASSERT_TRUE(line.allocate(12));
        line.setDelay(100.0f);
        line.reset();
        std::vector<float> input = testsupport::noise(size_t(offset), 5);
        runLine(line, input, 5);
        line.setDelay(0.0f);
        const std::vector<float> out = runLine(line, testsupport::noise(3000, 6), 17);
        line.setDelay(1e9f);
        const std::vector<float> back = runLine(line, testsupport::noise(3000, 7), 17);
        EXPECT_TRUE(testsupport::allFinite(out));
        EXPECT_TRUE(testsupport::allFinite(back));
    }
}

TEST(CSmoothedDelay_32, AllocateGrowsOnlyAndJumpsTheDelayToItsTarget)
{
    CSmoothedDelay_32 line;
    ASSERT_TRUE(line.allocate(100));
    line.setDelay(40.0f);
    std::vector<float> block = testsupport::noise(30, 8);
    line.process(block.data(), 30);
    const float* buffer = line.buffer;
    // A smaller or equal request keeps the line and its contents.
    EXPECT_TRUE(line.allocate(100));
    EXPECT_TRUE(line.allocate(20));
    EXPECT_EQ(line.buffer, buffer);
    EXPECT_EQ(line.writePosition, 30);
    EXPECT_LT(line.smoothedDelay, 1.0f);

    ASSERT_TRUE(line.allocate(500));
    EXPECT_EQ(line.capacity, 500);
    EXPECT_EQ(line.writePosition, 0);
    EXPECT_EQ(line.smoothedDelay, 40.0f);
    const std::vector<float> silence(520, 0.0f);
    EXPECT_TRUE(testsupport::isSilent(line.buffer, 520, 0.0f));

    // A request the allocator cannot meet keeps the line as it was.
    EXPECT_FALSE(line.allocate(std::numeric_limits<int32_t>::max()));
    EXPECT_EQ(line.capacity, 500);
    EXPECT_NE(line.buffer, nullptr);
}

TEST(CSmoothedDelay_32, ResetClearsTheLineAndJumpsToTheTarget)
{
    CSmoothedDelay_32 line;
    ASSERT_TRUE(line.allocate(200));
    line.setDelay(5.0f);
    runLine(line, testsupport::noise(333, 9));
    line.setDelay(20.0f);
    line.reset();
    EXPECT_EQ(line.writePosition, 0);
    EXPECT_EQ(line.secondPosition, 0);
    EXPECT_EQ(line.smoothedDelay, 20.0f);
    const std::vector<float> input = testsupport::noise(600, 10);
    const std::vector<float> output = runLine(line, input);
    EXPECT_TRUE(testsupport::isSilent(output.data(), 21, 0.0f)) << "the sound before the reset";
    EXPECT_EQ(wholeDelay(input, output, 200), 21);
}

// A reset zeroes the line as the blocks after it read it, not at once: the output is the same,
// sample for sample, as that of a line zeroed whole. Delays from none to the whole line, held
// and gliding, long and short blocks, and a second reset before the spreading has ended.
TEST(CSmoothedDelay_32, AResetReadsAsAWholeZeroedLineWhileItsZeroingIsSpread)
{
    struct Case {
        float before;  // the delay while the line fills
        float after;   // the target from the reset on
        int32_t block;
        bool secondReset;
    } const cases[] = {
        {100.0f, 100.0f, 64, false},    {50000.0f, 50000.0f, 256, false}, {0.0f, 59990.0f, 64, false},
        {30000.0f, 10.0f, 512, false}, {59997.0f, 59997.0f, 37, false},   {20000.0f, 20000.0f, 37, true},
        {2000.0f, 45000.0f, 3, true},
    };
    constexpr int32_t kCapacity = 60000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " -> " << c.after << " in " << c.block);
        CSmoothedDelay_32 lazy;
        CSmoothedDelay_32 whole;
        const std::vector<float> history = testsupport::noise(150000, 3);
        for (CSmoothedDelay_32* line : {&lazy, &whole}) {
            ASSERT_TRUE(line->allocate(kCapacity));
            line->setDelay(c.before);
            runLine(*line, history, 500);
        }
        ASSERT_FALSE(testsupport::isSilent(lazy.buffer, kCapacity, 0.1f));
        auto resetBoth = [&](float target) {
            for (CSmoothedDelay_32* line : {&lazy, &whole}) {
                line->setDelay(target);
                line->reset();
            }
            // The reference as a reset that zeroes the line at once.
            std::fill(whole.buffer, whole.buffer + kCapacity, 0.0f);
            whole.clearedFrom = 0;
        };
        resetBoth(c.after);
        std::vector<float> spread;
        std::vector<float> reference;
        if (c.secondReset) {
            // Part of a line's length after the reset, its zeroing not yet done.
            const std::vector<float> part = testsupport::noise(size_t(c.block) * 2, 5);
            spread = runLine(lazy, part, c.block);
            reference = runLine(whole, part, c.block);
            ASSERT_GT(lazy.clearedFrom, lazy.writePosition);
            resetBoth(c.before);
        }
        const std::vector<float> input = testsupport::noise(200000, 4);
        for (float x : runLine(lazy, input, c.block))
            spread.push_back(x);
        for (float x : runLine(whole, input, c.block))
            reference.push_back(x);
        ASSERT_EQ(spread.size(), reference.size());
        size_t differing = 0;
        for (size_t n = 0; n < spread.size(); ++n)
            differing += std::memcmp(&spread[n], &reference[n], sizeof(float)) != 0 ? 1 : 0;
        EXPECT_EQ(differing, 0u);
        EXPECT_LE(lazy.clearedFrom, lazy.writePosition) << "the zeroing ends";
    }
}

TEST(CSmoothedDelay_32, AllocateReleasesTheOwnersLock)
{
    Core::Threads::Lock lock;
    ASSERT_TRUE(Core::Threads::create_lock(lock));
    {
        CSmoothedDelay_32 line;
        line.lock = &lock;
        ASSERT_TRUE(line.allocate(1000));
        ASSERT_TRUE(line.allocate(2000));
        // Held only while reallocating: another thread takes it at once afterwards.
        bool taken = false;
        std::thread other([&] {
            taken = Core::Threads::try_lock(lock);
            if (taken)
                Core::Threads::unlock(lock);
        });
        other.join();
        EXPECT_TRUE(taken);
        EXPECT_EQ(line.capacity, 2000);
    }
    Core::Threads::destroy_lock(lock);
}
