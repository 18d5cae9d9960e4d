/*
 * Checks how point envelopes are saved to and read from a data store, and what a read makes of
 * missing or damaged keys. The earlier tests fill a store through the saver or key by key, then
 * look at the points and mode fields of the envelope read from it. The last test concerns the
 * state a read leaves behind: raw shapes are stored and read into several envelope types, the
 * nodes are copied, and one more updateAllPoints must leave them the same bit for bit. The store's
 * folder has to be env when keys are written and when they are read.
 */
#include "source/presets/NPointEnvelopeBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "libFX/CFixedTimeNPoint.h"
#include "libFX/CNPointEnvelope.h"
#include "libFX/SampleSlotEnvelope.h"
#include "source/modmatrix/CCustomLFOShape.h"
#include "source/modmatrix/CModMatrixShapeEnv.h"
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
        // The folder is set again on each pass, so the read does not depend on where the save or
        // the previous read left the store.
        store.set_folder("env");
        ASSERT_TRUE(loadNPointEnvelope(&read, &store, modeKeys));
        ASSERT_EQ(read.numPoints, 3);
        EXPECT_EQ(read.startLevel, 0.25f);
        for (int32_t i = 0; i < 3; ++i) {
            // The times 10, 250.5 and 40 are exact as floats, so narrowing the double to a float
            // in the store would not upset this comparison.
            EXPECT_EQ(read.getPoint(i)->timeMs, written.getPoint(i)->timeMs) << i;
            EXPECT_EQ(read.getPoint(i)->level, written.getPoint(i)->level) << i;
            EXPECT_EQ(read.getPoint(i)->curve, written.getPoint(i)->curve) << i;
            EXPECT_EQ(read.getPoint(i)->flag, written.getPoint(i)->flag) << i;
        }
        // The store holds loop settings in both passes. Without mode keys they are passed over,
        // and the envelope ends up one-shot with loop end -1 and option 0.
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
    // A read needs a start level and a count above 0. The first row lacks both, and each of the
    // others breaks one of the two conditions.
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
        // A point is put in first to show that a refused read also empties the envelope; a caller
        // cannot count on its old shape after a false return.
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
    // Point 1 gets a time but no level, and point 2 has no keys at all. The count alone decides
    // how many points are made, and absent values read as 0.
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
    // An oversized count is cut down and the read still succeeds. The envelope enters with three
    // points from the read above, so the exact total also shows that a read replaces points and
    // does not add to them.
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
    // The release index is taken over even though the mode was not, and it stays 5 although the
    // shape has a single point.
    EXPECT_EQ(envelope.modeOptions[0], 5);
}

