#include "source/game/objects/Display.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "source/game/data/GameState.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/GameFont.h"
#include "source/game/engine/IDrawCallback.h"

namespace Zapfield {

namespace {

enum EnergyLevel { kLowEnergy, kMiddleEnergy, kHighEnergy };

constexpr int kTextColor = 1;
constexpr int kEmptyColor = 0;
constexpr int kLowColor = 2;
constexpr int kMiddleColor = 7;
constexpr int kHighColor = 5;
constexpr int kLifeColor = 14;
constexpr int kWaveBarColor = 12;
constexpr int kBossBarColor = 8;
constexpr int kPowerUpColor = 14;
constexpr int kHeatColor = 2;
constexpr int kHeatBackground = 8;
constexpr int kOverheatColor = 7;
constexpr int kBombColor = 8;
constexpr int kFontSize = 20;

constexpr int kEnergyCells = 8;
constexpr int kLifeCells = 5;
constexpr int kBombCells = 3;
constexpr float kCellPitch = 12.0f;
constexpr float kCellWidth = 10.0f;
constexpr float kCellTop = 328.0f;
constexpr float kCellBottom = 345.0f;
constexpr float kEnergyLeft = 90.0f;
constexpr float kLifeLeft = 282.0f;
constexpr float kBombLeft = 432.0f;

constexpr int kWaveEnemies = 20;
constexpr float kFlashLength = 30.0f;
constexpr float kFlashStep = 0.25f;
constexpr float kFlashPhaseStep = 5.0f;
constexpr float kFlashDecay = 0.9f;
constexpr int kHeatBlinkPeriod = 200;
constexpr int kHeatBlinkLit = 100;
constexpr const char* kNoPowerUp = "-POWER UP-";
constexpr const char* kCooler = "COOLER";

CRect cell(float left, int i)
{
    const float x = left + kCellPitch * float(i);
    return CRect{x, kCellTop, x + kCellWidth, kCellBottom};
}

void fill(IDrawCallback* callback, const CColor& color, const CRect& rect)
{
    callback->setFillColor(color);
    callback->drawRect(rect, 0);
}

void text(IDrawCallback* callback, const std::string& line, const CRect& area)
{
    callback->drawString(line.c_str(), area, 0);
}

void useLabelFont(IDrawCallback* callback)
{
    callback->setFontColor(palette[kTextColor]);
    callback->setFont(gameFont, kFontSize, 0);
}

std::string number(int value)
{
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", value);
    return digits;
}

// A row of cells in the colour, those from filled on drawn over as empty.
void drawCells(IDrawCallback* callback, float left, int count, int filled, const CColor& color)
{
    for (int i = 0; i < count; ++i) {
        fill(callback, color, cell(left, i));
        if (i >= filled)
            fill(callback, palette[kEmptyColor], cell(left, i));
    }
}

}  // namespace

Display::Display()
    : energyColors{palette[kLowColor], palette[kMiddleColor], palette[kHighColor]},
      energyColor(&energyColors[kLowEnergy]), blinkTime(0), blinkPeriod(500), energyShown(true), flashTime(0.0f),
      flashPhase(0.0f), flashSpeed(0.0f), heatBlinkTime(0)
{
}

void Display::setShot(ChordList chords)
{
    if (!chords.empty())
        shotName = chords.front()->name;
}

void Display::flashEnergy()
{
    flashTime = 0.0f;
    flashPhase = 0.0f;
    flashSpeed = 1.0f;
}

void Display::onTimer(int ms)
{
    const int energy = GameState::getInstance().energy;
    energyShown = true;
    if (energy >= 4) {
        energyColor = &energyColors[kHighEnergy];
    } else if (energy >= 2) {
        energyColor = &energyColors[kMiddleEnergy];
    } else {
        energyColor = &energyColors[kLowEnergy];
        energyShown = blinkTime <= blinkPeriod / 2;
        blinkTime += ms;
        if (blinkTime >= blinkPeriod)
            blinkTime %= blinkPeriod;
    }
    core2D::Object2D::onTimer(ms);
}

void Display::draw(IDrawCallback* callback, int ms)
{
    useLabelFont(callback);
    text(callback, "ENERGY", CRect{5, 326, 95, 346});
    if (energyShown)
        drawEnergy(callback);
    drawLives(callback);
    drawTopLine(callback);
    drawProgress(callback);
    drawPowerUp(callback);
    callback->setFont(gameFont, kFontSize, 0);
    text(callback, "BOMBS", CRect{360, 326, 450, 346});
    drawBombs(callback);
    heatBlinkTime += ms;
    if (heatBlinkTime >= kHeatBlinkPeriod)
        heatBlinkTime %= kHeatBlinkPeriod;
    core2D::Object2D::draw(callback, ms);
}

// The lost cell flashes in quick blinks that slow down, over 120 paints.
void Display::drawEnergy(IDrawCallback* callback)
{
    const int energy = GameState::getInstance().energy;
    drawCells(callback, kEnergyLeft, kEnergyCells, energy, *energyColor);
    if (flashTime < kFlashLength) {
        if (std::sin(flashPhase) >= 0.0f)
            fill(callback, *energyColor, cell(kEnergyLeft, energy));
        flashTime += kFlashStep;
        flashPhase += kFlashPhaseStep * flashSpeed;
        flashSpeed *= kFlashDecay;
    }
}

void Display::drawLives(IDrawCallback* callback)
{
    text(callback, "LIFES", CRect{210, 326, 300, 346});
    drawCells(callback, kLifeLeft, kLifeCells, GameState::getInstance().lives, palette[kLifeColor]);
}

void Display::drawTopLine(IDrawCallback* callback)
{
    useLabelFont(callback);
    text(callback, "SCORE: " + number(GameState::getInstance().score), CRect{580, 8, 780, 28});
    text(callback, "SHOT: " + shotName, CRect{5, 8, 305, 28});
}

// The wave's bar fills as its enemies go; a boss's empties as it is hurt.
void Display::drawProgress(IDrawCallback* callback)
{
    const GameState& state = GameState::getInstance();
    std::string line;
    const CColor* barColor;
    float fraction;
    if (state.bossWave) {
        const int points = state.bossPoints < 0 ? 0 : state.bossPoints;
        line = "BOSS: " + number(state.bossEnergy) + " HP   POINTS: " + number(points);
        barColor = &palette[kBossBarColor];
        fraction = float(state.bossEnergy) / float(state.bossMaxEnergy);
    } else {
        line = "WAVE: " + number(state.wave + 1) + "         ENEMIES: " + number(state.enemiesLeft);
        barColor = &palette[kWaveBarColor];
        fraction = 1.0f - float(state.enemiesLeft) / float(kWaveEnemies);
    }
    if (fraction > 1.0f)
        fraction = 1.0f;
    fill(callback, *barColor, CRect{230, 9, 560, 29});
    fill(callback, palette[kEmptyColor], CRect{232.0f + 326.0f * fraction, 11, 558, 27});
    useLabelFont(callback);
    text(callback, line, CRect{240, 11, 570, 26});
}

void Display::drawPowerUp(IDrawCallback* callback)
{
    const GameState& state = GameState::getInstance();
    fill(callback, palette[kPowerUpColor], CRect{490, 327, 680, 347});
    fill(callback, palette[kEmptyColor], CRect{492.0f + 186.0f * state.powerUpTimeLeft, 329, 678, 345});
    const bool cooling = state.powerUpActive && state.powerUpName == kCooler;
    useLabelFont(callback);
    text(callback, state.powerUpActive ? state.powerUpName : std::string(kNoPowerUp), CRect{510, 326, 700, 346});
    fill(callback, palette[cooling ? kPowerUpColor : kHeatBackground], CRect{690, 327, 760, 347});
    fill(callback, palette[kHeatColor], CRect{690, 327, 690.0f + 70.0f * state.heat, 347});
    if (state.overheated && heatBlinkTime > kHeatBlinkLit)
        fill(callback, palette[kOverheatColor], CRect{690, 327, 760, 347});
    useLabelFont(callback);
    text(callback, "HEAT", CRect{700, 328, 770, 345});
}

void Display::drawBombs(IDrawCallback* callback)
{
    drawCells(callback, kBombLeft, kBombCells, GameState::getInstance().bombs, palette[kBombColor]);
}

}  // namespace Zapfield
