#include "source/game/objects/ChordDetection.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "source/game/data/GameState.h"
#include "support/game/GameTestScopes.h"

namespace Zapfield {

// Found by argument lookup from the test's comparisons of records by value.
static bool operator==(const Chord& a, const Chord& b)
{
    return a.name == b.name && a.root == b.root && a.noteCount == b.noteCount;
}

[[maybe_unused]] static void PrintTo(const Chord& chord, std::ostream* out)
{
    *out << "{\"" << chord.name << "\", " << chord.root << ", " << chord.noteCount << "}";
}

}  // namespace Zapfield

namespace {

using Zapfield::Chord;
using Zapfield::ChordDetection;
using Zapfield::ChordList;

using Named = std::vector<Chord>;

// A detector whose deliveries are written down by value, on a clock that moves only when told.
class ChordDetectionFixture : public ::testing::Test {
protected:
    ChordDetectionFixture()
    {
        detection.onChords = [this](ChordList list) {
            Named named;
            for (const auto& chord : list)
                named.push_back(*chord);
            deliveries.push_back(named);
        };
        detection.onRelease = [this](bool allUp) { releases.push_back(allUp); };
        detection.resetAll();
    }

    void press(const std::vector<int>& keys)
    {
        for (int key : keys)
            detection.noteOn(static_cast<unsigned char>(key));
    }

    // Ticks after ms of wall-clock time.
    void tickAfter(int ms)
    {
        clock.advance(ms);
        detection.onTimer(5);
    }

    gametest::GameStateScope state;
    gametest::TestWallClock clock;
    ChordDetection detection;
    std::vector<Named> deliveries;
    std::vector<bool> releases;
};

struct TimedCase {
    const char* name;
    std::vector<int> keys;
    const char* layout;
    Named expected;
    int keyCount;  // a pitch class pressed twice counts once
};

void PrintTo(const TimedCase& row, std::ostream* out) { *out << row.name; }

const TimedCase kTimedCases[] = {
    {"CMajorTriad", {60, 64, 67}, "US", {{"Cmaj", 0, 3}}, 3},
    {"CMajorInversion", {64, 67, 72}, "US", {{"Cmaj", 0, 3}}, 3},
    {"BMajorUs", {71, 63, 66}, "US", {{"Bmaj", 11, 3}}, 3},
    {"BMajorEuIsH", {71, 63, 66}, "EU", {{"Hmaj", 11, 3}}, 3},
    {"ASharpMinorEuIsB", {70, 61, 65}, "EU", {{"Bmin", 10, 3}}, 3},
    {"AnyOtherLayoutNamesInEu", {70}, "", {{"B", 10, 1}}, 1},
    {"MajorWithMinorSeventh", {60, 64, 67, 70}, "US", {{"Cmaj7", 0, 4}}, 4},
    {"MajorWithMajorSeventh", {60, 64, 67, 71}, "US", {{"Cmaj7", 0, 4}}, 4},
    {"MinorWithMinorSeventh", {60, 63, 67, 70}, "US", {{"Cmin7", 0, 4}}, 4},
    {"MinorWithMajorSeventh", {60, 63, 67, 71}, "US", {{"Cmin7", 0, 4}}, 4},
    {"AMinorSeventhRootedAboveItsLowestNote", {57, 60, 64, 67}, "US", {{"Amin7", 9, 4}}, 4},
    {"NoPatternFallsBackToTheLowestNote", {60, 62, 64}, "US", {{"C", 0, 1}}, 3},
    {"SingleNote", {66}, "US", {{"F#", 6, 1}}, 1},
    {"IntervalInBothOrders", {64, 60}, "US", {{"C+E", 0, 2}, {"E+C", 0, 2}}, 2},
    {"IntervalRootIsTheLowerPitchClass", {71, 74}, "EU", {{"D+H", 2, 2}, {"H+D", 2, 2}}, 2},
    {"OctaveCountsOnce", {48, 60, 64}, "US", {{"C+E", 0, 2}, {"E+C", 0, 2}}, 2},
    {"SixKeysNameNothing", {60, 62, 64, 65, 67, 69}, "US", {}, 6},
    {"FiveKeysNameNothing", {60, 62, 64, 65, 67}, "US", {}, 5},
};

class ChordDetectionTimedTest : public ChordDetectionFixture, public ::testing::WithParamInterface<TimedCase> {};

TEST_P(ChordDetectionTimedTest, KeysWithinTheWindowAreNamedOnceAtTheFirstTickAfter50Ms)
{
    const TimedCase& row = GetParam();
    Zapfield::GameState::getInstance().keyLayout = row.layout;
    press(row.keys);
    EXPECT_EQ(detection.getKeyCount(), row.keyCount);
    tickAfter(50);
    tickAfter(50);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0], row.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChordDetectionTimedTest, ::testing::ValuesIn(kTimedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChordDetectionFixture, TheFirstTickAt50MsEvaluatesAndOneAt49DoesNot)
{
    press({60});
    tickAfter(49);
    EXPECT_TRUE(deliveries.empty());
    tickAfter(1);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0], (Named{{"C", 0, 1}}));
}

