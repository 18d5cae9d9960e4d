#include "source/game/objects/LazerControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "source/game/data/Palette.h"
#include "source/game/engine/NoteColors.h"
#include "source/game/objects/Hero.h"
#include "source/game/objects/HeroGhost.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/GameTestScopes.h"

namespace {

using core2D::Object2D;
using Zapfield::Chord;
using Zapfield::ChordList;
using Zapfield::Enemy;
using Zapfield::EnemyControl;
using Zapfield::HitBox;
using Zapfield::LazerControl;

ChordList laserChords(const std::string& name, int root)
{
    return {std::make_shared<Chord>(Chord{name, root, 3})};
}

size_t countOf(const std::vector<std::string>& calls, const std::string& prefix)
{
    return size_t(std::count_if(calls.begin(), calls.end(),
                                [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
}

// Enemies standing still with one hit box each; the beams report into hits as "label matched".
class LazerControlFixture : public ::testing::Test {
protected:
    LazerControlFixture()
    {
        gametest::fillIndexedPalette();
        heroShip.position = {10.0f, 200.0f};
        ghostBelow.position = {10.0f, 245.8f};
        ghostAbove.position = {10.0f, 154.2f};
        laser.onHit = [this](Enemy* enemy, bool matched) {
            hits.push_back(enemy->label + (matched ? " matched" : " missed"));
            if (onReport)
                onReport(enemy);
        };
    }

    Enemy* addEnemy(const std::string& label, HitBox box)
    {
        // The enemy draws its fire delay.
        gametest::setGameRand({0});
        auto* enemy = new Enemy(Chord{label, 2, 3}, 700, 5, 0, 4, &heroShip);
        enemy->hitBoxes = {box};
        control.enemies.push_back(enemy);
        control.addChild(enemy);
        gametest::setGameRand({});
        return enemy;
    }

    std::vector<Object2D*> ships() { return {&ghostBelow, &ghostAbove, &heroShip}; }

    gametest::GameStateScope state;
    gametest::PaletteScope paletteScope;
    gametest::ScriptedGameRand rand;
    Zapfield::Hero heroShip;
    Zapfield::HeroGhost ghostBelow;
    Zapfield::HeroGhost ghostAbove;
    std::vector<std::string> hits;
    std::function<void(Enemy*)> onReport;
    EnemyControl control{&heroShip};
    LazerControl laser{&control};
};

TEST_F(LazerControlFixture, BeforeTheFirstStartNothingIsDrawnOrReported)
{
    addEnemy("Cmaj", {300.0f, 190.0f, 70.0f, 20.0f});
    laser.onTimer(16);
    EXPECT_TRUE(hits.empty());
    EXPECT_TRUE(laser.particles.empty());
    gametest::RecordingDrawCallback recorder;
    laser.draw(&recorder, 16);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(LazerControlFixture, AfterStopTheSparksFlyOnWithoutBeamOrReports)
{
    addEnemy("Cmaj", {300.0f, 190.0f, 70.0f, 20.0f});
    laser.fire({&heroShip}, laserChords("Cmaj", 0));
    EXPECT_TRUE(laser.firing());
    laser.onTimer(16);
    ASSERT_EQ(hits, (std::vector<std::string>{"Cmaj matched"}));
    ASSERT_EQ(laser.particles.size(), 2u);
    laser.stop();
    EXPECT_FALSE(laser.firing());
    const float before = laser.particles[0]->position.x;
    laser.onTimer(16);
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_EQ(laser.particles.size(), 2u);
    EXPECT_GT(laser.particles[0]->position.x, before);
    gametest::RecordingDrawCallback recorder;
    laser.draw(&recorder, 16);
    EXPECT_EQ(countOf(recorder.calls, "drawRect"), 0u);
    EXPECT_EQ(countOf(recorder.calls, "drawEllipse"), 2u) << "the two sparks";
}

TEST_F(LazerControlFixture, AHiddenGhostCastsNoBeamWhileTheShipBesideItDoes)
{
    addEnemy("Cmaj", {300.0f, 100.0f, 70.0f, 200.0f});
    ghostBelow.visible = false;
    ghostAbove.visible = false;
    laser.start(ships(), laserChords("Cmaj", 0));
    laser.onTimer(16);
    EXPECT_EQ(hits, (std::vector<std::string>{"Cmaj matched"}));
    EXPECT_EQ(laser.endPoints[0].x, 779.0f);
    EXPECT_EQ(laser.endPoints[2].x, 250.0f);
    gametest::RecordingDrawCallback recorder;
    laser.draw(&recorder, 16);
    EXPECT_EQ(countOf(recorder.calls, "drawRect"), 2u);
    EXPECT_EQ(countOf(recorder.calls, "drawRect 50 197 300 203 0"), 1u) << "the band to the ship's contact";
}

TEST_F(LazerControlFixture, ContactsAreTestedOnYOnlyWithBothEdgesInclusive)
{
    struct Row {
        const char* name;
        HitBox box;
        bool hit;
    };
    const Row rows[] = {
        {"bottom edge on the line", {300.0f, 180.0f, 70.0f, 20.0f}, true},
        {"top edge on the line", {300.0f, 200.0f, 70.0f, 5.0f}, true},
        {"top just below", {300.0f, 201.0f, 70.0f, 20.0f}, false},
        {"left of the ship", {-100.0f, 190.0f, 30.0f, 20.0f}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        control.stopAndDeleteAll();
        hits.clear();
        addEnemy("Cmaj", row.box);
        laser.start({&heroShip}, laserChords("Cmaj", 0));
        laser.onTimer(16);
        EXPECT_EQ(hits.size(), row.hit ? 1u : 0u);
        EXPECT_EQ(laser.endPoints[0].x, row.hit ? row.box.left - 50.0f : 779.0f);
    }
}

TEST_F(LazerControlFixture, EveryEnemyOnALineIsReportedAndTheBeamEndsAtTheLaterInTheList)
{
    addEnemy("Cmaj", {600.0f, 190.0f, 70.0f, 20.0f});
    addEnemy("Dmin", {300.0f, 190.0f, 70.0f, 20.0f});
    laser.start({&heroShip}, laserChords("Dmin", 2));
    for (int tick = 0; tick < 3; ++tick) {
        laser.onTimer(16);
        EXPECT_EQ(laser.endPoints[0].x, 250.0f);
    }
    EXPECT_EQ(hits, (std::vector<std::string>{"Cmaj missed", "Dmin matched", "Cmaj missed", "Dmin matched",
                                              "Cmaj missed", "Dmin matched"}));
    EXPECT_EQ(laser.color, Zapfield::palette[core2D::noteColorIndex[2]]);

    // In the other order the beam rests on the farther one.
    control.stopAndDeleteAll();
    addEnemy("Dmin", {300.0f, 190.0f, 70.0f, 20.0f});
    addEnemy("Cmaj", {600.0f, 190.0f, 70.0f, 20.0f});
    laser.onTimer(16);
    EXPECT_EQ(laser.endPoints[0].x, 550.0f);
}

TEST_F(LazerControlFixture, WithHitsAnyEveryEnemyMatchesAndTheColourIsDrawnEachTick)
{
    addEnemy("Dmin", {300.0f, 190.0f, 70.0f, 20.0f});
    addEnemy("E7", {500.0f, 190.0f, 70.0f, 20.0f});
    laser.start({&heroShip}, laserChords("Cmaj", 0));
    laser.setUniShot(true);
    // Per tick the colour, then seven draws per contact: the spark's height and six of the pair.
    const std::vector<int> zeros(14, 0);
    std::vector<int> draws;
    for (int pitch : {2, 5, 9}) {
        draws.push_back(pitch);
        draws.insert(draws.end(), zeros.begin(), zeros.end());
    }
    gametest::setGameRand(draws);
    std::vector<Zapfield::CColor> colors;
    for (int tick = 0; tick < 3; ++tick) {
        laser.onTimer(16);
        colors.push_back(laser.color);
        EXPECT_EQ(laser.particles[laser.particles.size() - 2]->color, laser.color);
    }
    EXPECT_EQ(colors, (std::vector<Zapfield::CColor>{Zapfield::palette[4], Zapfield::palette[7],
                                                     Zapfield::palette[58]}));
    EXPECT_EQ(hits, (std::vector<std::string>{"Dmin matched", "E7 matched", "Dmin matched", "E7 matched",
                                              "Dmin matched", "E7 matched"}));
    laser.setHitsAny(false);
    hits.clear();
    laser.onTimer(16);
    EXPECT_EQ(hits, (std::vector<std::string>{"Dmin missed", "E7 missed"}));
    EXPECT_EQ(laser.color, Zapfield::palette[core2D::noteColorIndex[0]]);
}

TEST_F(LazerControlFixture, ThreeBeamsOnOneEnemyReportItThreeTimesATick)
{
    Enemy* enemy = addEnemy("Cmaj", {300.0f, 140.0f, 70.0f, 120.0f});
    onReport = [](Enemy* e) { e->hitPoints -= 0.2f; };
    laser.start(ships(), laserChords("Cmaj", 0));
    laser.onTimer(16);
    EXPECT_EQ(hits.size(), 3u);
    EXPECT_NEAR(enemy->hitPoints, 3.4f, 1e-5);
    EXPECT_EQ(laser.particles.size(), 6u);
    for (const Zapfield::CPoint& end : laser.endPoints)
        EXPECT_EQ(end.x, 250.0f);
}

TEST_F(LazerControlFixture, AnEnemyRemovedDuringItsReportIsNotTestedAgain)
{
    addEnemy("Cmaj", {300.0f, 140.0f, 70.0f, 120.0f});
    addEnemy("Dmin", {400.0f, 190.0f, 70.0f, 20.0f});
    onReport = [this](Enemy* e) {
        if (e->label == "Cmaj")
            control.removeEnemy(e);
    };
    laser.start(ships(), laserChords("Cmaj", 0));
    laser.onTimer(16);
    // The walk goes on at the next index, which the second enemy left when it moved up.
    EXPECT_EQ(hits, (std::vector<std::string>{"Cmaj matched"}));
    hits.clear();
    laser.onTimer(16);
    EXPECT_EQ(hits, (std::vector<std::string>{"Dmin missed"}));
}

TEST_F(LazerControlFixture, ASparkPairPerContactFromTheScriptedDraws)
{
    addEnemy("Cmaj", {300.0f, 190.0f, 70.0f, 20.0f});
    laser.start({&heroShip}, laserChords("Cmaj", 0));
    // Height 3, direction (0.5, 0.5), sizes 4 and 2, lifetimes 399 and 100.
    gametest::setGameRand({3, 0, 32767, 3, 299, 1, 0});
    laser.onTimer(16);
    ASSERT_EQ(laser.particles.size(), 2u);
    EXPECT_EQ(laser.children, (std::vector<Object2D*>{laser.particles[0], laser.particles[1]}));
    const Zapfield::Star& first = *laser.particles[0];
    const Zapfield::Star& second = *laser.particles[1];
    EXPECT_EQ(first.size, 4);
    EXPECT_EQ(first.lifetime, 399);
    EXPECT_EQ(first.color, Zapfield::palette[core2D::noteColorIndex[0]]);
    EXPECT_EQ(second.size, 2);
    EXPECT_EQ(second.lifetime, 100);
    EXPECT_EQ(second.color, Zapfield::palette[1]);
    for (const Zapfield::Star* spark : laser.particles) {
        EXPECT_EQ(spark->speed, 500.0f);
        EXPECT_FALSE(spark->followsWorldSpeed);
        EXPECT_EQ(spark->direction.x, 0.5f);
        EXPECT_EQ(spark->direction.y, 0.5f);
        // From (300, 203), 8 pixels along the direction in the tick.
        EXPECT_NEAR(spark->position.x, 304.0f, 1e-4);
        EXPECT_NEAR(spark->position.y, 207.0f, 1e-4);
    }
    laser.reset();
    EXPECT_TRUE(laser.particles.empty());
    EXPECT_TRUE(laser.children.empty());
    EXPECT_FALSE(laser.active);
}

TEST_F(LazerControlFixture, ABeamThatHitsNothingEndsInAGlowBeyondTheView)
{
    // The root D is palette entry 4, the core is entry 1.
    laser.start({&heroShip}, laserChords("Dmaj", 2));
    laser.onTimer(16);
    gametest::RecordingDrawCallback recorder;
    laser.draw(&recorder, 16);
    const std::string beam = "setFillColor 4 100 200 255";
    const std::string core = "setFillColor 1 100 200 255";
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{beam, "drawEllipse 824 195 834 205 0", core,
                                                         "drawEllipse 826 197 832 203 0", beam,
                                                         "drawRect 50 197 829 203 0", core,
                                                         "drawRect 50 199 829 201 0"}));
}

TEST_F(LazerControlFixture, TheWobbleStepsWithThePaintsWhateverTheTicks)
{
    laser.start({&heroShip}, laserChords("Cmaj", 0));
    const float lefts[] = {824, 824, 824, 823, 823, 823, 824, 824, 825};
    const int ticks[] = {0, 3, 0, 1, 0, 2, 5, 0, 1};
    for (size_t paint = 0; paint < std::size(lefts); ++paint) {
        for (int t = 0; t < ticks[paint]; ++t)
            laser.onTimer(16);
        gametest::RecordingDrawCallback recorder;
        laser.draw(&recorder, 16);
        ASSERT_GE(recorder.calls.size(), 2u);
        float left = 0, top = 0, right = 0, bottom = 0;
        ASSERT_EQ(std::sscanf(recorder.calls[1].c_str(), "drawEllipse %f %f %f %f", &left, &top, &right, &bottom), 4);
        EXPECT_EQ(left, lefts[paint]) << "paint " << paint + 1;
        EXPECT_EQ(right, 834.0f);
        // The band grows and shrinks by the same pixel above and below.
        const float w = 824.0f - left;
        EXPECT_EQ(top, 195.0f - w);
        EXPECT_EQ(recorder.calls[5], "drawRect 50 " + std::to_string(int(197 - w)) + " 829 " +
                                         std::to_string(int(203 + w)) + " 0");
    }
}

}  // namespace
