#include "source/game/objects/ShotControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "source/game/data/GameState.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/NoteColors.h"
#include "support/game/FakeZapfieldHost.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/GameTestScopes.h"

namespace {

using Zapfield::ChordList;
using Zapfield::CColor;
using Zapfield::Shot;
using Zapfield::ShotControl;

ChordList playedChord(const std::string& name, int root, int noteCount)
{
    auto chord = std::make_shared<Zapfield::Chord>();
    chord->name = name;
    chord->root = root;
    chord->noteCount = noteCount;
    return {chord};
}

CColor noteColor(int pitchClass) { return Zapfield::palette[core2D::noteColorIndex[pitchClass]]; }

class ShotControlFixture : public ::testing::Test {
protected:
    ShotControlFixture()
    {
        gametest::fillIndexedPalette();
        control.onShotGone = [this](Shot* shot) {
            // Already out of both lists, still readable.
            EXPECT_EQ(std::count(control.shots.begin(), control.shots.end(), shot), 0);
            EXPECT_EQ(std::count(control.children.begin(), control.children.end(), shot), 0);
            gone.push_back(shot->position.x);
        };
    }

    gametest::GameStateScope state;
    gametest::PaletteScope paletteScope;
    ShotControl control;
    std::vector<float> gone;
};

struct ShotKindCase {
    const char* name;
    int noteCount;
    int root;
    bool universal;
    int size;
};

void PrintTo(const ShotKindCase& row, std::ostream* out) { *out << row.name; }

const ShotKindCase kShotKinds[] = {
    {"BasicSingleNote", 1, 2, false, 8},     {"BasicInterval", 2, 4, false, 11},
    {"BasicTriad", 3, 11, false, 14},        {"BasicSeventh", 4, 9, false, 17},
    {"UniversalSingleNote", 1, 7, true, 14}, {"UniversalSeventh", 4, 0, true, 14},
};

class ShotKindTest : public ShotControlFixture, public ::testing::WithParamInterface<ShotKindCase> {};

TEST_P(ShotKindTest, IsSizedByItsKindAndNotesAndColouredByTheFirstRoot)
{
    const ShotKindCase& row = GetParam();
    ChordList chords = playedChord("X", row.root, row.noteCount);
    chords.push_back(playedChord("Y", 5, 1).front());
    Shot* shot = control.fire(100, 200, 800, chords, row.universal);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->size, row.size);
    EXPECT_EQ(shot->color, noteColor(row.root));
    EXPECT_EQ(shot->damage, 10);
    EXPECT_EQ(shot->chords, chords);
    // Drawn as a dot of its colour around its position.
    gametest::RasterDrawCallback raster;
    control.draw(&raster, 5);
    EXPECT_EQ(raster.pixel(100, 200), noteColor(row.root));
    EXPECT_EQ(raster.pixel(100 + row.size / 2 + 1, 200), (CColor{0, 0, 0, 0}));
    EXPECT_EQ(raster.pixel(100 + row.size / 2 - 1, 200), noteColor(row.root));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShotKindTest, ::testing::ValuesIn(kShotKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShotControlFixture, AUniversalShotTakesANewNoteColourFromEachDraw)
{
    gametest::ScriptedGameRand rand({0, 17, 11, 12 * 100 + 8});
    Shot* shot = control.fire(100, 100, 800, playedChord("C", 0, 1), true);
    for (int pitchClass : {0, 5, 11, 8}) {
        control.onTimer(5);
        EXPECT_EQ(shot->color, noteColor(pitchClass)) << pitchClass;
    }
}

TEST_F(ShotControlFixture, ABasicShotKeepsItsColour)
{
    gametest::ScriptedGameRand rand({3, 4, 5});
    Shot* shot = control.fire(100, 100, 800, playedChord("E", 4, 1), false);
    control.onTimer(5);
    control.onTimer(5);
    EXPECT_EQ(shot->color, noteColor(4));
}

struct ShotFlightCase {
    float worldSpeed;
    float gameSpeed;
    float dx;  // after 10 ms
};

TEST_F(ShotControlFixture, FliesRightAt800PixelsPerSecondWhateverTheWorldSpeed)
{
    const ShotFlightCase cases[] = {{1.0f, 1.0f, 8.0f}, {0.3f, 1.0f, 8.0f}, {0.0f, 1.0f, 8.0f}, {1.0f, 2.0f, 16.0f}};
    for (const ShotFlightCase& row : cases) {
        auto& state = Zapfield::GameState::getInstance();
        state.worldSpeed = row.worldSpeed;
        state.gameSpeed = row.gameSpeed;
        for (bool universal : {false, true}) {
            Shot* shot = control.fire(50, 120, 800, playedChord("C", 0, 1), universal);
            control.onTimer(10);
            EXPECT_FLOAT_EQ(shot->position.x, 50 + row.dx) << "world speed " << row.worldSpeed;
            EXPECT_EQ(shot->position.y, 120);
            EXPECT_EQ(shot->age, 0);
            control.clearShots();
        }
    }
}

TEST_F(ShotControlFixture, FireAddsTheShotAsAChildInFiringOrderAndRefusesAnEmptyList)
{
    gametest::FakeZapfieldHost host;
    control.setHost(&host);
    Shot* first = control.fire(10, 20, 800, playedChord("C", 0, 1), false);
    Shot* second = control.fire(30, 40, 800, playedChord("D", 2, 1), true);
    EXPECT_EQ(control.shots, (std::vector<Shot*>{first, second}));
    EXPECT_EQ(control.children, (std::vector<core2D::Object2D*>{first, second}));
    EXPECT_EQ(second->host, &host);
    EXPECT_EQ(second->position.x, 30);
    EXPECT_EQ(second->position.y, 40);
    EXPECT_EQ(control.fire(50, 60, 800, {}, false), nullptr);
    EXPECT_EQ(control.shots.size(), 2u);
    control.clearShots();
}

TEST_F(ShotControlFixture, ShotsPastTheRightEdgeGoInOneUpdateWithOnShotGone)
{
    control.fire(780, 100, 800, playedChord("C", 0, 1), false);
    control.fire(790, 110, 800, playedChord("D", 2, 1), false);
    Shot* staying = control.fire(778, 120, 800, playedChord("E", 4, 1), false);
    control.onTimer(5);
    EXPECT_EQ(gone, (std::vector<float>{780, 790}));
    EXPECT_EQ(control.shots, (std::vector<Shot*>{staying}));
    EXPECT_EQ(control.children, (std::vector<core2D::Object2D*>{staying}));
    // Moved past the edge in that update, it goes in the next.
    control.onTimer(5);
    EXPECT_EQ(gone.size(), 3u);
    EXPECT_TRUE(control.shots.empty());
}

TEST_F(ShotControlFixture, RemoveShotReportsItsOwnShotAndOnlyDetachesAForeignOne)
{
    Shot* own = control.fire(300, 100, 800, playedChord("C", 0, 1), false);
    Zapfield::BasicShot foreign({400, 100}, {1, 0}, 800, playedChord("G", 7, 1));
    control.addChild(&foreign);
    control.removeShot(&foreign);
    EXPECT_TRUE(gone.empty());
    EXPECT_EQ(control.children, (std::vector<core2D::Object2D*>{own}));
    EXPECT_EQ(foreign.position.x, 400);
    control.removeShot(own);
    EXPECT_EQ(gone, (std::vector<float>{300}));
    EXPECT_TRUE(control.shots.empty());
    EXPECT_TRUE(control.children.empty());
}

TEST_F(ShotControlFixture, ClearShotsDeletesEveryShotWithoutReportingAndReleasesTheirChords)
{
    ChordList chords = playedChord("C", 0, 1);
    std::weak_ptr<Zapfield::Chord> record = chords.front();
    control.fire(100, 100, 800, chords, false);
    control.fire(200, 100, 800, chords, true);
    chords.clear();
    EXPECT_FALSE(record.expired());
    control.clearShots();
    EXPECT_TRUE(gone.empty());
    EXPECT_TRUE(control.shots.empty());
    EXPECT_TRUE(control.children.empty());
    EXPECT_TRUE(record.expired());
}

TEST(ShotControlTest, TheDestructorDeletesTheRemainingShotsWithoutReporting)
{
    std::weak_ptr<Zapfield::Chord> record;
    int reports = 0;
    {
        ShotControl control;
        control.onShotGone = [&](Shot*) { ++reports; };
        ChordList chords = playedChord("C", 0, 1);
        record = chords.front();
        control.fire(100, 100, 800, chords, false);
    }
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(record.expired());
}

}  // namespace
