/*
 * Checks an enemy's drawing, flashing, collisions, points, firing and lane changes by driving its
 * clock by hand. The fixture's tests create enemies through make, which hangs them on a shared
 * parent and hands them the same ship. They then call onTimer with chosen milliseconds and read
 * public fields, callbacks or a raster of one draw. Calling onTimer(0) reruns the work of a tick
 * on a position the test has just set, with no time passing. Many expected numbers depend on the
 * order of steps inside a tick, so reordering those steps shows up here as shifted values.
 */
#include "source/game/objects/Enemy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/game/data/GameState.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/GameFont.h"
#include "source/game/engine/GameRand.h"
#include "source/game/engine/NoteColors.h"
#include "source/game/objects/Hero.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/GameTestScopes.h"

namespace {

using Zapfield::CColor;
using Zapfield::Chord;
using Zapfield::Enemy;

// The raster's value for a pixel that no box has covered. The body's palette colour has to differ
// from it, or the painted and unpainted probes could not be told apart.
constexpr CColor kEnemyNoPaint{0, 0, 0, 0};

Chord enemyChord(const std::string& name, int root)
{
    Chord chord;
    chord.name = name;
    chord.root = root;
    return chord;
}

// An enemy attached to a parent, with the ship parked at the play screen's x in lane 5.
class EnemyFixture : public ::testing::Test {
protected:
    EnemyFixture()
    {
        // The scopes are members, so they are built before this body runs and the palette is
        // filled after paletteScope exists.
        gametest::fillIndexedPalette();
        hero.position = {10.0f, 174.0f};
    }

    ~EnemyFixture() override
    {
        // The fixture owns the enemies. This body runs before the members are destroyed, so parent
        // is still alive here. removeChild is also called for an enemy that its test has already
        // detached.
        for (Enemy* enemy : made) {
            parent.removeChild(enemy);
            delete enemy;
        }
    }

    Enemy* make(int x, int lane, int speed, const std::string& name = "E", int root = 4)
    {
        auto* enemy = new Enemy(enemyChord(name, root), x, lane, speed, 4, &hero);
        parent.addChild(enemy);
        made.push_back(enemy);
        return enemy;
    }