TEST_F(ChordDetectionFixture, AReleaseBeforeTheWindowEndsEvaluatesAndTheTickAddsNothing)
{
    press({67});
    clock.advance(20);
    detection.noteOff(67);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0], (Named{{"G", 7, 1}}));
    tickAfter(40);
    tickAfter(100);
    EXPECT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(detection.getKeyCount(), 0);
}

TEST_F(ChordDetectionFixture, AReleaseAfterTheWindowEvaluatesNothingMoreButEndsTheCount)
{
    press({60, 64});
    tickAfter(50);
    clock.advance(10);
    detection.noteOff(60);
    EXPECT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(detection.getKeyCount(), 0);
}

// A late key of a closed window is counted (the play screen pauses on eight keys) but never
// joins the next group.
TEST_F(ChordDetectionFixture, ALateKeyIsCountedButNotNamedWithTheNextGroup)
{
    press({60});
    tickAfter(60);
    ASSERT_EQ(deliveries.size(), 1u);
    press({64, 67});
    EXPECT_EQ(detection.getKeyCount(), 3);
    tickAfter(100);
    EXPECT_EQ(deliveries.size(), 1u);
    for (int key : {60, 64, 67})
        detection.noteOff(static_cast<unsigned char>(key));
    press({65});
    tickAfter(50);
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[1], (Named{{"F", 5, 1}}));
}

TEST_F(ChordDetectionFixture, ClearNotesKeepsTheWindowWhichClosesWithNothingToName)
{
    press({60, 64});
    detection.clearNotes();
    EXPECT_EQ(detection.getKeyCount(), 2);
    tickAfter(49);
    EXPECT_TRUE(deliveries.empty());
    tickAfter(1);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_TRUE(deliveries[0].empty());
}

TEST_F(ChordDetectionFixture, ResetClosesTheWindow)
{
    press({60});
    detection.reset();
    EXPECT_EQ(detection.getKeyCount(), 0);
    tickAfter(100);
    EXPECT_TRUE(deliveries.empty());
    press({62});
    tickAfter(50);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0], (Named{{"D", 2, 1}}));
}

TEST_F(ChordDetectionFixture, HeldModeNamesAfterEveryPressAndReleaseAndReportsTheLastRelease)
{
    detection.setHoldMode(true);
    press({60, 64, 67});
    for (int key : {67, 64, 60})
        detection.noteOff(static_cast<unsigned char>(key));
    const std::vector<Named> expected = {
        {{"C", 0, 1}},
        {{"C+E", 0, 2}, {"E+C", 0, 2}},
        {{"Cmaj", 0, 3}},
        {{"C+E", 0, 2}, {"E+C", 0, 2}},
        {{"C", 0, 1}},
        {},
    };
    EXPECT_EQ(deliveries, expected);
    EXPECT_EQ(releases, (std::vector<bool>{false, false, true}));
    // Held mode has no window: ticks name nothing.
    tickAfter(100);
    EXPECT_EQ(deliveries.size(), expected.size());
}

