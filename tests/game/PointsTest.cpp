#include "source/game/objects/Points.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/game/data/Palette.h"
#include "source/game/engine/GameFont.h"
#include "source/game/engine/GameRand.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/GameTestScopes.h"

namespace {

using Zapfield::Points;
using Zapfield::TextTime;

class PointsFixture : public ::testing::Test {
protected:
    PointsFixture() { gametest::fillIndexedPalette(); }

    gametest::PaletteScope paletteScope;
    gametest::ScriptedGameRand rand;
    Points points;
};

TEST_F(PointsFixture, ATextRisesFlickersAndGoesOnTheTickItsAgeReachesItsTime)
{
    points.add("1000", {300.0f, 200.0f}, 1000);
    ASSERT_EQ(points.texts.size(), 1u);
    TextTime* text = points.texts[0];
    EXPECT_EQ(points.children, (std::vector<core2D::Object2D*>{text}));
    EXPECT_EQ(text->fontSize, 20);
    EXPECT_EQ(text->width, 100);
    EXPECT_EQ(text->font, Zapfield::gameFont);
    std::vector<int> script;
    for (int i = 0; i < 62; ++i)
        script.push_back(i * 7 % 16);
    script.push_back(1234);
    gametest::setGameRand(script);
    for (int tick = 1; tick <= 62; ++tick) {
        points.onTimer(16);
        ASSERT_EQ(points.texts.size(), 1u) << tick;
        EXPECT_EQ(text->color, Zapfield::palette[script[size_t(tick - 1)]]) << tick;
    }
    EXPECT_EQ(text->age, 992);
    EXPECT_NEAR(text->position.y, 200.0f - 29.76f, 1e-3);
    EXPECT_EQ(text->position.x, 300.0f);
    points.onTimer(16);
    EXPECT_TRUE(points.texts.empty());
    EXPECT_TRUE(points.children.empty());
    EXPECT_EQ(Zapfield::gameRand(), 1234) << "no flicker on the last tick";
}

TEST_F(PointsFixture, TheLastTickStillMovesTheText)
{
    TextTime text(nullptr, 1000, {0.0f, -0.03f});
    text.position = {300.0f, 200.0f};
    float riseAtEnd = 0;
    int ageAtEnd = 0;
    text.onExpire = [&](TextTime* expired) {
        riseAtEnd = 200.0f - expired->position.y;
        ageAtEnd = expired->age;
    };
    for (int tick = 0; tick < 63; ++tick)
        text.onTimer(16);
    EXPECT_NEAR(riseAtEnd, 30.24f, 1e-3);
    EXPECT_EQ(ageAtEnd, 1008);
}

TEST_F(PointsFixture, ALongTickMovesOnceAndRemovesWithoutAFlicker)
{
    points.add("500", {100.0f, 100.0f}, 1000);
    gametest::setGameRand({7});
    points.onTimer(1000);
    EXPECT_TRUE(points.texts.empty());
    EXPECT_EQ(Zapfield::gameRand(), 7);
}

TEST_F(PointsFixture, BeforeItsFirstTickATextShowsPaletteOne)
{
    points.add("250", {40.0f, 315.0f}, 500);
    gametest::RasterDrawCallback raster;
    points.draw(&raster, 16);
    ASSERT_EQ(raster.texts.size(), 1u);
    EXPECT_EQ(raster.texts[0].text, "250");
    EXPECT_EQ(raster.texts[0].color, Zapfield::palette[1]);
    EXPECT_EQ(raster.texts[0].area.right, 140.0f);
    EXPECT_EQ(raster.texts[0].area.bottom, 335.0f);
}

TEST_F(PointsFixture, TextsAtOnePlaceEachTakeTheirOwnColour)
{
    points.add("100", {100.0f, 100.0f}, 500);
    points.add("100", {100.0f, 100.0f}, 500);
    gametest::setGameRand({4, 9});
    points.onTimer(16);
    ASSERT_EQ(points.texts.size(), 2u);
    EXPECT_EQ(points.texts[0]->color, Zapfield::palette[4]);
    EXPECT_EQ(points.texts[1]->color, Zapfield::palette[9]);
}

TEST_F(PointsFixture, AnEmptyTextIsShownForItsTimeLikeAnyOther)
{
    points.add("", {100.0f, 100.0f}, 500);
    points.onTimer(499);
    EXPECT_EQ(points.texts.size(), 1u);
    points.onTimer(1);
    EXPECT_TRUE(points.texts.empty());
    EXPECT_TRUE(points.children.empty());
}

TEST_F(PointsFixture, ResetRemovesEveryTextWithoutReports)
{
    points.add("100", {100.0f, 100.0f}, 1000);
    points.add("200", {200.0f, 100.0f}, 1000);
    int reports = 0;
    for (TextTime* text : points.texts)
        text->onExpire = [&reports](TextTime*) { ++reports; };
    points.clear();
    EXPECT_TRUE(points.texts.empty());
    EXPECT_TRUE(points.children.empty());
    EXPECT_EQ(reports, 0);
    points.onTimer(2000);
    EXPECT_EQ(reports, 0);
}

}  // namespace