    gametest::GameStateScope state;
    gametest::PaletteScope paletteScope;
    gametest::ScriptedGameRand rand;
    Zapfield::Hero hero;
    core2D::Object2D parent;
    std::vector<Enemy*> made;
};

TEST(EnemyLaneTest, LanesSitWhereTheShipsLanesAre)
{
    // The first step is 22 pixels and the others are 23, which is why the collision cases below
    // treat lanes 0 and 1 separately.
    const int expected[] = {60, 82, 105, 128, 151, 174, 197, 220, 243, 266, 289};
    for (int lane = 0; lane < 11; ++lane)
        EXPECT_EQ(Zapfield::laneY(lane), expected[lane]) << "lane " << lane;
}

struct EnemyPixel {
    int x;
    int y;
    bool painted;
};

TEST_F(EnemyFixture, DrawsItsThreeBoxesInItsRootsColourAndItsLabel)
{
    Enemy* enemy = make(400, 5, 0, "Emin", 4);
    // The colour follows the chord's root, not its name, so the two arguments of make can be
    // chosen independently.
    const CColor body = Zapfield::palette[core2D::noteColorIndex[4]];
    // Body 365..435 x 165.25..182.75, fin 410.5..421 x 160..188, tail 421..442 x 153..195.
    const EnemyPixel pixels[] = {
        {365, 174, true},  {364, 174, false}, {434, 165, true},  {405, 164, false}, {405, 165, true},
        {415, 160, true},  {415, 159, false}, {420, 187, true},  {421, 153, true},  {441, 194, true},
        {442, 174, false}, {430, 152, false}, {430, 195, false}, {400, 182, true},  {400, 183, false},
    };
    gametest::RasterDrawCallback raster;
    enemy->draw(&raster, 16);
    // The probes sit on both sides of the edges. A partly covered pixel counts as painted, so body
    // rows 165 to 182 are coloured for a box from 165.25 to 182.75. A right or bottom edge on a
    // whole number, such as 442 or 195, is itself left out.
    for (const EnemyPixel& p : pixels)
        EXPECT_EQ(raster.pixel(p.x, p.y), p.painted ? body : kEnemyNoPaint) << p.x << ", " << p.y;

    ASSERT_EQ(raster.texts.size(), 1u);
    const gametest::DrawnText& text = raster.texts[0];
    EXPECT_EQ(text.text, "Emin");
    // Four characters of 5.5 pixels: 22 to the left of the centre.
    EXPECT_EQ(text.area.left, 378.0f);
    EXPECT_EQ(text.area.top, 165.0f);
    EXPECT_EQ(text.area.right, 443.0f);
    EXPECT_EQ(text.area.bottom, 183.0f);
    EXPECT_EQ(text.align, 0);
    EXPECT_EQ(text.size, 18);
    EXPECT_EQ(text.font, Zapfield::gameFont);
    EXPECT_EQ(text.color, Zapfield::palette[0]);
}

TEST_F(EnemyFixture, TheLabelMovesLeftByWholePixelsOfItsLength)
{
    const struct {
        const char* label;
        float left;
    } cases[] = {{"C", 395.0f}, {"C#", 389.0f}, {"Amaj7", 373.0f}};
    // The shift of 5.5 pixels per character is cut to a whole number before it is subtracted: one
    // character gives 5 and 395, two give 11 and 389, five give 27.5, cut to 27, and 373. Cutting
    // after the subtraction would give 394 for "C".
    for (const auto& row : cases) {
        Enemy* enemy = make(400, 5, 0, row.label, 0);
        gametest::RasterDrawCallback raster;
        enemy->draw(&raster, 16);
        ASSERT_EQ(raster.texts.size(), 1u);
        EXPECT_EQ(raster.texts[0].area.left, row.left) << row.label;
    }
}

TEST_F(EnemyFixture, DetachedItDrawsNothing)
{
    Enemy* enemy = make(400, 5, 0);
    parent.removeChild(enemy);
    gametest::RasterDrawCallback raster;
    enemy->draw(&raster, 16);
    EXPECT_EQ(raster.paintedPixels(), 0);
    EXPECT_TRUE(raster.texts.empty());
}

// The body's colour at its centre after each 16 ms tick of a flash.
std::vector<bool> flashedTicks(Enemy* enemy, int ticks)
{
    std::vector<bool> bright;
    for (int i = 0; i < ticks; ++i) {
        enemy->onTimer(16);
        // A fresh raster per tick keeps an earlier tick's colour out of the sample. Drawing after
        // onTimer means each entry shows the state at the end of its tick.
        gametest::RasterDrawCallback raster;
        enemy->draw(&raster, 16);
        bright.push_back(raster.pixel(int(enemy->position.x), int(enemy->position.y)) == Zapfield::palette[2]);
    }
    return bright;
}

TEST_F(EnemyFixture, AFlashShowsTheBrightColourWhileTheBlinkIsAtMostAHundredMilliseconds)
{
    Enemy* enemy = make(400, 0, 0);
    // Not flashing: never bright.
    EXPECT_EQ(flashedTicks(enemy, 8), std::vector<bool>(8, false));
    ASSERT_EQ(enemy->blinkTime, 0);

    // Blink 16 .. 96 bright, 112 not; the flash's 100 ms end on the eighth tick.
    enemy->flash();
    // The seventh tick is dark because the blink has reached 112, the last two because the flash
    // is over. The tick that ends the flash adds nothing to the blink, which therefore stays at 7
    // x 16 = 112.
    EXPECT_EQ(flashedTicks(enemy, 9), (std::vector<bool>{true, true, true, true, true, true, false, false, false}));
    EXPECT_FALSE(enemy->flashing);
    EXPECT_EQ(enemy->blinkTime, 112);

    // The blink goes on from 112: 128 .. 208 dark, wrapping to 8, so only 24 is bright.
    enemy->flash();
    // The sixth tick is judged at 208, before the wrap, so it is dark although the blink then
    // stands at 8. The eighth is dark because the flash has ended.
    EXPECT_EQ(flashedTicks(enemy, 8), (std::vector<bool>{false, false, false, false, false, false, true, false}));
}

struct CollisionCase {
    const char* name;
    float shipY;
    int lane;
    float x;
    bool collides;
};

TEST_F(EnemyFixture, CollidesAtATruncatedDistanceBelowFortyFromTheShipsNose)
{
    // The nose is 20 pixels right of the ship's x, at 30. The distance across is cut to whole
    // pixels first: 32.9 counts as 32, and with lanes 23 apart the root of 1024 + 529 is 39.4, a
    // hit. At 33 it is 40.2, a miss. An x below 10 collides in whatever lane the enemy is.
    const CollisionCase cases[] = {
        {"same lane, 39.9 away", 174.0f, 5, 69.9f, true},
        {"same lane, 40 away", 174.0f, 5, 70.0f, false},
        {"same lane, behind the nose", 174.0f, 5, 11.0f, true},
        {"next lane down, 32.9 across", 174.0f, 6, 62.9f, true},
        {"next lane down, 33 across", 174.0f, 6, 63.0f, false},
        {"next lane up (22 apart), 33.9 across", 82.0f, 0, 63.9f, true},
        {"next lane up (22 apart), 34 across", 82.0f, 0, 64.0f, false},
        {"two lanes off", 174.0f, 3, 30.0f, false},
        {"past the left edge", 60.0f, 10, 9.9f, true},
        {"at the left edge", 60.0f, 10, 10.0f, false},
    };
    for (const CollisionCase& row : cases) {
        hero.position.y = row.shipY;
        Enemy* enemy = make(400, row.lane, 0);
        int calls = 0;
        // The callback refers to locals of this pass. The enemy lives on until the fixture ends,
        // so it must not be ticked again after the pass.
        enemy->onCollide = [&](Enemy* e) {
            EXPECT_EQ(e, enemy);
            ++calls;
        };
        enemy->position.x = row.x;
        enemy->onTimer(0);
        EXPECT_EQ(calls, row.collides ? 1 : 0) << row.name;
    }
}

TEST_F(EnemyFixture, AnEnemyTwoLanesOffReachesTheLeftEdgeOnTick328)
{
    // Lane 3 is 46 pixels from the ship's lane, beyond the collision distance, so the left edge is
    // what ends this flight.
    Enemy* enemy = make(849, 3, 160);
    int collidedOn = 0;
    float collidedAt = 0.0f;
    enemy->onCollide = [&](Enemy* e) { collidedAt = e->position.x; };
    // The limit of 400 ticks lets the test fail instead of running forever if the enemy never
    // collides.
    for (int tick = 1; tick <= 400 && collidedOn == 0; ++tick) {
        enemy->onTimer(16);
        if (collidedAt != 0.0f)
            collidedOn = tick;
    }
    EXPECT_EQ(collidedOn, 328);
    EXPECT_LT(collidedAt, 10.0f);
    EXPECT_GT(collidedAt, 9.0f);  // 849 - 328 x 2.56 = 9.32
}

TEST_F(EnemyFixture, PointsFollowTheX)
{
    Enemy* enemy = make(849, 0, 0);
    // A new enemy starts at a flat 1000 even at x 849; the value follows x from the first tick on.
    EXPECT_EQ(enemy->points, 1000.0f);
    const struct {
        float x;
        float points;
    } cases[] = {{849.0f, 1044.9294f}, {779.0f, 1000.0f}, {389.5f, 750.0f}, {155.8f, 600.0f}};
    // The rows fit 500 + 500 x / 779: 389.5 is half of 779 and gives 750, 155.8 is a fifth and
    // gives 600. Beyond 779 the points rise above 1000, with no upper cap at 849.
    for (const auto& row : cases) {
        enemy->position.x = row.x;
        enemy->onTimer(0);
        EXPECT_FLOAT_EQ(enemy->points, row.points) << row.x;
    }
}

struct FireCase {
    int wave;
    std::vector<int> script;
    std::vector<int> firedAt;  // ms after the spawn
};

TEST_F(EnemyFixture, FiresFromWaveTenAfterItsDelayThenAtItsWavesInterval)
{
    // The first shot comes 1000 ms plus the drawn number after the spawn. At wave 10 the draw
    // wraps at 13000, so 12999 gives 13999 and 13000 gives 1000 again. The intervals of 16000,
    // 11000 and 3000 ms for waves 10, 20 and 36 shrink by 500 per wave.
    const FireCase cases[] = {
        {9, {17999}, {}},
        {10, {0}, {1000, 17000, 33000}},
        {10, {12999}, {13999, 29999}},
        {10, {13000}, {1000, 17000, 33000}},
        {20, {7999}, {8999, 19999, 30999}},
        // No delay is drawn: the script's value is still there afterwards.
        {36, {555}, {1000, 4000, 7000, 10000, 13000, 16000, 19000, 22000, 25000, 28000, 31000, 34000}},
    };
    for (const FireCase& row : cases) {
        // Wave and script must be in place before make, because construction already decides
        // whether a number is drawn.
        Zapfield::GameState::getInstance().wave = row.wave;
        gametest::setGameRand(row.script);
        Enemy* enemy = make(400, 0, 0);
        if (row.wave >= 36) {
            EXPECT_EQ(Zapfield::gameRand(), 555);
        }
        std::vector<int> fired;
        int now = 0;
        enemy->onFire = [&](Enemy* e) {
            EXPECT_EQ(e, enemy);
            fired.push_back(now);
        };
        // The loop counts in the outer variable that onFire captured, so each shot is recorded
        // with the millisecond of its own tick.
        for (now = 1; now <= 35000; ++now)
            enemy->onTimer(1);
        EXPECT_EQ(fired, row.firedAt) << "wave " << row.wave;
    }
}

TEST_F(EnemyFixture, ALaneChangeTakes300MillisecondsAndARestartBeginsAtThePresentY)
{
    Enemy* enemy = make(400, 5, 0);
    // A new enemy counts as moving for its first 300 ms, on its own lane.
    enemy->onTimer(150);
    EXPECT_TRUE(enemy->isMoving());
    enemy->onTimer(150);
    enemy->onTimer(16);
    EXPECT_FALSE(enemy->isMoving());
    EXPECT_EQ(enemy->position.y, 174.0f);

    enemy->moveDown();
    // The lane changes at once, while y takes 300 ms to follow.
    EXPECT_EQ(enemy->getLane(), 6);
    EXPECT_TRUE(enemy->isMoving());
    enemy->onTimer(150);  // y is taken before the time advances
    EXPECT_EQ(enemy->position.y, 174.0f);
    enemy->onTimer(150);
    EXPECT_EQ(enemy->position.y, 185.5f);  // half of 174 -> 197

    enemy->moveDown();
    // The new start is the present y of 185.5 cut to a whole number, and the target is lane 7.
    // Starting from lane 6's 197 instead would make the enemy jump.
    EXPECT_EQ(enemy->fromY, 185);
    EXPECT_EQ(enemy->toY, 220);
    enemy->onTimer(150);
    enemy->onTimer(150);
    EXPECT_EQ(enemy->position.y, 202.5f);  // half of 185 -> 220
    // The previous tick brought the elapsed time to 300 but had already set y, so one more tick is
    // needed to land on the lane.
    enemy->onTimer(16);
    EXPECT_EQ(enemy->position.y, 220.0f);
    EXPECT_FALSE(enemy->isMoving());

    enemy->moveUp();
    enemy->onTimer(300);
    enemy->onTimer(16);
    EXPECT_EQ(enemy->getLane(), 6);
    EXPECT_EQ(enemy->position.y, 197.0f);
}

TEST_F(EnemyFixture, TheBoxesFollowTheEnemy)
{
    Enemy* enemy = make(849, 5, 160);
    // The boxes are checked after a single tick, so they must be placed from the x that this same
    // tick produced: 849 - 160 x 0.5 = 769.
    enemy->onTimer(500);  // 80 pixels left
    ASSERT_EQ(enemy->hitBoxes.size(), 3u);
    EXPECT_FLOAT_EQ(enemy->hitBoxes[0].left, 769.0f - 35.0f);
    EXPECT_FLOAT_EQ(enemy->hitBoxes[0].top, 174.0f - 8.75f);
    EXPECT_FLOAT_EQ(enemy->hitBoxes[1].left, 769.0f + 10.5f);
    EXPECT_FLOAT_EQ(enemy->hitBoxes[2].top, 174.0f - 21.0f);
    EXPECT_EQ(enemy->hitBoxes[2].width, 21.0f);
    EXPECT_EQ(enemy->hitBoxes[2].height, 42.0f);
}

}  // namespace