TEST_F(ChordDetectionFixture, HeldModeIgnoresADoubledPitchClassOnPressButRemovesItOnRelease)
{
    detection.setHoldMode(true);
    press({48, 64});
    deliveries.clear();
    press({60});
    EXPECT_TRUE(deliveries.empty());
    EXPECT_EQ(detection.getKeyCount(), 2);
    detection.noteOff(60);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0], (Named{{"E", 4, 1}}));
    EXPECT_EQ(releases, (std::vector<bool>{false}));
    detection.noteOff(64);
    EXPECT_EQ(releases, (std::vector<bool>{false, true}));
    EXPECT_TRUE(deliveries.back().empty());
}

TEST_F(ChordDetectionFixture, HeldModeReleaseOfAnUnstoredKeyLowersTheCountAndAnExtraReleaseStaysAtZero)
{
    detection.setHoldMode(true);
    press({60, 64});
    detection.noteOff(62);
    EXPECT_EQ(detection.getKeyCount(), 1);
    // Both stored pitch classes remain, but the count now says one: the lower one is named.
    EXPECT_EQ(deliveries.back(), (Named{{"C", 0, 1}}));
    detection.noteOff(60);
    detection.noteOff(64);
    EXPECT_EQ(detection.getKeyCount(), 0);
    EXPECT_EQ(releases, (std::vector<bool>{false, true, true}));
    EXPECT_TRUE(deliveries.back().empty());
}

TEST_F(ChordDetectionFixture, HeldModeSixthKeyIsCountedAndLeavesNoEmptySlotNamed)
{
    detection.setHoldMode(true);
    press({60, 62, 64, 65, 67, 69});
    EXPECT_EQ(detection.getKeyCount(), 6);
    EXPECT_TRUE(deliveries.back().empty());
    // Four of the five stored keys go up while the unstored sixth stays down: two counted, one stored.
    for (int key : {60, 62, 64, 65})
        detection.noteOff(static_cast<unsigned char>(key));
    EXPECT_EQ(detection.getKeyCount(), 2);
    EXPECT_TRUE(deliveries.back().empty());
    detection.noteOff(67);
    EXPECT_TRUE(deliveries.back().empty());
    EXPECT_EQ(detection.getKeyCount(), 1);
}

TEST_F(ChordDetectionFixture, LeavingHeldModeStartsTimedModeWithEmptySlots)
{
    detection.setHoldMode(true);
    press({60, 64});
    detection.resetAll();
    EXPECT_FALSE(detection.holdMode);
    EXPECT_EQ(detection.getKeyCount(), 0);
    deliveries.clear();
    press({67});
    EXPECT_TRUE(deliveries.empty());
    tickAfter(50);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0], (Named{{"G", 7, 1}}));
}

// The records are shared: a holder keeps them alive, and once nobody holds them they are gone.
TEST_F(ChordDetectionFixture, RecordsLiveAsLongAsAHolderKeepsThemAndNoLonger)
{
    std::vector<std::weak_ptr<Chord>> watched;
    ChordList held;
    detection.onChords = [&](ChordList list) {
        for (const auto& chord : list)
            watched.push_back(chord);
        held = list;
    };
    for (int i = 0; i < 1000; ++i) {
        press({60, 64 + i % 4});
        tickAfter(50);
        detection.noteOff(60);
    }
    ASSERT_EQ(watched.size(), 2000u);
    const auto lastKept = held;
    held.clear();
    detection.reset();
    detection.results.clear();
    for (size_t i = 0; i + 2 < watched.size(); ++i)
        EXPECT_TRUE(watched[i].expired()) << "record " << i;
    EXPECT_FALSE(watched[watched.size() - 1].expired());
    EXPECT_EQ(lastKept[0]->name, "C+G");
}

}  // namespace
