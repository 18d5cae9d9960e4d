/*
 * Announces a beaten high score with a fanfare and a blinking headline, then moves on to the name
 * entry. start resets the times and opens the screen; onTimer advances them and picks the one
 * colour that draw uses for both lines. Which record was beaten is read from the game state in
 * every frame, so scoreCheckResult must already be set when this scene starts.
 */
#include "source/game/screens/CongratsScreen.h"

#include <string>

#include "source/game/data/GameState.h"
#include "source/game/data/GameTexts.h"
#include "source/game/engine/IZapfieldHost.h"
#include "source/game/engine/SceneControl.h"
#include "source/game/screens/ScreenDrawing.h"

namespace Zapfield {

namespace {

constexpr const char* kFanfareSound = "audio/sounds/Fanfare.wav";

std::string recordText(int scoreCheckResult)
{
    switch (scoreCheckResult) {
    case 1: return "YOU BEAT THE ALLTIME HIGHSCORE";
    case 2: return "YOU BEAT THE WEEKLY HIGHSCORE";
    default: return "";
    }
}

}  // namespace

CongratsScreen::CongratsScreen()
    : fanfareSound(nullptr), resourcesPending(true), active(false), elapsed(0), blinkTimer(0), textColor(kBrightEntry)
{
}

CongratsScreen::~CongratsScreen()
{
    // The fanfare belongs to this screen and exists only after a start that had a host.
    if (!resourcesPending && host)
        host->freeSound(fanfareSound);
}

void CongratsScreen::start()
{
    active = false;
    if (!host)
        return;
    if (resourcesPending) {
        fanfareSound = host->loadSound(kFanfareSound);
        resourcesPending = false;
    }
    host->playSound(fanfareSound, GameState::getInstance().musicVolume);
    elapsed = 0;
    blinkTimer = 0;
    textColor = kBrightEntry;
    active = true;
}

void CongratsScreen::onTimer(int ms)
{
    if (!active)
        return;
    blinkTimer += ms;
    elapsed += ms;
    // Chosen before the wrap: at 810 ms the text is still dim, the timer then becomes 10, and the
    // next update turns it bright.
    textColor = blinkTimer < kBlinkPeriodMs / 2 ? kBrightEntry : kDimEntry;
    if (blinkTimer >= kBlinkPeriodMs)
        blinkTimer %= kBlinkPeriodMs;
    if (elapsed >= kShownMs)
        core2D::SceneControl::instance().changeScene(sceneEntryName);
    Object2D::onTimer(ms);
}

void CongratsScreen::draw(IDrawCallback* callback, int ms)
{
    if (!active)
        return;
    drawText(callback, "CONGRATIOLATIONS", CRect{0, 90, 779, 154}, 64, textColor, kAlignCentre);
    drawText(callback, recordText(GameState::getInstance().scoreCheckResult), CRect{0, 210, 779, 234}, 24, textColor,
             kAlignCentre);
    Object2D::draw(callback, ms);
}

}  // namespace Zapfield