namespace {

// What an update leaves in a node: the point as kept and the segment it plays.
struct NodeState {
    libFX::NPoint point;
    float startLevel;
    float levelChange;
    float curve;
    double rate;
};

// Follows the list from firstPoint and copies values out. Pointers to the nodes would not do,
// since a later update works on those same nodes and both sides of the comparison would show its
// result.
std::vector<NodeState> nodeStates(const libFX::CNPointEnvelope& envelope)
{
    std::vector<NodeState> states;
    for (const libFX::NPointNode* node = envelope.firstPoint; node; node = node->next)
        states.push_back({node->point, node->startLevel, node->levelChange, node->curve, node->rate});
    return states;
}

// Floats are compared by their bytes: EXPECT_EQ would fail on two identical NaNs and would accept
// -0 in place of 0.
void expectSameNodes(const std::vector<NodeState>& before, const std::vector<NodeState>& after)
{
    // On unequal sizes ASSERT_EQ leaves this function before the loop can index past the end of
    // after.
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::memcmp(&before[i].point.timeMs, &after[i].point.timeMs, sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(&before[i].point.level, &after[i].point.level, sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(&before[i].point.curve, &after[i].point.curve, sizeof(float)), 0);
        EXPECT_EQ(before[i].point.index, after[i].point.index);
        EXPECT_EQ(before[i].point.flag, after[i].point.flag);
        EXPECT_EQ(std::memcmp(&before[i].startLevel, &after[i].startLevel, sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(&before[i].levelChange, &after[i].levelChange, sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(&before[i].curve, &after[i].curve, sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(&before[i].rate, &after[i].rate, sizeof(double)), 0);
    }
}

// Values as they are to stand in the store, before a reader limits them.
struct StoredShape {
    const char* name;
    float startLevel;
    std::vector<libFX::NPoint> points;
};

// Shapes as files hold them, damaged ones among them: the readers keep values in range.
std::vector<StoredShape> storedShapes()
{
    // NaN compares false with everything, so a limit made of < and > tests alone would let it
    // through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {
        {"ordinary", 0.2f, {point(0.25, 1.0f, 2.0f, 0), point(0.5, 0.3f, -1.0f, 1), point(0.25, 0.8f, 0.0f, 0)}},
        {"one point", 0.0f, {point(1.0, 1.0f, 0.0f, 0)}},
        {"times below the shortest segment", 0.5f, {point(1e-13, 1.0f, 0.0f, 0), point(1e-9, 0.0f, 0.0f, 0)}},
        {"not a number", nan, {point(std::nan(""), nan, nan, 0), point(0.5, 0.5f, 0.0f, 0)}},
        {"out of range", -3.0f, {point(-2.0, 7.0f, 90.0f, 0), point(5e6, -4.0f, -90.0f, 2)}},
        {"longer than a fixed-time shape", 0.0f, {point(700.0, 1.0f, 0.0f, 0), point(600.0, 0.0f, 0.0f, 0)}},
    };
}

void storeShape(const StoredShape& shape, Core::CDataStore* store)
{
    // Ranges this wide, with a shortest segment of 0, keep the writer from reshaping the points
    // much before they are saved.
    libFX::CNPointEnvelope written(0.0f, 1e7f, -1e3f, 1e3f, -1e3f, 1e3f, 0u, 0);
    written.minSegmentTime = 0.0f;
    for (const libFX::NPoint& p : shape.points)
        written.insertPoint(-1, p);
    store->set_folder("env");
    // Has to run before the raw values are put in, or it would overwrite them with limited ones.
    // It still supplies what the code below does not write, such as the point count.
    saveNPointEnvelope(&written, store, false);
    // The writer's envelope keeps its own ranges: the stored values are the raw ones.
    putStoredFloat(store, "start_level", shape.startLevel);
    for (size_t i = 0; i < shape.points.size(); ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "point_%zu_time", i);
        // The double is narrowed to a float here; 1e-13 is far above the smallest float, so the
        // very short time does not turn into 0.
        putStoredFloat(store, key, static_cast<float>(shape.points[i].timeMs));
        std::snprintf(key, sizeof key, "point_%zu_level", i);
        putStoredFloat(store, key, shape.points[i].level);
        std::snprintf(key, sizeof key, "point_%zu_curve", i);
        putStoredFloat(store, key, shape.points[i].curve);
    }
}

// A read without mode keys updates the points once: updating them again changes nothing, in
// the points, their segments or the table an envelope renders from them.
template <typename Envelope>
void expectReadShapesStayUnderAnotherUpdate(Envelope& envelope, const float* table, size_t tableLength)
{
    for (const StoredShape& shape : storedShapes()) {
        SCOPED_TRACE(shape.name);
        Core::CDataStore store;
        storeShape(shape, &store);
        store.set_folder("env");
        // One envelope takes the shapes in turn, so from the second on a read starts with the
        // points of the shape before. A failed ASSERT ends the helper and skips the remaining
        // shapes.
        ASSERT_TRUE(loadNPointEnvelope(&envelope, &store, false));
        ASSERT_EQ(envelope.numPoints, static_cast<int32_t>(shape.points.size()));
        const std::vector<NodeState> read = nodeStates(envelope);
        const float startLevel = envelope.startLevel;
        // Copied between the read and the update, because the update renders into the same memory.
        const std::vector<float> readTable =
            table ? std::vector<float>(table, table + tableLength) : std::vector<float>{};
        envelope.updateAllPoints();
        expectSameNodes(read, nodeStates(envelope));
        EXPECT_EQ(std::memcmp(&startLevel, &envelope.startLevel, sizeof(float)), 0);
        if (table)
            EXPECT_EQ(std::memcmp(readTable.data(), table, tableLength * sizeof(float)), 0);
    }
}

}  // namespace

TEST(NPointEnvelopeBlock, AReadWithoutModeKeysLeavesNothingForASecondUpdate)
{
    {
        SCOPED_TRACE("drum slot envelope");
        libFX::SampleSlotEnvelope envelope;
        // The table is an array inside the envelope, so std::size gives its number of floats.
        expectReadShapesStayUnderAnotherUpdate(envelope, envelope.table, std::size(envelope.table));
    }
    {
        SCOPED_TRACE("matrix slot shape");
        // This envelope renders into memory the caller owns. Declared first, the vector outlives
        // the envelope, and setTable comes before the read so that there is a table to render
        // into.
        std::vector<float> table(CModMatrixShapeEnv::kTableSize, 0.0f);
        CModMatrixShapeEnv envelope;
        envelope.setTable(table.data());
        expectReadShapesStayUnderAnotherUpdate(envelope, table.data(), table.size());
    }
    {
        SCOPED_TRACE("custom LFO shape");
        CCustomLFOShape::envelope_t envelope;
        // With no table passed, the comparison covers the nodes and the start level.
        expectReadShapesStayUnderAnotherUpdate(envelope, nullptr, 0);
    }
    {
        SCOPED_TRACE("fixed-time shape");
        libFX::CFixedTimeNPoint envelope;
        expectReadShapesStayUnderAnotherUpdate(envelope, nullptr, 0);
    }
    {
        SCOPED_TRACE("plain envelope");
        libFX::CNPointEnvelope envelope(0);
        expectReadShapesStayUnderAnotherUpdate(envelope, nullptr, 0);
    }
}
