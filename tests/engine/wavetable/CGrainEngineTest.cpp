/*
 * Renders grains from synthetic samples and checks their start times, lengths, read positions,
 * panning, detuning, fades and bit reduction, then the layer player that owns an engine.
 * makeEngine builds an engine in a plain state and render runs it in blocks. The central method is
 * a pair of renders, one of a constant and one of a ramp: their quotient is the read position,
 * because window and gain cancel. That needs identical grains in both, so render resets the random
 * generators, which all engines share, before it starts. Samples owns the data and must outlive
 * the engines reading it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "source/engine/oscillator/OscillatorFormatters.h"
#include "source/engine/wavetable/CGrainEngine.h"
#include "source/engine/wavetable/CGrainShapeTable.h"
#include "source/engine/wavetable/CStackLayerPlayer.h"
#include "source/engine/wavetable/GrainWindowTables.h"
#include "support/engine/SampleZones.h"

namespace {

using enginetest::makeSampleZone;
using enginetest::ZoneSpec;
using Param = CGrainEngine::Param;

constexpr int32_t kSampleFrames = 20000;

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

// A constant 1 and a ramp whose value is its frame number: their ratio is the read position.
struct Samples {
    std::unique_ptr<CMultiSample> dc;
    std::unique_ptr<CMultiSample> ramp;
    std::unique_ptr<CMultiSample> sine;

    Samples()
    {
        std::vector<float> ones(kSampleFrames, 1.0f);
        std::vector<float> frames(kSampleFrames);
        std::vector<float> wave(kSampleFrames);
        // All three waves have the same length, so an engine places the same grains on each of
        // them. Frame numbers below 20,000 are exact in a float, and the sine repeats every 100
        // frames.
        for (int32_t i = 0; i < kSampleFrames; ++i) {
            frames[i] = static_cast<float>(i);
            wave[i] = static_cast<float>(std::sin(6.283185307179586 * i / 100.0));
        }
        dc = make(std::move(ones));
        ramp = make(std::move(frames));
        sine = make(std::move(wave));
    }

    static std::unique_ptr<CMultiSample> make(std::vector<float> data)
    {
        auto sample = makeSampleZone(ZoneSpec(std::move(data)));
        // A peak gain of 1 is set for every wave, so the constant and the ramp reach the output
        // with the same scale.
        sample->zones.front()->peakGain = 1.0f;
        return sample;
    }

    // The pointers returned here are borrowed from the samples; an engine given one reads the data
    // for as long as it renders.
    const sample_zone_t* dcZone() const { return dc->zones.front(); }
    const sample_zone_t* rampZone() const { return ramp->zones.front(); }
    const sample_zone_t* sineZone() const { return sine->zones.front(); }
};

using Settings = std::initializer_list<std::pair<int32_t, float>>;

// Short forward grains (44 frames, ramp-down window: full level at the first frame) every
// 220 frames over the whole sample, without the transient start; then the given settings.
std::unique_ptr<CGrainEngine> makeEngine(const sample_zone_t* zone, Settings settings = {}, int32_t loopMode = 1)
{
    auto engine = std::make_unique<CGrainEngine>();
    // Size is in milliseconds, at 44.1 frames each: 1 gives 44 frames, so at an interval of 220
    // there is silence between grains.
    engine->setParameter(Param::kSize, 1.0f);
    engine->setParameter(Param::kDensity, 1.0f);
    engine->setParameter(Param::kWindowShape, 4.0f);
    engine->setParameter(Param::kForwardShare, 1.0f);
    engine->setParameter(Param::kRangeEnd, 1.0f);
    // The transient start changes the length and the timing of the first grain, so tests that
    // count from frame 0 need it off.
    engine->setParameter(Param::kTransient, 0.0f);
    // Applied after the defaults above, so a test can override any of them.
    for (const auto& [kind, value] : settings)
        engine->setParameter(kind, value);
    engine->setLoopMode(loopMode);
    // The order matters: the sample comes after the settings, then old grains are cleared, and
    // restart(0) makes the first grain due at frame 0.
    engine->setSample(zone);
    engine->clearGrains();
    engine->restart(0);
    return engine;
}

// Renders frames in blocks with one pitch factor; the generators start from their seeds so that
// two renders draw the same grains.
Stereo render(CGrainEngine& engine, int32_t frames, double pitch = 0.5, int32_t block = 64)
{
    // The generators live outside the engine, so without this reset a second render would go on
    // from where the last one stopped and draw other grains.
    resetGrainRandom();
    Stereo out{std::vector<float>(frames), std::vector<float>(frames)};
    // The engine's step is twice the pitch factor, so the default 0.5 reads one sample frame per
    // output frame. Both arrays hold 64 entries, which is the largest block this helper may be
    // given.
    std::vector<double> f(64, pitch);
    std::vector<float> a(64, 1.0f);
    for (int32_t at = 0; at < frames; at += block) {
        // The last block is shortened so the engine never writes past the end of the output.
        const int32_t n = std::min(block, frames - at);
        engine.process(out.left.data() + at, out.right.data() + at, f.data(), a.data(), n);
    }
    return out;
}

// Frames where a grain begins: sound after silence.
std::vector<int32_t> onsets(const std::vector<float>& x)
{
    // Works only while grains leave silence between them and start at a level other than 0, which
    // is why makeEngine picks the ramp-down window and a short size.
    std::vector<int32_t> at;
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0f && (i == 0 || x[i - 1] == 0.0f))
            at.push_back(static_cast<int32_t>(i));
    return at;
}

// The read position at frame i, from the ramp and constant renders of the same grains.
double positionAt(const std::vector<float>& ramp, const std::vector<float>& dc, int32_t i)
{
    // Valid only at frames where a grain sounds; elsewhere the constant render is 0 and the
    // quotient has no meaning.
    return static_cast<double>(ramp[i]) / dc[i];
}

bool allFinite(const Stereo& s)
{
    for (size_t i = 0; i < s.left.size(); ++i)
        if (!std::isfinite(s.left[i]) || !std::isfinite(s.right[i]))
            return false;
    return true;
}

// ---- Tables ----------------------------------------------------------------------------------

TEST(CGrainEngineTest, SettingsSelectIntervalsAndWindows)
{
    CGrainEngine engine;
    // The default is 200 ms at 44 frames each. Density 1 gives 5 ms and density 0 gives 100 ms, so
    // 0 is the slowest setting but still denser than the default.
    EXPECT_EQ(engine.interval, 8800);
    engine.setParameter(Param::kDensity, 1.0f);
    EXPECT_EQ(engine.interval, 220) << "5 ms at 44 frames per ms";
    engine.setParameter(Param::kDensity, 0.0f);
    EXPECT_EQ(engine.interval, 4400);

    struct Row {
        float value;
        int32_t shape;
    } rows[] = {{0.0f, 0}, {0.97f, 0}, {0.98f, 1}, {2.5f, 2}, {4.99f, 5}, {5.2f, 5}, {9.0f, 5}, {-0.5f, 0}, {-3.0f, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        engine.setParameter(Param::kWindowShape, row.value);
        // Compares addresses, not contents: the engine must point at the shared table for that
        // shape.
        EXPECT_EQ(engine.window, grainWindowTable(row.shape));
    }

    engine.setParameter(Param::kTransient, 0.4f);
    EXPECT_EQ(engine.transient, 0);
    engine.setParameter(Param::kTransient, 0.6f);
    EXPECT_EQ(engine.transient, 1);
    // Neither index belongs to a parameter. Writing must not touch memory outside the table, and
    // reading one back gives 0.
    engine.setParameter(15, 1.0f);
    engine.setParameter(-1, 1.0f);
    EXPECT_EQ(engine.getParameter(15), 0.0f) << "kinds beyond the table are ignored";

    char text[64] = {};
    formatGrainDensity(text, nullptr, 1.0f, 0);
    // The text uses the same 44 frames per millisecond as the interval: 44,000 / 220 = 200.
    EXPECT_STREQ(text, "200.00 grains per second");
    formatGrainDensity(text, nullptr, 0.0f, 0);
    EXPECT_STREQ(text, "10.00 grains per second");

    int32_t count = 0;
    const char* const* texts = getGrainWindowShapeTexts(count);
    ASSERT_EQ(count, 6);
    EXPECT_STREQ(texts[0], "TRIANGLE");
    // Some entries hold two forms separated by a line break, the full name first and a short one
    // after it.
    EXPECT_STREQ(texts[3], "RAMP UP ROUNDED\nRAMP UP R");
    EXPECT_STREQ(texts[5], "RAMP DOWN ROUNDED\nRAMP DN R");
}

TEST(CGrainEngineTest, GeneratorsDrawFromTheirSeeds)
{
    struct Row {
        GrainRandom generator;
        uint32_t state;
        uint32_t multiplier;
    } rows[] = {
        {GrainRandom::kPitch, 0xcfa2f9d9u, 0x972702cdu},
        {GrainRandom::kPosition, 0xb1df2e38u, 0x629750adu},
        {GrainRandom::kPan, 0xabf8423au, 0x892d9483u},
        {GrainRandom::kDirection, 0x0cf7baeeu, 0xe6baf34bu},
    };
    resetGrainRandom();
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int32_t>(row.generator));
        uint32_t s = row.state;
        for (int32_t i = 0; i < 4; ++i) {
            // The draw is the upper half of the state before it advances, so the first value after
            // a reset comes straight from the seed. For the pan generator that is 0xabf8.
            EXPECT_EQ(drawGrainRandom(row.generator), s >> 16);
            // The product wraps at 32 bits, which unsigned arithmetic guarantees; a wider type
            // here would leave the sequence after the first step.
            s = row.multiplier * s + 1u;
        }
    }
    // Each generator has moved on by four draws at this point, so the check below fails if the
    // reset does nothing.
    resetGrainRandom();
    EXPECT_EQ(drawGrainRandom(GrainRandom::kPan), 0xabf8423au >> 16) << "the reset puts every generator back";
}

TEST(CGrainEngineTest, ShapeTableFillsAndReads)
{
    CGrainShapeTable table;
    // The table counts as filled only once all kSize values have been appended.
    EXPECT_FALSE(table.isFilled());
    for (int32_t i = 0; i < CGrainShapeTable::kSize; ++i)
        table.append(static_cast<float>(i));
    EXPECT_TRUE(table.isFilled());
    EXPECT_EQ(table.valueAt(0.0f), 0.0f);
    // 0.5 x 2047 = 1023.5 is cut down to 1023: the lookup neither rounds nor interpolates.
    EXPECT_EQ(table.valueAt(0.5f), 1023.0f);
    EXPECT_EQ(table.valueAt(1.0f), 2047.0f);
    EXPECT_EQ(table.valueAt(7.0f), 2047.0f) << "beyond the end reads the last entry";
    EXPECT_EQ(table.valueAt(-1.0f), 0.0f);
    // NaN fails ordinary range comparisons, so it needs handling of its own to end at the first
    // entry.
    EXPECT_EQ(table.valueAt(std::nanf("")), 0.0f);
}

// ---- Rendered grains -------------------------------------------------------------------------

TEST(CGrainEngineTest, GrainsStartAtTheInterval)
{
    Samples samples;
    struct Row {
        float density;
        int32_t interval;
        int32_t frames;
    } rows[] = {{1.0f, 220, 1000}, {0.0f, 4400, 9000}};
    for (const Row& row : rows) {
        // 37 does not divide either interval and 1 makes every frame a block boundary, so a start
        // time tied to blocks would shift the onsets.
        for (int32_t block : {64, 37, 1}) {
            SCOPED_TRACE(testing::Message() << row.interval << " block " << block);
            auto engine = makeEngine(samples.dcZone(), {{Param::kDensity, row.density}});
            const Stereo out = render(*engine, row.frames, 0.5, block);
            const std::vector<int32_t> at = onsets(out.left);
            ASSERT_FALSE(at.empty());
            for (size_t k = 0; k < at.size(); ++k)
                EXPECT_EQ(at[k], static_cast<int32_t>(k) * row.interval);
            // 1,000 frames at an interval of 220 hold (999 / 220) + 1 = 5 onsets, the last at
            // frame 880. Counting them catches grains that come late or not at all.
            EXPECT_EQ(static_cast<int32_t>(at.size()), (row.frames - 1) / row.interval + 1);
        }
    }
}

TEST(CGrainEngineTest, TransientStartsTheFirstGrainHalfPlayedAndCentred)
{
    Samples samples;
    // 25 ms grains (1,102 frames) every 4,400 frames from the middle of the sample; random
    // position and alternating pan, which the first grain ignores.
    const Settings settings = {{Param::kSize, 25.0f},        {Param::kDensity, 0.0f},  {Param::kPosition, 0.5f},
                               {Param::kRandomPosition, 1.0f}, {Param::kPanSpread, 1.0f}, {Param::kTransient, 1.0f}};
    auto dcEngine = makeEngine(samples.dcZone(), settings);
    auto rampEngine = makeEngine(samples.rampZone(), settings);
    const Stereo dc = render(*dcEngine, 5000);
    const Stereo ramp = render(*rampEngine, 5000);

    // Ramp-down window at half its length: the first frame plays at about half level.
    const float full = dc.left[3849];
    // Frame 3849 is 4400 - 551, where the second grain begins at the top of its ramp-down window.
    // Its left gain is 1 whether centred or panned left, so the quotient below shows the window
    // alone.
    ASSERT_GT(full, 0.0f);
    EXPECT_NEAR(dc.left[0] / full, 0.5f, 0.01f) << "half played";
    EXPECT_EQ(dc.left[0], dc.right[0]) << "centred";
    // The middle is taken over the last frame index, 19,999, which gives 9999.5 and not 10,000.
    const double start = (kSampleFrames - 1) * 0.5;
    EXPECT_NEAR(positionAt(ramp.left, dc.left, 0), start, 1e-2) << "no random offset";
    EXPECT_NEAR(positionAt(ramp.left, dc.left, 100), start + 100.0, 1e-2) << "forward at one frame per frame";

    const std::vector<int32_t> at = onsets(dc.left);
    ASSERT_GE(at.size(), 2u);
    EXPECT_EQ(at[0], 0);
    // The first grain enters the schedule as if it had begun half its length earlier, which brings
    // the next start forward from 4400 to 3849.
    EXPECT_EQ(at[1], 4400 - 1102 / 2) << "the next grain follows the interval less half a grain";
    // Half of 1,102 frames are 551, numbered 0 to 550, so sound must end exactly between these two
    // frames.
    EXPECT_EQ(dc.left[550] > 0.0f, true);
    EXPECT_EQ(dc.left[551], 0.0f) << "the first grain plays only its second half";
    EXPECT_EQ(dc.right[at[1]], 0.0f) << "the second grain is panned";
    // More than one frame away from the centre is enough to show that the random position, unused
    // by the first grain, applies again.
    EXPECT_GT(std::fabs(positionAt(ramp.left, dc.left, at[1]) - start), 1.0) << "and takes a random offset";
}

TEST(CGrainEngineTest, ForwardShareSetsTheDirection)
{
    Samples samples;
    struct Row {
        float share;
        int32_t backwardLow;
        int32_t backwardHigh;
    } rows[] = {{1.0f, 0, 0}, {0.0f, 975, 1000}};  // a draw with r mod 100 = 0 stays forward
    constexpr int32_t kGrains = 1000;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.share);
        // Starting from the middle leaves room for a grain to run either way.
        const Settings settings = {{Param::kForwardShare, row.share}, {Param::kPosition, 0.5f}};
        auto dcEngine = makeEngine(samples.dcZone(), settings, 0);
        auto rampEngine = makeEngine(samples.rampZone(), settings, 0);
        const Stereo dc = render(*dcEngine, kGrains * 220);
        const Stereo ramp = render(*rampEngine, kGrains * 220);
        int32_t backward = 0;
        for (int32_t g = 0; g < kGrains; ++g) {
            const int32_t at = g * 220;
            // Both probes lie inside the 44-frame grain and 20 frames apart. The distance shows
            // the speed and its sign the direction.
            const double p0 = positionAt(ramp.left, dc.left, at + 5);
            const double p1 = positionAt(ramp.left, dc.left, at + 25);
            ASSERT_NEAR(std::fabs(p1 - p0), 20.0, 0.05) << "grain " << g;
            backward += p1 < p0 ? 1 : 0;
        }
        // With share 0 about one grain in a hundred still runs forward, roughly 10 of 1,000; the
        // lower limit of 975 leaves room for the spread of the draws.
        EXPECT_GE(backward, row.backwardLow);
        EXPECT_LE(backward, row.backwardHigh);
    }
}

TEST(CGrainEngineTest, PanSpreadPlacesGrains)
{
    Samples samples;
    constexpr int32_t kGrains = 40;
    auto reference = makeEngine(samples.dcZone());
    // The level of a centred grain at its first frame. Dividing by it removes the window and the
    // output scale, which leaves the pan gains.
    const float level = render(*reference, 10).left[0];
    ASSERT_GT(level, 0.0f);

    auto gainsOf = [&](float spread) {
        auto engine = makeEngine(samples.dcZone(), {{Param::kPanSpread, spread}});
        const Stereo out = render(*engine, kGrains * 220);
        std::vector<std::pair<float, float>> gains;
        for (int32_t g = 0; g < kGrains; ++g)
            gains.emplace_back(out.left[g * 220] / level, out.right[g * 220] / level);
        return gains;
    };

    const auto centred = gainsOf(0.0f);
    for (const auto& [l, r] : centred) {
        EXPECT_FLOAT_EQ(l, 1.0f);
        EXPECT_FLOAT_EQ(r, 1.0f);
    }

    const auto alternating = gainsOf(1.0f);
    for (int32_t g = 0; g < kGrains; ++g) {
        SCOPED_TRACE(g);
        // At full spread grains alternate between the sides, beginning with the left, and the far
        // side is silent.
        const bool leftSide = g % 2 == 0;
        EXPECT_FLOAT_EQ(alternating[g].first, leftSide ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(alternating[g].second, leftSide ? 0.0f : 1.0f);
    }

    const auto half = gainsOf(0.5f);  // c = (1 -+ 0.25) / 2
    // Grain 0 has c = 0.375 and a right gain of 2c = 0.75; grain 1 has c = 0.625 and a left gain
    // of 2 (1 - c) = 0.75. The near side stays at 1.
    EXPECT_FLOAT_EQ(half[0].second, 0.75f);
    EXPECT_FLOAT_EQ(half[1].first, 0.75f);

    // A negative spread switches from alternating sides to a random place for each grain.
    const auto random = gainsOf(-1.0f);
    std::set<int32_t> places;
    int32_t leftHeavy = 0;
    for (const auto& [l, r] : random) {
        EXPECT_NEAR(std::max(l, r), 1.0f, 1e-5f) << "one side stays at full level";
        EXPECT_GE(std::min(l, r), 0.0f);
        // Rounded to thousandths so that tiny float differences do not count as separate places.
        // Asking for 30 of 40 allows a few grains to share one.
        places.insert(static_cast<int32_t>(std::lround((r - l) * 1000.0f)));
        leftHeavy += l > r ? 1 : 0;
    }
    EXPECT_GE(places.size(), 30u) << "each grain its own place";
    EXPECT_GT(leftHeavy, 5);
    EXPECT_LT(leftHeavy, kGrains - 5);
}

TEST(CGrainEngineTest, CutAgesGrainsWithRisingPitch)
{
    Samples samples;
    struct Row {
        double pitch;
        bool cut;
        int32_t frames;
    } rows[] = {{2.0, true, 221}, {0.5, true, 441}, {0.25, true, 441}, {2.0, false, 441}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.pitch << (row.cut ? " cut" : ""));
        // 10 ms grains: 441 frames.
        auto longEngine = makeEngine(samples.dcZone(), {{Param::kSize, 10.0f}, {Param::kDensity, 0.0f}});
        longEngine->setCut(row.cut);
        // 1,000 frames are fewer than the interval of 4,400, so only one grain sounds and the
        // count is its length.
        const Stereo grain = render(*longEngine, 1000, row.pitch);
        int32_t sounding = 0;
        for (float x : grain.left)
            sounding += x != 0.0f ? 1 : 0;
        EXPECT_EQ(sounding, row.frames);
    }
}

TEST(CGrainEngineTest, PitchSpreadDetunesTheChannels)
{
    Samples samples;
    auto slopes = [&](float spread) {
        // Grains of 4,410 frames keep both probes at 500 and 1,500 inside the first one, and the
        // next grain starts only at 4,400.
        const Settings settings = {{Param::kSize, 100.0f}, {Param::kDensity, 0.0f}, {Param::kPitchSpread, spread}};
        auto dcEngine = makeEngine(samples.dcZone(), settings);
        auto rampEngine = makeEngine(samples.rampZone(), settings);
        const Stereo dc = render(*dcEngine, 2000);
        const Stereo ramp = render(*rampEngine, 2000);
        // The distance read over 1,000 output frames gives the step of that channel, measured
        // apart for left and right because they read at different speeds.
        const double left = (positionAt(ramp.left, dc.left, 1500) - positionAt(ramp.left, dc.left, 500)) / 1000.0;
        const double right = (positionAt(ramp.right, dc.right, 1500) - positionAt(ramp.right, dc.right, 500)) / 1000.0;
        return std::make_pair(left, right);
    };
    const auto [plainLeft, plainRight] = slopes(0.0f);
    EXPECT_NEAR(plainLeft, 1.0, 1e-6);
    EXPECT_NEAR(plainRight, 1.0, 1e-6);
    for (float s : {0.5f, 1.0f, -0.7f}) {
        SCOPED_TRACE(s);
        // The spread is cubed over 12 semitones: 0.5 gives 1.5 semitones, so left runs at 2^0.125
        // = 1.09 and right at the inverse. A negative spread swaps the two.
        const double d = 12.0 * s * s * s;
        const auto [left, right] = slopes(s);
        EXPECT_NEAR(left / plainLeft, std::pow(2.0, d / 12.0), 1e-5);
        EXPECT_NEAR(right / plainRight, std::pow(2.0, -d / 12.0), 1e-5);
    }
}

TEST(CGrainEngineTest, GrainFadesOutAtTheRangeEnd)
{
    Samples samples;
    // One 100 ms grain placed to end at the range end (frame 10,000) at step 1, played at step 2:
    // it reaches the end halfway through, where the trapezoid window is flat.
    auto engine = makeEngine(samples.dcZone(),
                             {{Param::kSize, 100.0f}, {Param::kDensity, 0.0f}, {Param::kWindowShape, 1.0f},
                              {Param::kPosition, 1.0f}, {Param::kRangeEnd, 0.5f}},
                             2);
    const Stereo out = render(*engine, 3000, 1.0);
    // Taken on the flat part of the trapezoid and well before the fade, so any drop from this
    // level further on is the fade itself.
    const float full = out.left[1500];
    ASSERT_GT(full, 0.0f);
    // Positions 5,589 + 2 i; the fade covers the last 44 x 2 frames before 9,999.
    int32_t fadeStart = -1;
    // The fade begins at position 9999 - 88 = 9911, which is frame 2161 where the factor is still
    // 1. The first frame below the threshold is therefore 2162.
    for (int32_t i = 1000; i < 3000; ++i)
        if (out.left[i] < full * 0.9999f) {
            fadeStart = i;
            break;
        }
    ASSERT_GT(fadeStart, 0);
    int32_t fadeEnd = fadeStart;
    // The index is tested before the read, so a grain that never fades out ends the loop and not
    // the buffer.
    while (fadeEnd < 3000 && out.left[fadeEnd] > 0.0f)
        ++fadeEnd;
    EXPECT_NEAR(fadeEnd - fadeStart, 44, 1) << "44 x step frames of positions, at 2 per frame";
    for (int32_t i = fadeStart; i < fadeEnd; ++i) {
        const double j = 5589.0 + 2.0 * i;
        // At frame 2183, for example, j is 9955 and the factor (9999 - 9955) / 88 = 0.5.
        EXPECT_NEAR(out.left[i] / full, std::clamp((9999.0 - j) / 88.0, 0.0, 1.0), 1e-4) << i;
    }
    // The window itself would go on for another 2,205 frames; reaching the range end has to stop
    // the grain for good.
    for (int32_t i = fadeEnd; i < 3000; ++i)
        ASSERT_EQ(out.left[i], 0.0f) << "the grain ends with its channels " << i;
}

TEST(CGrainEngineTest, CrusherReducesBitsAndRate)
{
    Samples samples;
    // 200 ms are 8,820 frames, so a single grain covers the whole render and no onset disturbs the
    // comparison.
    const Settings settings = {{Param::kSize, 200.0f}, {Param::kDensity, 0.0f}, {Param::kWindowShape, 1.0f}};
    auto plain = makeEngine(samples.sineZone(), settings);
    const Stereo reference = render(*plain, 3000);
    for (int32_t mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        auto engine = makeEngine(samples.sineZone(), settings);
        engine->setParameter(Param::kCrusher, 1.0f);
        engine->setCrusherMode(mode);
        const Stereo out = render(*engine, 3000);
        // Whole vectors are compared exactly: at 1.0 the crusher must not even add a rounding
        // error, whatever its mode.
        EXPECT_EQ(out.left, reference.left) << "crusher 1.0 leaves the output untouched";
    }

    auto held = makeEngine(samples.sineZone(), settings);
    // With mode 1 the lowest amount reduces the rate: a phase grows by 0.01 a frame and a new
    // value is taken when it completes a turn.
    held->setParameter(Param::kCrusher, 0.0f);
    held->setCrusherMode(1);
    // A step of 0.74 frames so that the held values of the 100-frame sine differ.
    const Stereo out = render(*held, 3000, 0.37);
    std::vector<int32_t> runs;
    int32_t run = 1;
    for (int32_t i = 1; i < 3000; ++i) {
        if (out.left[i] == out.left[i - 1]) {
            ++run;
        } else {
            // A run is stored only when the value changes, so the last one, cut off by the end of
            // the render, never enters the check.
            runs.push_back(run);
            run = 1;
        }
    }
    ASSERT_GE(runs.size(), 20u);
    for (int32_t r : runs)
        EXPECT_NEAR(r, 100, 1) << "every value held for 100 frames (the phase sum of 0.01 rounds)";

    auto bits = makeEngine(samples.sineZone(), settings);
    // With mode 0 the same amount reduces the bits instead, leaving so few levels that a set can
    // hold every value that occurs.
    bits->setParameter(Param::kCrusher, 0.0f);
    bits->setCrusherMode(0);
    const Stereo coarse = render(*bits, 3000);
    std::set<float> levels(coarse.left.begin(), coarse.left.end());
    EXPECT_LE(levels.size(), 3u) << "a scale of 2: -0.5, 0 and 0.5 at most";
    for (float x : levels)
        EXPECT_EQ(std::fmod(x, 0.5f), 0.0f);
}

TEST(CGrainEngineTest, AmplitudeFactorsScaleTheOutput)
{
    Samples samples;
    auto a = makeEngine(samples.dcZone());
    auto b = makeEngine(samples.dcZone());
    const Stereo plain = render(*a, 64);
    // Mirrors the reset inside render, so that this direct call draws the same grains as the plain
    // render before it.
    resetGrainRandom();
    std::vector<float> left(64), right(64);
    std::vector<double> f(64, 0.5);
    std::vector<float> amp(64);
    for (int32_t i = 0; i < 64; ++i)
        amp[i] = i * 0.01f;
    b->process(left.data(), right.data(), f.data(), amp.data(), 64);
    for (int32_t i = 0; i < 64; ++i)
        EXPECT_FLOAT_EQ(left[i], plain.left[i] * amp[i]);
}

// ---- Grain list and displays -----------------------------------------------------------------

TEST(CGrainEngineTest, ActiveGrainsAreListedOldestFirst)
{
    Samples samples;
    // One-second grains every 220 frames: 1 + 44,100 / 220 = 201 run at once. At a step of 0.4
    // they stay inside the 20,000 frames.
    auto engine = makeEngine(samples.dcZone(), {{Param::kSize, 1000.0f}}, 1);
    // At a step of 0.4 a grain covers 44,100 x 0.4 = 17,640 frames in its life, so none ends early
    // at the sample's end and lowers the count.
    render(*engine, 44100 + 64, 0.2);
    // The list ends with a null pointer, so the caller has to provide one entry more than there
    // can be grains.
    Grain* list[CGrainEngine::kNumGrains + 1];
    // Filled with a non-null marker that is never dereferenced, so that a null found later must
    // have been written by the call.
    std::fill(std::begin(list), std::end(list), reinterpret_cast<Grain*>(1));
    engine->listActiveGrains(list);
    int32_t n = 0;
    // The bound comes first so that a missing terminator ends the loop at the array's edge.
    while (n <= CGrainEngine::kNumGrains && list[n])
        ++n;
    ASSERT_LE(n, CGrainEngine::kNumGrains);
    EXPECT_EQ(list[n], nullptr);
    EXPECT_NEAR(n, 201, 1);
    EXPECT_EQ(n, engine->countActiveGrains());
    // Strict order of age also rules out listing the same grain twice.
    for (int32_t i = 1; i < n; ++i)
        EXPECT_GT(list[i - 1]->age, list[i]->age) << "oldest first";
    EXPECT_EQ(list[0]->owner, engine.get());
}

TEST(CGrainEngineTest, DisplayPositionIsTheNextGrainsStart)
{
    Samples samples;
    for (int32_t mode : {0, 1, 2}) {
        for (float q : {0.0f, 0.3f, 0.75f}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " position " << q);
            auto engine = makeEngine(samples.dcZone(), {{Param::kSize, 25.0f}, {Param::kPosition, q}}, mode);
            // Read before rendering, because it describes the grain still to come; the one frame
            // rendered next starts that grain.
            const float shown = engine->getPositionForDisplay();
            render(*engine, 1);
            Grain* list[CGrainEngine::kNumGrains + 1];
            engine->listActiveGrains(list);
            ASSERT_NE(list[0], nullptr);
            EXPECT_NEAR(shown, list[0]->displayPos, 1.0f);
            // The window position is the same place as a fraction of the last frame index, here
            // 19,999.
            EXPECT_NEAR(engine->getWindowPosition(), shown / (kSampleFrames - 1), 1e-6f);
        }
    }
    // Without a sample there is no length to divide by, and both displays must return 0.
    CGrainEngine empty;
    EXPECT_EQ(empty.getWindowPosition(), 0.0f);
    EXPECT_EQ(empty.getPositionForDisplay(), 0.0f);
}

// ---- Hostile ranges and samples --------------------------------------------------------------

TEST(CGrainEngineTest, DegenerateRangesAndSamplesStayInside)
{
    Samples samples;
    // Holds the tiny samples for the whole test, since the rows keep bare pointers to their zones.
    std::vector<std::unique_ptr<CMultiSample>> owned;
    owned.push_back(Samples::make(std::vector<float>(1, 0.5f)));
    owned.push_back(Samples::make(std::vector<float>(3, 0.5f)));
    sample_zone_t emptyZone{};
    std::vector<float> pad(4, 0.0f);
    emptyZone.left = emptyZone.right = pad.data();
    // The data pointers are valid but the length is 0, so a length check has to stop the engine
    // here; a null check would not.
    emptyZone.numFrames = 0;
    emptyZone.sampleRate = 44100.0f;
    emptyZone.peakGain = 1.0f;

    struct Row {
        const char* name;
        const sample_zone_t* zone;
        float start;
        float end;
        float size;
        int32_t fixedStart;  // where a grain without room starts; -1: it has room
    } rows[] = {
        {"start equals end", samples.dcZone(), 0.5f, 0.5f, 25.0f, 10000},
        {"end before start", samples.dcZone(), 0.8f, 0.2f, 25.0f, 16000},
        {"grain longer than the range", samples.dcZone(), 0.4f, 0.41f, 100.0f, 8000},
        {"range beyond the sample", samples.dcZone(), -0.5f, 3.0f, 25.0f, -1},
        {"one frame", owned[0]->zones.front(), 0.0f, 1.0f, 25.0f, 0},
        {"three frames", owned[1]->zones.front(), 0.0f, 1.0f, 25.0f, 0},
        {"empty sample", &emptyZone, 0.0f, 1.0f, 25.0f, 0},
    };
    for (const Row& row : rows) {
        for (int32_t mode : {0, 1, 2}) {
            for (float share : {0.0f, 1.0f}) {
                // Names the row, mode and share, as many combinations pass through the same
                // checks.
                SCOPED_TRACE(testing::Message() << row.name << " mode " << mode << " share " << share);
                auto engine = makeEngine(row.zone,
                                         {{Param::kRangeStart, row.start}, {Param::kRangeEnd, row.end},
                                          {Param::kSize, row.size}, {Param::kPosition, 0.9f},
                                          {Param::kRandomPosition, 1.0f}, {Param::kForwardShare, share},
                                          {Param::kPositionOffset, -2.5f}},
                                         mode);
                const Stereo out = render(*engine, 3000, 1.7);
                EXPECT_TRUE(allFinite(out));
                EXPECT_TRUE(std::isfinite(engine->getPositionForDisplay()));
                EXPECT_TRUE(std::isfinite(engine->getWindowPosition()));
                // Wrapping grains longer than the range still place and fold their start.
                const bool noRoom = row.fixedStart >= 0 && !(mode == 1 && row.end > row.start + 0.001f);
                // The start is checked only with share 1, where all grains run forward. With share
                // 0 the finite-value checks above still apply.
                if (noRoom && share == 1.0f) {
                    EXPECT_EQ(engine->grains[1].displayPos, static_cast<float>(row.fixedStart));
                }
            }
        }
    }

    auto engine = makeEngine(samples.dcZone());
    // Shows that the engine sounds first; otherwise the silence after removing the sample would
    // prove nothing.
    EXPECT_GT(render(*engine, 64).left[0], 0.0f);
    engine->setSample(nullptr);
    const Stereo removed = render(*engine, 64);
    for (float x : removed.left)
        ASSERT_EQ(x, 0.0f) << "a removed sample renders silence";

    // A zone with 16-bit data only (a chord pack's) has nothing the engine can read.
    sample_zone_t shortData{};
    std::vector<int16_t> words(16, 1000);
    shortData.left16 = shortData.right16 = words.data();
    shortData.numFrames = 16;
    shortData.sampleRate = 44100.0f;
    engine->setSample(&shortData);
    EXPECT_EQ(engine->enabled, 0);
    EXPECT_TRUE(allFinite(render(*engine, 64)));
}

// ---- Layer player ----------------------------------------------------------------------------

TEST(CGrainEngineTest, LayerPlayerOwnsAndFeedsItsEngine)
{
    Samples samples;
    CStackLayerPlayer player;
    // The crusher is set before any engine exists, so the player has to accept this call on its
    // own.
    player.setCrusherAmount(1.0f, true);
    float left[64];
    float right[64];
    // A marker value that a grain render would overwrite, even with silence.
    std::fill(std::begin(left), std::end(left), 7.0f);
    player.renderGranular(left, right, 64);
    EXPECT_EQ(left[0], 7.0f) << "no engine: nothing written";

    player.setSlotSample(0, samples.rampZone());
    // Key 69 is the A at 440 Hz, so the frequency set below plays the sample at its root pitch.
    player.setLayerRootKey(0, 69);
    player.start();
    player.setFrequency(440.0f);
    player.setGrainEngineEnabled(true);
    ASSERT_TRUE(player.hasGrainEngine());
    // A borrowed pointer for looking inside; it must not be used once the player has switched its
    // engine off.
    CGrainEngine* engine = player.grainEngine;
    EXPECT_EQ(engine->enabled, 1) << "the engine takes the zone the player already holds";
    player.setGrainEngineEnabled(true);
    EXPECT_EQ(player.grainEngine, engine) << "a second enable keeps the engine";

    player.setGrainParameter(Param::kDensity, 1.0f);
    EXPECT_EQ(engine->interval, 220);
    player.setEnvelopeLevel(0.25f);
    // The envelope reaches the engine as an offset on the grain position, not as a gain.
    EXPECT_EQ(engine->params[Param::kPositionOffset], 0.25f);
    player.setCrusherAmount(0.5f, true);
    EXPECT_EQ(engine->crushAmount, 0.5f);
    player.setCrusherMode(1, true);
    EXPECT_EQ(engine->crushMode, 1);
    // Back to the neutral amount, as a crushed output would spoil the quotient of the two renders
    // further down.
    player.setCrusherAmount(1.0f, true);
    player.setFrequency(220.0f);
    EXPECT_EQ(engine->frequency, 220.0f);
    player.setLayerValue(1.5f);
    EXPECT_EQ(engine->rate, 1.5f);
    // Rate and frequency return to their root values here, because the final slope depends on
    // both.
    player.setLayerValue(1.0f);
    player.setFrequency(440.0f);

    for (const auto& [kind, value] : Settings{{Param::kSize, 25.0f},
                                              {Param::kDensity, 0.0f},
                                              {Param::kForwardShare, 1.0f},
                                              {Param::kRangeEnd, 1.0f},
                                              {Param::kPosition, 0.0f},
                                              {Param::kWindowShape, 1.0f}})
        player.setGrainParameter(kind, value);
    // Removes the earlier offset of 0.25, so grains start at the beginning of the sample.
    player.setEnvelopeLevel(0.0f);
    player.setGrainParameter(Param::kTransient, 0.0f);
    player.start();
    // With the transient off a start leaves no special first grain, and a countdown of 0 makes the
    // next grain due at once.
    EXPECT_EQ(engine->firstGrain, 0);
    EXPECT_EQ(engine->countdown, 0);

    // Ramp data: the output over its window shows the read position moving two frames per frame
    // at the root key (the engine's step doubles the pitch factor).
    player.setSlotSample(0, samples.dcZone());
    player.start();
    std::vector<float> dc(512), dcRight(512);
    // The same reset precedes the ramp render below, since dividing the two needs the same grains
    // in both.
    resetGrainRandom();
    for (int32_t at = 0; at < 512; at += 64)
        player.renderGranular(dc.data() + at, dcRight.data() + at, 64);
    // The constant render must sound where it serves as a divisor.
    EXPECT_GT(dc[300], 0.0f);

    player.setSlotSample(0, samples.rampZone());
    player.start();
    std::vector<float> rampLeft(512), rampRight(512);
    resetGrainRandom();
    for (int32_t at = 0; at < 512; at += 64)
        player.renderGranular(rampLeft.data() + at, rampRight.data() + at, 64);
    // 200 output frames at two sample frames each move the read position by 400. Both probes lie
    // in the first grain, which lasts 1,102 frames.
    EXPECT_NEAR(positionAt(rampLeft, dc, 400) - positionAt(rampLeft, dc, 200), 400.0, 0.01);

    // Taking the sample away only disables the engine; it stays in place until the player switches
    // it off.
    player.setSlotSample(0, nullptr);
    EXPECT_EQ(engine->enabled, 0);
    player.setGrainEngineEnabled(false);
    EXPECT_FALSE(player.hasGrainEngine());
    EXPECT_EQ(player.grainEngine, nullptr);
}

}  // namespace
