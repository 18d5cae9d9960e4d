#include "source/game/objects/Countdown.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "source/game/data/GameState.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/GameFont.h"
#include "source/game/objects/Star.h"
#include "support/game/FakeZapfieldHost.h"
#include "support/game/GameDrawCallbacks.h"
#include "support/game/GameTestScopes.h"

namespace {

using Zapfield::Countdown;

const char* const kCountPaths[] = {"audio/speech/Count 3.wav", "audio/speech/Count 2.wav",
                                   "audio/speech/Count 1.wav", "audio/speech/Count 0.wav"};

// The countdown sits in a tree under a parent that carries the fake host.
class CountdownFixture : public ::testing::Test {
protected:
    CountdownFixture()
    {
        gametest::fillIndexedPalette();
        for (const char* path : kCountPaths)
            host.addSound(path);
        parent.setHost(&host);
        countdown = std::make_unique<Countdown>();
        parent.addChild(countdown.get());
        countdown->onFinished = [this] { ++finished; };
        countdown->loadSounds();
        host.log.clear();
    }
    ~CountdownFixture() override { parent.removeChild(countdown.get()); }

    std::vector<std::string> playedSounds() const
    {
        std::vector<std::string> played;
        for (const std::string& line : host.log)
            if (line.rfind("playSound ", 0) == 0)
                played.push_back(line);
        return played;
    }

    gametest::GameStateScope state;
    gametest::PaletteScope paletteScope;
    gametest::FakeZapfieldHost host;
    core2D::Object2D parent;
    std::unique_ptr<Countdown> countdown;
    int finished = 0;
};

TEST_F(CountdownFixture, LoadsTheFourSamplesThroughItsHostAndFreesThemWhenDestroyed)
{
    countdown->loadSounds();
    EXPECT_EQ(host.log, (std::vector<std::string>{"freeSound audio/speech/Count 3.wav",
                                                  "freeSound audio/speech/Count 2.wav",
                                                  "freeSound audio/speech/Count 1.wav",
                                                  "freeSound audio/speech/Count 0.wav",
                                                  "loadSound audio/speech/Count 3.wav",
                                                  "loadSound audio/speech/Count 2.wav",
                                                  "loadSound audio/speech/Count 1.wav",
                                                  "loadSound audio/speech/Count 0.wav"}))
        << "loading again returns the first samples";
    host.log.clear();
    parent.removeChild(countdown.get());
    countdown.reset();
    EXPECT_EQ(host.log, (std::vector<std::string>{"freeSound audio/speech/Count 3.wav",
                                                  "freeSound audio/speech/Count 2.wav",
                                                  "freeSound audio/speech/Count 1.wav",
                                                  "freeSound audio/speech/Count 0.wav"}));
}

TEST_F(CountdownFixture, SixteenMsTicksCountThreeTwoOneGoAndSpeakEachOnce)
{
    Zapfield::GameState::getInstance().soundVolume = 0.5f;
    countdown->begin();
    EXPECT_EQ(countdown->text, "");
    struct Seen {
        int elapsed;
        std::string text;
    };
    std::vector<Seen> changes;
    for (int tick = 1; tick <= 125 && finished == 0; ++tick) {
        countdown->onTimer(16);
        if (finished == 0 && (changes.empty() || changes.back().text != countdown->text))
            changes.push_back({countdown->elapsed, countdown->text});
        if (countdown->elapsed == 496) {
            EXPECT_EQ(countdown->text, "3");
        }
    }
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].elapsed, 16);
    EXPECT_EQ(changes[0].text, "3");
    EXPECT_EQ(changes[1].elapsed, 512);
    EXPECT_EQ(changes[1].text, "2");
    EXPECT_EQ(changes[2].elapsed, 1008);
    EXPECT_EQ(changes[2].text, "1");
    EXPECT_EQ(changes[3].elapsed, 1504);
    EXPECT_EQ(changes[3].text, "GO");
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(countdown->elapsed, 2000);
    EXPECT_EQ(countdown->text, "GO") << "the last tick leaves the text alone";
    EXPECT_EQ(playedSounds(), (std::vector<std::string>{"playSound audio/speech/Count 3.wav 0.5",
                                                        "playSound audio/speech/Count 2.wav 0.5",
                                                        "playSound audio/speech/Count 1.wav 0.5",
                                                        "playSound audio/speech/Count 0.wav 0.5"}));
    // Still running, it reports on every tick until its owner stops it.
    countdown->onTimer(16);
    EXPECT_EQ(finished, 2);
    countdown->stop();
    countdown->onTimer(16);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(playedSounds().size(), 4u);
}

TEST_F(CountdownFixture, ALongTickSpeaksOnlyTheStepItLandsOn)
{
    countdown->start();
    countdown->onTimer(1200);
    EXPECT_EQ(countdown->text, "1");
    EXPECT_EQ(playedSounds(), (std::vector<std::string>{"playSound audio/speech/Count 1.wav 1"}));
}

TEST_F(CountdownFixture, StartingAgainWhileCountingSpeaksThreeAgain)
{
    countdown->start();
    countdown->onTimer(16);
    countdown->onTimer(600);
    EXPECT_EQ(countdown->text, "2");
    countdown->start();
    EXPECT_EQ(countdown->text, "");
    countdown->onTimer(16);
    EXPECT_EQ(countdown->text, "3");
    EXPECT_EQ(playedSounds(), (std::vector<std::string>{"playSound audio/speech/Count 3.wav 1",
                                                        "playSound audio/speech/Count 2.wav 1",
                                                        "playSound audio/speech/Count 3.wav 1"}));
}

TEST_F(CountdownFixture, DrawsTheStepBigAndLeftAlignedInTheMiddle)
{
    countdown->start();
    countdown->onTimer(16);
    gametest::RasterDrawCallback raster;
    countdown->draw(&raster, 16);
    ASSERT_EQ(raster.texts.size(), 1u);
    const gametest::DrawnText& text = raster.texts[0];
    EXPECT_EQ(text.text, "3");
    EXPECT_EQ(text.size, 140);
    EXPECT_EQ(text.align, 0);
    EXPECT_EQ(text.font, Zapfield::gameFont);
    EXPECT_EQ(text.color, Zapfield::palette[1]);
    EXPECT_EQ(text.area.left, 330);
    EXPECT_EQ(text.area.top, 90);
    EXPECT_EQ(text.area.right, 630);
    EXPECT_EQ(text.area.bottom, 230);
}

TEST_F(CountdownFixture, StoppedNothingUpdatesOrDraws)
{
    Zapfield::Star child(4, {100.0f, 100.0f}, {9, 9, 9, 255}, {1.0f, 0.0f}, 100.0f, -1, false);
    countdown->addChild(&child);
    countdown->onTimer(100);
    gametest::RecordingDrawCallback recorder;
    countdown->draw(&recorder, 16);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(child.position.x, 100.0f);
    EXPECT_EQ(countdown->text, "");
    EXPECT_TRUE(playedSounds().empty());

    countdown->start();
    countdown->onTimer(100);
    EXPECT_NEAR(child.position.x, 110.0f, 1e-4);
    countdown->stop();
    countdown->onTimer(100);
    countdown->draw(&recorder, 16);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(countdown->text, "3");
    EXPECT_NEAR(child.position.x, 110.0f, 1e-4);
    countdown->removeChild(&child);
}

}  // namespace
