#include "source/game/objects/StartScreenWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "source/game/data/Palette.h"
#include "source/game/engine/GameFont.h"
#include "source/game/objects/WindowCredits.h"
#include "source/game/objects/WindowInstruction.h"
#include "support/game/FakeZapfieldHost.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/GameTestScopes.h"

namespace {

using gametest::RasterDrawCallback;
using Zapfield::CColor;
using Zapfield::WindowCredits;
using Zapfield::WindowInstruction;

constexpr CColor kPictureColor{90, 80, 70, 255};
constexpr int kPictureSize = 16;

class TitleWindowFixture : public ::testing::Test {
protected:
    TitleWindowFixture()
    {
        gametest::fillIndexedPalette();
        for (const char* path : {"images/Instruction.png", "images/Credits.png"}) {
            // A small picture: it covers the top left of the area only.
            gametest::FakeBitmap& picture = host.addBitmap(path, kPictureSize, kPictureSize);
            for (int y = 0; y < kPictureSize; ++y)
                for (int x = 0; x < kPictureSize; ++x)
                    picture.setPixel(x, y, kPictureColor);
        }
        // The super power draws its wave.
        gametest::setGameRand({0, 0});
    }

    gametest::PaletteScope paletteScope;
    gametest::ScriptedGameRand rand;
    gametest::GameStateScope state;
    gametest::FakeZapfieldHost host;
};

TEST_F(TitleWindowFixture, TheInstructionWindowHoldsTheTwelveLegendBoxes)
{
    WindowInstruction window;
    EXPECT_FALSE(window.isOpen());
    EXPECT_EQ(window.area.right, 779.0f);
    EXPECT_EQ(window.area.bottom, 349.0f);
    struct Legend {
        const char* name;
        const char* label;
        float x, y;
    };
    const Legend legends[] = {
        {"BOMB", "B", 426, 116},         {"COOLER", "C", 426, 156},     {"ENERGY", "E+", 426, 196},
        {"EXTRA LIFE", "1+", 426, 236},  {"LAZER", "L", 426, 276},      {"MULTIPLY", "M", 426, 316},
        {"SHIELD", "S", 606, 116},       {"TIME", "T", 606, 156},       {"2 X POINTS", "x2", 606, 196},
        {"SMART BOMB", "B+", 606, 236},  {"UNI SHOT", "U", 606, 276},   {"SUPER-X", "X", 606, 316},
    };
    ASSERT_EQ(window.powerUps.size(), std::size(legends));
    for (size_t i = 0; i < std::size(legends); ++i) {
        EXPECT_EQ(window.powerUps[i]->name, legends[i].name);
        EXPECT_EQ(window.powerUps[i]->label, legends[i].label);
        EXPECT_EQ(window.powerUps[i]->position.x, legends[i].x) << legends[i].name;
        EXPECT_EQ(window.powerUps[i]->position.y, legends[i].y) << legends[i].name;
        EXPECT_TRUE(window.powerUps[i]->moving) << "until init";
    }
    EXPECT_NE(dynamic_cast<Zapfield::SuperPower*>(window.powerUps.back()), nullptr);
    EXPECT_TRUE(window.children.empty());
}

TEST_F(TitleWindowFixture, ClosedItDrawsNothingOpenThePictureLabelsAndBlinkingBoxes)
{
    WindowInstruction window;
    window.prepare(&host);
    EXPECT_EQ(host.log, (std::vector<std::string>{"loadBitmap images/Instruction.png"}));
    ASSERT_EQ(window.children.size(), 12u);
    EXPECT_EQ(window.children[0]->host, &host);

    RasterDrawCallback closed;
    window.onTimer(16);
    window.draw(&closed, 16);
    EXPECT_EQ(closed.paintedPixels(), 0);
    EXPECT_TRUE(closed.texts.empty());

    window.visible = true;
    window.open();
    window.onTimer(250);
    RasterDrawCallback raster;
    window.draw(&raster, 16);
    EXPECT_EQ(raster.pixel(0, 0), kPictureColor);
    EXPECT_EQ(raster.pixel(15, 15), kPictureColor);
    EXPECT_EQ(raster.pixel(16, 16), (CColor{0, 0, 0, 0}));
    // "EXTRA LIFE" to the right of its box, and the box over the picture, in place.
    const gametest::DrawnText* extraLife = nullptr;
    for (const gametest::DrawnText& text : raster.texts)
        if (text.text == "EXTRA LIFE")
            extraLife = &text;
    ASSERT_NE(extraLife, nullptr);
    EXPECT_EQ(extraLife->area.left, 456.0f);
    EXPECT_EQ(extraLife->area.top, 228.0f);
    EXPECT_EQ(extraLife->area.right, 656.0f);
    EXPECT_EQ(extraLife->area.bottom, 244.0f);
    EXPECT_EQ(extraLife->size, 18);
    EXPECT_EQ(extraLife->font, Zapfield::gameFont);
    EXPECT_EQ(extraLife->color, Zapfield::palette[1]);
    EXPECT_EQ(raster.texts.size(), 24u) << "twelve labels, twelve box symbols";
    for (const Zapfield::PowerUp* powerUp : window.powerUps)
        EXPECT_FALSE(powerUp->moving);
    EXPECT_EQ(window.powerUps[3]->position.x, 426.0f);
    EXPECT_EQ(window.powerUps[11]->position.x, 606.0f);
    EXPECT_EQ(window.powerUps[11]->position.y, 316.0f);
    EXPECT_EQ(raster.pixel(426, 236), Zapfield::palette[5]) << "the EXTRA LIVE box in its second phase";
    window.onTimer(250);
    RasterDrawCallback later;
    window.draw(&later, 16);
    EXPECT_EQ(later.pixel(426, 236), Zapfield::palette[11]);

    window.close();
    window.visible = false;
    RasterDrawCallback shut;
    window.draw(&shut, 16);
    EXPECT_EQ(shut.paintedPixels(), 0);
}

TEST_F(TitleWindowFixture, WindowsFreeTheirPictureAndCallNothingWithoutInit)
{
    {
        auto window = std::make_unique<WindowInstruction>();
        window->setHost(&host);
        auto credits = std::make_unique<WindowCredits>();
        credits->setHost(&host);
    }
    EXPECT_TRUE(host.log.empty());
    {
        WindowInstruction window;
        window.init(&host);
        WindowCredits credits;
        credits.init(&host);
    }
    EXPECT_EQ(host.log, (std::vector<std::string>{"loadBitmap images/Instruction.png", "loadBitmap images/Credits.png",
                                                  "freeBitmap images/Credits.png",
                                                  "freeBitmap images/Instruction.png"}));
    EXPECT_EQ(host.liveBitmaps(), 0);
}

TEST_F(TitleWindowFixture, TheCreditsWindowDrawsOnlyItsPicture)
{
    WindowCredits credits;
    credits.prepare(&host);
    gametest::RecordingDrawCallback recorder;
    credits.draw(&recorder, 16);
    EXPECT_TRUE(recorder.calls.empty()) << "closed";
    credits.visible = true;
    credits.draw(&recorder, 16);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].rfind("drawBitmap ", 0), 0u);
    EXPECT_NE(recorder.calls[0].find(" 0 0 779 349 from 0 0 alpha 255"), std::string::npos) << recorder.calls[0];
}

TEST_F(TitleWindowFixture, AMissingPictureIsNotDrawnOrFreed)
{
    gametest::FakeZapfieldHost bare;
    {
        WindowCredits credits;
        credits.init(&bare);
        credits.visible = true;
        gametest::RecordingDrawCallback recorder;
        credits.draw(&recorder, 16);
        EXPECT_TRUE(recorder.calls.empty());
    }
    EXPECT_EQ(bare.log, (std::vector<std::string>{"loadBitmap images/Credits.png"}));
}

}  // namespace
