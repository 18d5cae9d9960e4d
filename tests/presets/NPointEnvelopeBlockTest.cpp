#include "source/presets/NPointEnvelopeBlock.h"

#include <gtest/gtest.h>

#include <string>

#include "CORE/CDataStore.h"
#include "libFX/CNPointEnvelope.h"
#include "source/presets/StoredValue.h"

namespace {

libFX::NPoint point(double time, float level, float curve, int32_t flag)
{
    libFX::NPoint p;
    p.timeMs = time;
    p.level = level;
    p.curve = curve;
    p.flag = flag;
    return p;
}

}  // namespace

TEST(NPointEnvelopeBlock, PointsAndModeKeysReadBack)
{
    libFX::CNPointEnvelope written(0.0f, 1.0f, 0.0f, 5000.0f, -10.0f, 10.0f, 0u, 0);
    written.startLevel = 0.25f;
    written.insertPoint(-1, point(10.0, 1.0f, 2.0f, 7));
    written.insertPoint(-1, point(250.5, 0.5f, -1.5f, 0));
    written.insertPoint(-1, point(40.0, 0.0f, 0.0f, 1));
    written.setMode(libFX::CNPointEnvelope::kModeLoop);
    written.setLoopStartPoint(0);
    written.setLoopEndPoint(2);
    written.setModeOption(2);
    Core::CDataStore store;
    store.set_folder("env");
    saveNPointEnvelope(&written, &store, true);

    for (bool modeKeys : {true, false}) {
        SCOPED_TRACE(modeKeys);
        libFX::CNPointEnvelope read(0.0f, 1.0f, 0.0f, 5000.0f, -10.0f, 10.0f, 0u, 0);
        store.set_folder("env");
        ASSERT_TRUE(loadNPointEnvelope(&read, &store, modeKeys));
        ASSERT_EQ(read.numPoints, 3);
        EXPECT_EQ(read.startLevel, 0.25f);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(read.getPoint(i)->timeMs, written.getPoint(i)->timeMs) << i;
            EXPECT_EQ(read.getPoint(i)->level, written.getPoint(i)->level) << i;
            EXPECT_EQ(read.getPoint(i)->curve, written.getPoint(i)->curve) << i;
            EXPECT_EQ(read.getPoint(i)->flag, written.getPoint(i)->flag) << i;
        }
        EXPECT_EQ(read.mode, modeKeys ? libFX::CNPointEnvelope::kModeLoop : libFX::CNPointEnvelope::kModeOneShot);
        EXPECT_EQ(read.loopEnd, modeKeys ? 2 : -1);
        EXPECT_EQ(read.modeOptions[read.modeSlot], modeKeys ? 2 : 0);
    }
}

TEST(NPointEnvelopeBlock, WithoutCountOrStartLevelThereIsNoEnvelope)
{
    struct Row {
        const char* name;
        bool count;
        int32_t points;
        bool start;
    };
    const Row rows[] = {
        {"empty folder", false, 0, false},
        {"no start level", true, 2, false},
        {"no count", false, 0, true},
        {"zero points", true, 0, true},
        {"negative count", true, -4, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Core::CDataStore store;
        store.set_folder("env");
        if (row.count)
            putStoredInt(&store, "num_points", row.points);
        if (row.start)
            putStoredFloat(&store, "start_level", 0.5f);
        libFX::CNPointEnvelope envelope(0);
        envelope.insertPoint(-1, point(1.0, 1.0f, 0.0f, 0));
        EXPECT_FALSE(loadNPointEnvelope(&envelope, &store, false));
        EXPECT_EQ(envelope.numPoints, 0) << "the old points are gone in every case";
    }
}

TEST(NPointEnvelopeBlock, MissingPointKeysReadZeroAndDamagedCountsAreCapped)
{
    Core::CDataStore store;
    store.set_folder("env");
    putStoredInt(&store, "num_points", 3);
    putStoredFloat(&store, "start_level", 0.0f);
    putStoredFloat(&store, "point_0_time", 5.0f);
    putStoredFloat(&store, "point_0_level", 0.5f);
    putStoredFloat(&store, "point_1_time", 6.0f);
    libFX::CNPointEnvelope envelope(0);
    ASSERT_TRUE(loadNPointEnvelope(&envelope, &store, false));
    ASSERT_EQ(envelope.numPoints, 3);
    EXPECT_EQ(envelope.getPoint(2)->timeMs, 0.0);
    EXPECT_EQ(envelope.getPoint(2)->level, 0.0f);
    EXPECT_EQ(envelope.getPoint(2)->flag, 0);

    Core::CDataStore huge;
    huge.set_folder("env");
    putStoredInt(&huge, "num_points", 2000000000);
    putStoredFloat(&huge, "start_level", 0.0f);
    ASSERT_TRUE(loadNPointEnvelope(&envelope, &huge, false));
    EXPECT_EQ(envelope.numPoints, kMaxStoredEnvelopePoints);
}

TEST(NPointEnvelopeBlock, AModeWordOutsideTheOptionTablePlaysOneShot)
{
    Core::CDataStore store;
    store.set_folder("env");
    putStoredInt(&store, "num_points", 1);
    putStoredFloat(&store, "start_level", 0.0f);
    putStoredInt(&store, "env_mode", 7);
    putStoredInt(&store, "release_index", 5);
    libFX::CNPointEnvelope envelope(0);
    ASSERT_TRUE(loadNPointEnvelope(&envelope, &store, true));
    EXPECT_EQ(envelope.mode, libFX::CNPointEnvelope::kModeOneShot);
    EXPECT_EQ(envelope.modeOptions[0], 5);
}
