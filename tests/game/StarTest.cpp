#include "source/game/objects/Star.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "source/game/data/GameState.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/GameTestScopes.h"

namespace {

using Zapfield::CColor;
using Zapfield::CPoint;
using Zapfield::Star;

constexpr CColor kStarWhite{250, 240, 230, 255};
constexpr CColor kNoPaint{0, 0, 0, 0};

struct StarMoveCase {
    const char* name;
    float speed;
    CPoint direction;
    int ms;
    float speedFactor;
    float worldSpeed;
    bool follows;
    float dx;
    float dy;
};

void PrintTo(const StarMoveCase& row, std::ostream* out) { *out << row.name; }

const StarMoveCase kStarMoveCases[] = {
    {"Speed300In16MsMoves4Point8", 300, {-1, 0}, 16, 1.0f, 1.0f, true, -4.8f, 0},
    {"FollowingWorldSpeed03MovesAThird", 300, {-1, 0}, 16, 1.0f, 0.3f, true, -1.44f, 0},
    {"NotFollowingIgnoresTheWorldSpeed", 300, {-1, 0}, 16, 1.0f, 0.3f, false, -4.8f, 0},
    {"SpeedFactorScalesTheDistance", 300, {-1, 0}, 16, 2.0f, 1.0f, false, -9.6f, 0},
    {"DirectionIsNotNormalised", 300, {2, 1}, 16, 1.0f, 1.0f, false, 9.6f, 4.8f},
    {"SpeedZeroStaysWhateverTheDirection", 0, {3, -2}, 1000, 1.0f, 1.0f, true, 0, 0},
    {"NoTimeNoMove", 500, {1, 1}, 0, 1.0f, 1.0f, true, 0, 0},
};

class StarMoveTest : public ::testing::TestWithParam<StarMoveCase> {
protected:
    gametest::GameStateScope state;
};

TEST_P(StarMoveTest, MovesSpeedTimesTimeAlongItsDirection)
{
    const StarMoveCase& row = GetParam();
    Zapfield::GameState::getInstance().worldSpeed = row.worldSpeed;
    Star star(3, {100, 50}, kStarWhite, row.direction, row.speed, -1, row.follows);
    star.speedFactor = row.speedFactor;
    star.onTimer(row.ms);
    // Single-precision steps on a position of about 100 pixels.
    EXPECT_NEAR(star.position.x, 100 + row.dx, 1e-4);
    EXPECT_NEAR(star.position.y, 50 + row.dy, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, StarMoveTest, ::testing::ValuesIn(kStarMoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct StarAgeCase {
    const char* name;
    int lifetime;
    int ms;
    float speedFactor;
    float worldSpeed;
    bool follows;
    int expiresOnTick;  // 0: not within the ticks run
};

constexpr int kStarAgeTicks = 40;

void PrintTo(const StarAgeCase& row, std::ostream* out) { *out << row.name; }

const StarAgeCase kStarAgeCases[] = {
    {"LifetimeZeroExpiresOnA0MsTick", 0, 0, 1.0f, 1.0f, true, 1},
    {"NoLifetimeNeverExpires", -1, 1000, 1.0f, 1.0f, true, 0},
    {"AgesByTheTicksMilliseconds", 100, 16, 1.0f, 1.0f, true, 7},
    {"ExpiresOnTheTickThatReachesTheLifetimeExactly", 96, 16, 1.0f, 1.0f, true, 6},
    // 4.8 ms a tick, truncated each tick: 4 ms a tick.
    {"FollowingWorldSpeedAgesSlowerAndTruncatesEachTick", 100, 16, 1.0f, 0.3f, true, 25},
    {"NotFollowingAgesAtFullRate", 100, 16, 1.0f, 0.3f, false, 7},
    {"SpeedFactorScalesTheAgeing", 100, 16, 0.5f, 1.0f, false, 13},
};

class StarAgeTest : public ::testing::TestWithParam<StarAgeCase> {
protected:
    gametest::GameStateScope state;
};

TEST_P(StarAgeTest, CallsOnExpireFromTheTickOnWhichItsAgeReachesItsLifetime)
{
    const StarAgeCase& row = GetParam();
    Zapfield::GameState::getInstance().worldSpeed = row.worldSpeed;
    Star star(2, {300, 100}, kStarWhite, {-1, 0}, 100, row.lifetime, row.follows);
    star.speedFactor = row.speedFactor;
    std::vector<int> expiredOn;
    int tick = 0;
    star.onExpire = [&](Star* expired) {
        EXPECT_EQ(expired, &star);
        expiredOn.push_back(tick);
    };
    for (tick = 1; tick <= kStarAgeTicks; ++tick)
        star.onTimer(row.ms);
    if (row.expiresOnTick == 0) {
        EXPECT_TRUE(expiredOn.empty());
    } else {
        // Left in place, it keeps signalling on every later tick.
        ASSERT_FALSE(expiredOn.empty());
        EXPECT_EQ(expiredOn.front(), row.expiresOnTick);
        EXPECT_EQ(int(expiredOn.size()), kStarAgeTicks - row.expiresOnTick + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StarAgeTest, ::testing::ValuesIn(kStarAgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A child that counts its updates.
class CountedChild : public core2D::Object2D {
public:
    void onTimer(int ms) override
    {
        ++updates;
        Object2D::onTimer(ms);
    }
    int updates = 0;
};

TEST(StarTest, TheExpiringTickUpdatesNoChildrenAndTheOwnerMayDeleteTheStarInIt)
{
    core2D::Object2D owner;
    auto* star = new Star(2, {10, 10}, kStarWhite, {1, 0}, 1000, 20, false);
    CountedChild child;
    star->addChild(&child);
    int expiries = 0;
    star->onExpire = [&](Star* expired) {
        ++expiries;
        owner.removeChild(expired);
        expired->clear();
        delete expired;
    };
    owner.addChild(star);
    owner.onTimer(10);
    EXPECT_EQ(child.updates, 1);
    owner.onTimer(10);  // reaches 20: expires inside the owner's walk
    EXPECT_EQ(expiries, 1);
    EXPECT_EQ(child.updates, 1);
    EXPECT_EQ(owner.childCount, 0);
    owner.onTimer(10);
    EXPECT_EQ(expiries, 1);
}

TEST(StarTest, SetSizeKeepsHalfSizeAsAnArithmeticShift)
{
    const struct {
        int size;
        int halfSize;
    } rows[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {5, 2}, {-3, -2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.size);
        Star made(row.size, {0, 0}, kStarWhite, {-1, 0}, 0, -1, false);
        EXPECT_EQ(made.halfSize, row.halfSize);
        Star resized(7, {0, 0}, kStarWhite, {-1, 0}, 0, -1, false);
        resized.setSize(row.size);
        EXPECT_EQ(resized.size, row.size);
        EXPECT_EQ(resized.halfSize, row.halfSize);
    }
}

TEST(StarTest, ANewStarHoldsItsValuesAndTheDefaults)
{
    const CColor color{1, 2, 3, 4};
    Star star(3, {5.5f, 6.5f}, color, {-1, 0.5f}, 250, 700, true);
    EXPECT_EQ(star.position.x, 5.5f);
    EXPECT_EQ(star.position.y, 6.5f);
    EXPECT_EQ(star.color, color);
    EXPECT_EQ(star.direction.x, -1.0f);
    EXPECT_EQ(star.direction.y, 0.5f);
    EXPECT_EQ(star.speed, 250.0f);
    EXPECT_EQ(star.lifetime, 700);
    EXPECT_TRUE(star.followsWorldSpeed);
    EXPECT_EQ(star.speedFactor, 1.0f);
    EXPECT_EQ(star.stretched, 0);
    EXPECT_EQ(star.age, 0);
    EXPECT_FALSE(star.onExpire);
}

struct StarCoverCase {
    const char* name;
    int size;
    int stretched;
    int firstX, lastX;  // covered on the star's row, relative to its x
    int columnDx;       // the ellipse's middle column, relative to x
    int firstY, lastY;  // covered in that column, relative to the star's y
};

void PrintTo(const StarCoverCase& row, std::ostream* out) { *out << row.name; }

const StarCoverCase kStarCoverCases[] = {
    {"Size3CoversXMinus1ToXPlus2", 3, 0, -1, 1, 0, -1, 1},
    {"Size3StretchedReachesXPlus23", 3, 1, -1, 22, 11, -1, 1},
    {"Size2", 2, 0, -1, 0, 0, -1, 0},
    // Two rows, neither through the ellipse's middle: the ends round off.
    {"Size2Stretched", 2, 1, 0, 13, 7, -1, 0},
};

class StarCoverTest : public ::testing::TestWithParam<StarCoverCase> {};

TEST_P(StarCoverTest, DrawsAFilledEllipseFromHalfItsSizeBeforeItsPosition)
{
    const StarCoverCase& row = GetParam();
    const int x = 100, y = 60;
    Star star(row.size, {float(x), float(y)}, kStarWhite, {-1, 0}, 300, -1, true);
    star.stretched = row.stretched;
    gametest::RasterDrawCallback raster;
    star.draw(&raster, 16);
    for (int dx = -4; dx <= 30; ++dx) {
        const bool inside = dx >= row.firstX && dx <= row.lastX;
        EXPECT_EQ(raster.pixel(x + dx, y), inside ? kStarWhite : kNoPaint) << "x + " << dx;
    }
    for (int dy = -4; dy <= 4; ++dy) {
        const bool inside = dy >= row.firstY && dy <= row.lastY;
        EXPECT_EQ(raster.pixel(x + row.columnDx, y + dy), inside ? kStarWhite : kNoPaint) << "y + " << dy;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StarCoverTest, ::testing::ValuesIn(kStarCoverCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StarTest, DrawSetsTheFillColourThenAFilledEllipseThenDrawsItsChildren)
{
    Star star(3, {100.5f, 60}, CColor{9, 8, 7, 255}, {-1, 0}, 0, -1, false);
    Star child(2, {20, 30}, CColor{1, 1, 1, 255}, {-1, 0}, 0, -1, false);
    star.addChild(&child);
    gametest::RecordingDrawCallback recording;
    star.draw(&recording, 16);
    EXPECT_EQ(recording.calls, (std::vector<std::string>{"setFillColor 9 8 7 255", "drawEllipse 99.5 59 102.5 62 0",
                                                         "setFillColor 1 1 1 255", "drawEllipse 19 29 21 31 0"}));
    star.clear();
}

}  // namespace
