/*
 * Checks the shared waveform tables, the table of basic shapes and the waveform object that
 * presents one shape at a time. The tables are reached through one accessor, so the tests read the
 * same data and must not depend on changing it. Shape tests select a preset, then read 2048
 * samples; the noise shape also needs a render call to draw a window. Several tests tell inline
 * storage from a separately allocated buffer by comparing addresses, because that difference
 * decides who frees the samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "source/engine/wavetable/BasicWaveforms.h"
#include "source/engine/wavetable/CQuorvelPresetWaveform.h"
#include "source/engine/wavetable/CrtRand.h"
#include "source/files/sample_tune_t.h"

namespace {

const BasicWaveTables& tables() { return basicWaveTables(); }

// The start of a 2048-value window of the noise table, or -1 when the samples are none.
int32_t noiseWindowStart(const float* samples)
{
    // The bound keeps the whole window inside the table, and memcmp demands identical bits, so
    // samples that were scaled or interpolated on the way count as no match.
    for (int32_t start = 0; start + 2048 <= BasicWaveTables::kNoiseSize; ++start)
        if (std::memcmp(samples, tables().whiteNoiseTable + start, 2048 * sizeof(float)) == 0)
            return start;
    return -1;
}

}  // namespace

TEST(BasicWaveformsTest, WhiteNoiseStartsWithTheGeneratorsFirstValues)
{
    // Each value is 2 x (top 16 bits of the state) / 65535 - 1, read before the state steps. The
    // first state, 0x1B2BAFB1, has 0x1B2B = 6955 on top: 13910 / 65535 - 1 = -0.787747.
    const float expected[] = {-0.787747f, -0.584070f, 0.059190f, -0.059617f};
    for (int32_t j = 0; j < 4; ++j)
        EXPECT_NEAR(tables().whiteNoiseTable[j], expected[j], 1e-6) << "value " << j;

    uint32_t s = 0x1B2BAFB1u;
    float low = 0.0f;
    float high = 0.0f;
    for (int32_t j = 0; j < BasicWaveTables::kNoiseSize; ++j) {
        low = std::min(low, tables().whiteNoiseTable[j]);
        high = std::max(high, tables().whiteNoiseTable[j]);
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. One step per table
        // value brings s to the word that the table builder must leave in noiseSeed.
        s = s * 0xE6D9293Bu + 1u;
    }
    EXPECT_EQ(tables().noiseSeed, s) << "the seed word ends at state 32000";
    EXPECT_GE(low, -1.0f);
    EXPECT_LE(high, 1.0f);
    // The bounds above would also pass for a table of zeros; these two require the noise to fill
    // nearly the full range.
    EXPECT_LT(low, -0.99f);
    EXPECT_GT(high, 0.99f);
}

TEST(BasicWaveformsTest, SineTablesAndTheInvertedShape)
{
    EXPECT_EQ(tables().sineTable[0], 0.0f);
    // A cycle is 32768 values here, so 8192 is its first quarter and 24576 its third. The unipolar
    // table holds 0.5 + 0.5 x sine at the same indices.
    EXPECT_FLOAT_EQ(tables().sineTable[8192], 1.0f);
    EXPECT_FLOAT_EQ(tables().sineTable[24576], -1.0f);
    EXPECT_NEAR(tables().sineTable[1000], std::sin(2.0 * M_PI * 1000.0 / 32768.0), 1e-7);
    EXPECT_FLOAT_EQ(tables().unipolarSineTable[8192], 1.0f);
    EXPECT_FLOAT_EQ(tables().unipolarSineTable[0], 0.5f);
    EXPECT_FLOAT_EQ(tables().unipolarSineTable[24576], 0.0f);
    EXPECT_EQ(tables().basicSineTable[0], 0.0f);
    EXPECT_FLOAT_EQ(tables().basicSineTable[512], -1.0f) << "the sine shape starts by falling";
    EXPECT_FLOAT_EQ(tables().basicSineTable[1536], 1.0f);
}

TEST(BasicWaveformsTest, StaticNoiseIsOneWindowOfTheNoiseTable)
{
    const int32_t start = noiseWindowStart(tables().staticNoiseTable);
    // A window that isn't found gives -1 and fails here too. The highest start allowed is 27903,
    // whose last value is at 29950.
    EXPECT_GE(start, 2048);
    EXPECT_LT(start, 2048 + 25856);
}

TEST(BasicWaveformsTest, CrtRandRunsTheRuntimeGeneratorPerThread)
{
    crtSeedRand(1);
    // These are the opening values of the MSVC runtime's rand() after srand(1); seeding again must
    // restart the sequence.
    EXPECT_EQ(crtRand(), 41);
    EXPECT_EQ(crtRand(), 18467);
    EXPECT_EQ(crtRand(), 6334);
    crtSeedRand(1);
    EXPECT_EQ(crtRand(), 41);
}

TEST(BasicWaveformsTest, ShapeTableRowsAndLookups)
{
    ASSERT_EQ(getNumBasicShapes(), 6);
    const char* ids[] = {"IDSAW", "IDSQUARE", "IDTRI", "IDSINE", "ID_NOISE", "ID_STATIC_NOISE"};
    const char* names[] = {"Saw", "Square", "Tri", "Sine", "Noise", "Static Noise"};
    for (int32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_STREQ(getBasicShapeInfo(i)->id, ids[i]);
        EXPECT_STREQ(getBasicShapeInfo(i)->displayName, names[i]);
        EXPECT_EQ(getBasicShapeInfo(i)->transpose, -12);
        EXPECT_EQ(findBasicShapeIndex(ids[i]), i);
    }
    EXPECT_EQ(getBasicShapeTable(), getBasicShapeInfo(0));
    // A result of 0 can therefore mean either a saw or an unknown id; the lookup alone doesn't
    // tell them apart.
    EXPECT_EQ(findBasicShapeIndex("idsaw"), 0) << "case-sensitive, row 0 as fallback";
    EXPECT_EQ(findBasicShapeIndex("idsine"), 0);
    EXPECT_EQ(findBasicShapeIndex("IDSINE "), 0);
    EXPECT_EQ(findBasicShapeIndex(""), 0);
}

TEST(BasicWaveformsTest, SelectedShapesHaveTheirSamples)
{
    struct Case {
        const char* name;
        int32_t shape;
        int32_t sample;
        float expected;
    };
    // Breakpoint shapes are sampled at (i + 1) / 2048, so the saw reaches 0 at index 1023 and
    // exactly 1 at 2047, and the square is still low at index 1024. The sine is read at i / 2048
    // instead: it starts at 0 and meets its quarter at 512.
    const Case cases[] = {
        {"saw start", 0, 0, -1.0f + 1.0f / 1024.0f},
        {"saw middle", 0, 1023, 0.0f},
        {"saw end", 0, 2047, 1.0f},
        {"square low start", 1, 0, -1.0f},
        {"square low end", 1, 1024, -1.0f},
        {"square high start", 1, 1025, 1.0f},
        {"square high end", 1, 2047, 1.0f},
        {"tri first quarter", 2, 511, -1.0f},
        {"tri third quarter", 2, 1535, 1.0f},
        {"tri end", 2, 2047, 0.0f},
        {"sine start", 3, 0, 0.0f},
        {"sine first quarter", 3, 512, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQuorvelPresetWaveform wave;
        wave.setPreset(c.shape);
        ASSERT_NE(wave.getWave(0), nullptr);
        EXPECT_EQ(wave.length, 2048);
        EXPECT_EQ(wave.transpose, -12.0);
        EXPECT_NEAR(wave.getWave(0)[c.sample], c.expected, 1e-6);
        EXPECT_FALSE(wave.needsRender(0));
        EXPECT_EQ(wave.cacheable, 1);
    }
}

TEST(BasicWaveformsTest, TriangleFallsRisesAndFallsBack)
{
    CQuorvelPresetWaveform wave;
    wave.setPreset(2);
    const float* s = wave.getWave(0);
    // The comparisons next to the turning points at 511 and 1535 are left out, so each loop stays
    // within one straight segment.
    for (int32_t i = 1; i < 511; ++i)
        ASSERT_LT(s[i], s[i - 1]) << i;
    for (int32_t i = 513; i < 1535; ++i)
        ASSERT_GT(s[i], s[i - 1]) << i;
    for (int32_t i = 1537; i < 2048; ++i)
        ASSERT_LT(s[i], s[i - 1]) << i;
}

TEST(BasicWaveformsTest, CurvedBreakpointsBendTheSegment)
{
    // The points give level, position and curve. The bend of 2 stands on the second point, so a
    // point's curve shapes the segment that ends there.
    const ShapePoint points[] = {{-1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 2.0f}};
    const ShapePointList list = {2, points};
    std::vector<float> out(2048);
    renderBreakpointShape(list, out.data());
    // c = 2 at o = 0.5: 1 - 3 x 0.5 / 2 = 0.25, sample 2 x 0.25 - 1.
    EXPECT_NEAR(out[1023], -0.5f, 1e-6);
    EXPECT_FLOAT_EQ(out[2047], 1.0f);
}

TEST(BasicWaveformsTest, RegeneratedNoiseDrawsNewWindowsIntoTheInlineStorage)
{
    // A fixed seed makes the draws repeatable, so the check that two windows differ can't fail by
    // chance from run to run.
    crtSeedRand(7);
    CQuorvelPresetWaveform wave;
    wave.setPreset(0);
    // Going from the saw to noise makes the waveform leave an allocated buffer for its inline
    // storage.
    wave.setPreset(4);
    EXPECT_TRUE(wave.needsRender(0));
    EXPECT_EQ(wave.cacheable, 0);
    EXPECT_EQ(wave.getWave(0), wave.storage.get());
    EXPECT_EQ(wave.length, 2048);

    wave.render(0);
    const std::vector<float> first(wave.storage.get(), wave.storage.get() + 2048);
    const int32_t firstStart = noiseWindowStart(wave.storage.get());
    wave.render(0);
    const int32_t secondStart = noiseWindowStart(wave.storage.get());
    EXPECT_GE(firstStart, 2048);
    EXPECT_LE(firstStart, 27903);
    EXPECT_GE(secondStart, 2048);
    EXPECT_LE(secondStart, 27903);
    EXPECT_NE(firstStart, secondStart);

    // Static noise copies its snapshot; the inline storage is never freed (ASan would stop).
    wave.setPreset(5);
    EXPECT_FALSE(wave.needsRender(0));
    EXPECT_EQ(wave.cacheable, 1);
    EXPECT_NE(wave.getWave(0), wave.storage.get());
    EXPECT_EQ(std::memcmp(wave.getWave(0), tables().staticNoiseTable, 2048 * sizeof(float)), 0);
}

TEST(BasicWaveformsTest, OtherShapesLeaveTheNoiseStorageAlone)
{
    CQuorvelPresetWaveform wave;
    wave.setPreset(0);
    wave.render(0);
    EXPECT_EQ(wave.storage[100], 0.0f);
}

// A buffer allocated after the noise made the inline storage current is owned: replacing it
// and destroying the waveform free it (LeakSanitizer fails the run otherwise).
TEST(BasicWaveformsTest, BuffersAllocatedAfterNoiseAreOwned)
{
    // The rows leave noise for other shapes, return to it and finally select it twice running, so
    // destruction happens with either kind of buffer current.
    const int32_t sequences[][4] = {{4, 0, 1, 5}, {4, 3, 4, 2}, {4, 5, 4, 4}};
    for (const auto& sequence : sequences) {
        CQuorvelPresetWaveform wave;
        for (int32_t shape : sequence) {
            wave.setPreset(shape);
            if (wave.getWave(0) != wave.storage.get()) {
                EXPECT_TRUE(wave.ownsBuffer) << "shape " << shape;
            }
        }
    }
}

TEST(BasicWaveformsTest, CopyWaveDataTakesTheSampleOrNothing)
{
    CQuorvelPresetWaveform wave;
    wave.setPreset(0);
    // The unchanged address shows below that a rejected sample left the current wave in place.
    const float* saw = wave.getWave(0);

    wave.copyWaveData(nullptr);
    EXPECT_EQ(wave.getWave(0), saw);

    std::vector<float> data(3000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<float>(i);
    sample_tune_t empty;
    empty.data = data.data();
    empty.numSamples = 0;
    wave.copyWaveData(&empty);
    EXPECT_EQ(wave.getWave(0), saw);
    // The samples belong to the vector, so the pointer is cleared before the descriptor goes out
    // of scope.
    empty.data = nullptr;

    sample_tune_t none;
    none.numSamples = 10;
    wave.copyWaveData(&none);
    EXPECT_EQ(wave.getWave(0), saw);

    sample_tune_t sample;
    sample.data = data.data();
    sample.start = 100;
    sample.numSamples = 2048;
    sample.transpose = 5.5;
    wave.copyWaveData(&sample);
    // The copy begins at start, not at the head of the data: values equal their indices, so it
    // runs from 100 to 100 + 2047 = 2147.
    ASSERT_NE(wave.getWave(0), data.data() + 100);
    EXPECT_EQ(wave.length, 2048);
    EXPECT_EQ(wave.transpose, 5.5);
    EXPECT_EQ(wave.getWave(0)[0], 100.0f);
    EXPECT_EQ(wave.getWave(0)[2047], 2147.0f);
    EXPECT_TRUE(wave.ownsBuffer);
    // A copy taken while the noise's inline storage is current is owned too (LeakSanitizer).
    wave.setPreset(4);
    wave.copyWaveData(&sample);
    EXPECT_NE(wave.getWave(0), wave.storage.get());
    EXPECT_TRUE(wave.ownsBuffer);
    sample.data = nullptr;  // the vector owns the samples
}

TEST(BasicWaveformsTest, RateCurveEnds)
{
    CQuorvelPresetWaveform wave;
    // The curve carries a small constant offset, so it ends slightly above 1 and doesn't reach 0
    // at the bottom.
    EXPECT_EQ(wave.rateCurve(1.0f), static_cast<float>(1.0 + 0.001270885));
    EXPECT_NEAR(wave.rateCurve(0.0f), 0.00127, 1e-5);
    EXPECT_LT(wave.rateCurve(0.9f), 0.5f) << "steep near 1";
}
