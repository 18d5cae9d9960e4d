#include "source/game/objects/PowerUp.h"

#include <cmath>
#include <utility>

#include "source/game/data/GameState.h"
#include "source/game/data/Palette.h"
#include "source/game/data/PowerUpTables.h"
#include "source/game/engine/GameFont.h"
#include "source/game/engine/GameRand.h"
#include "source/game/engine/IDrawCallback.h"

namespace Zapfield {

namespace {

constexpr int kBlankBoxColor = 11;
constexpr int kBarColor = 1;
constexpr int kLitLabelColor = 1;
constexpr int kDarkLabelColor = 0;
constexpr float kBarWidth = 4.0f;
constexpr float kLabelInset = 9.0f;
constexpr float kWideLabelShift = 5.0f;
constexpr int kLabelSize = 18;

constexpr float kSuperStartX = 799.0f;
constexpr int kSuperBaseY = 174;
constexpr int kSuperBlinkPeriod = 2500;
constexpr int kSuperColors = 16;
constexpr int kSuperLabelLag = 3;
constexpr float kSuperSwing = 100.0f;

template <typename Kind>
PowerUp* make(std::string name, int x, int y)
{
    return new Kind(std::move(name), x, y);
}

// In the order of the power-up table.
using Maker = PowerUp* (*)(std::string, int, int);
constexpr Maker kMakers[kPowerUpCount] = {
    make<ExtraLive>, make<Shield>,  make<SlowDown>,  make<Bomb>,     make<UniShot>,    make<Energy>,
    make<DoublePoints>, make<Laser>, make<SmartBomb>, make<Multiply>, make<SuperPower>, make<Cooler>,
};

}  // namespace

PowerUp::PowerUp(std::string name, int x, int y)
    : name(std::move(name)), moving(true), blinkTime(0), blinkPeriod(500), speed(-300), size(28), halfSize(14),
      blinkPhase(0), colorIndices{kBlankBoxColor, kBlankBoxColor}
{
    position = CPoint{float(x), float(y)};
}

void PowerUp::setLook(const char* newLabel, int phase0Color, int phase1Color)
{
    label = newLabel;
    colorIndices[0] = phase0Color;
    colorIndices[1] = phase1Color;
}

int PowerUp::advanceBlink(int ms)
{
    int t = blinkTime + ms;
    if (t >= blinkPeriod)
        t %= blinkPeriod;
    blinkTime = t;
    return t;
}

void PowerUp::onTimer(int ms)
{
    if (name.empty())
        return;
    if (moving) {
        const double step = double(speed) * double(ms) * 0.001 * double(GameState::getInstance().gameSpeed);
        position.x = float(double(position.x) + step);
    }
    const int t = advanceBlink(ms);
    blinkPhase = int(float(t) / float(blinkPeriod) * 2.0f);
    core2D::Object2D::onTimer(ms);
}

void PowerUp::draw(IDrawCallback* callback, int ms)
{
    if (name.empty())
        return;
    drawBox(callback, palette[colorIndices[blinkPhase]], palette[blinkPhase == 0 ? kLitLabelColor : kDarkLabelColor],
            ms);
}

void PowerUp::drawBox(IDrawCallback* callback, const CColor& boxColor, const CColor& labelColor, int ms)
{
    const float h = float(halfSize), s = float(size);
    const float left = position.x - h, top = position.y - h;
    callback->setFillColor(boxColor);
    callback->drawRect(CRect{left, top, left + s, top + s}, 0);
    // Along the edges, the corners left open.
    callback->setFillColor(palette[kBarColor]);
    callback->drawRect(CRect{left, top - kBarWidth, left + s, top}, 0);
    callback->drawRect(CRect{left, position.y + h, left + s, position.y + h + kBarWidth}, 0);
    callback->drawRect(CRect{left - kBarWidth, top, left, top + s}, 0);
    callback->drawRect(CRect{position.x + h, top, position.x + h + kBarWidth, top + s}, 0);
    float labelLeft = left + kLabelInset;
    if (label.size() >= 2)
        labelLeft -= kWideLabelShift;
    const float labelTop = top + 1.0f;
    callback->setFontColor(labelColor);
    callback->setFont(gameFont, kLabelSize, 0);
    callback->drawString(label.c_str(), CRect{labelLeft, labelTop, labelLeft + s - 4.0f, labelTop + s - 4.0f}, 0);
    core2D::Object2D::draw(callback, ms);
}

ExtraLive::ExtraLive(std::string name, int x, int y) : PowerUp(std::move(name), x, y) { setLook("1+", 11, 5); }
Shield::Shield(std::string name, int x, int y) : PowerUp(std::move(name), x, y) { setLook("S", 11, 14); }
SlowDown::SlowDown(std::string name, int x, int y) : PowerUp(std::move(name), x, y) { setLook("T", 11, 8); }
Bomb::Bomb(std::string name, int x, int y) : PowerUp(std::move(name), x, y) { setLook("B", 11, 2); }
UniShot::UniShot(std::string name, int x, int y) : PowerUp(std::move(name), x, y) { setLook("U", 11, 7); }
Energy::Energy(std::string name, int x, int y) : PowerUp(std::move(name), x, y) { setLook("E+", 11, 13); }
DoublePoints::DoublePoints(std::string name, int x, int y) : PowerUp(std::move(name), x, y) { setLook("x2", 11, 4); }
Laser::Laser(std::string name, int x, int y) : PowerUp(std::move(name), x, y) { setLook("L", 11, 3); }
SmartBomb::SmartBomb(std::string name, int x, int y) : PowerUp(std::move(name), x, y) { setLook("B+", 11, 10); }
Multiply::Multiply(std::string name, int x, int y) : PowerUp(std::move(name), x, y) { setLook("M", 11, 7); }
Cooler::Cooler(std::string name, int x, int y) : PowerUp(std::move(name), x, y) { setLook("C", 11, 6); }

SuperPower::SuperPower(std::string name, int x, int y)
    : PowerUp(std::move(name), x, y), wavePhase(0.0f), waveSpeed(0.0f), baseY(kSuperBaseY),
      labelColorIndex(kSuperColors - kSuperLabelLag)
{
    label = "X";
    position = CPoint{kSuperStartX, float(kSuperBaseY)};
    wavePhase = float(gameRand() % 20);
    blinkPeriod = kSuperBlinkPeriod;
    waveSpeed = float(double(gameRand() % 10) * 0.05 + 0.1);
}

void SuperPower::onTimer(int ms)
{
    if (moving) {
        position.x += float(speed) * float(ms) * 0.001f * GameState::getInstance().gameSpeed;
        // The phase before this tick's step.
        position.y = std::sin(wavePhase) * kSuperSwing + float(baseY);
        wavePhase = float(double(float(ms) * waveSpeed) * 0.01 + double(wavePhase));
    }
    const int t = advanceBlink(ms);
    blinkPhase = int(float(t) / float(blinkPeriod) * float(kSuperColors));
    const int behind = blinkPhase + kSuperColors - kSuperLabelLag;
    labelColorIndex = behind < kSuperColors ? behind : blinkPhase - kSuperLabelLag;
    core2D::Object2D::onTimer(ms);
}

void SuperPower::draw(IDrawCallback* callback, int ms)
{
    if (name.empty())
        return;
    drawBox(callback, palette[blinkPhase], palette[labelColorIndex], ms);
}

PowerUp* createPowerUp(const std::string& tableName, int x, int y)
{
    for (int i = 0; i < kPowerUpCount; ++i)
        if (powerUpNames[i] == tableName)
            return kMakers[i](tableName, x, y);
    return nullptr;
}

}  // namespace Zapfield
