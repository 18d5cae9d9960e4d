#pragma once

// A power-up: a small blinking box with a one- or two-character label that floats from right
// to left until a ship collects it or it leaves the field. Its position is the box's centre.
// The kinds differ only in label and colours; the name is what a collection reports, and an
// empty name makes the box inert. Deleted through this base.

#include <string>

#include "source/game/engine/Object2D.h"

namespace Zapfield {

class PowerUp : public core2D::Object2D {
public:
    PowerUp(std::string name, int x, int y);

    // Moves with the game speed (not the world speed) and blinks; the children follow.
    void onTimer(int ms) override;
    void draw(IDrawCallback* callback, int ms) override;

    std::string name;
    // False: the box blinks in place.
    bool moving;
    int blinkTime;
    int blinkPeriod;
    // Pixels per second, negative: leftwards.
    int speed;
    int size;
    int halfSize;
    // 0 in the first half of the blink period, 1 in the second.
    int blinkPhase;
    std::string label;
    // Palette entries of the box for blink phases 0 and 1.
    int colorIndices[2];

protected:
    void setLook(const char* newLabel, int phase0Color, int phase1Color);
    // The blink time after ms, kept within the period.
    int advanceBlink(int ms);
    // The box, its edge bars, then the label and the children.
    void drawBox(IDrawCallback* callback, const CColor& boxColor, const CColor& labelColor, int ms);
};

class ExtraLive : public PowerUp {
public:
    ExtraLive(std::string name, int x, int y);
};

class Shield : public PowerUp {
public:
    Shield(std::string name, int x, int y);
};

class SlowDown : public PowerUp {
public:
    SlowDown(std::string name, int x, int y);
};

class Bomb : public PowerUp {
public:
    Bomb(std::string name, int x, int y);
};

class UniShot : public PowerUp {
public:
    UniShot(std::string name, int x, int y);
};

class Energy : public PowerUp {
public:
    Energy(std::string name, int x, int y);
};

class DoublePoints : public PowerUp {
public:
    DoublePoints(std::string name, int x, int y);
};

class Laser : public PowerUp {
public:
    Laser(std::string name, int x, int y);
};

class SmartBomb : public PowerUp {
public:
    SmartBomb(std::string name, int x, int y);
};

class Multiply : public PowerUp {
public:
    Multiply(std::string name, int x, int y);
};

class Cooler : public PowerUp {
public:
    Cooler(std::string name, int x, int y);
};

// Enters at the right edge whatever its arguments, swings on a sine path between y 74 and 274
// and cycles through the first sixteen palette colours, its label three steps behind the box.
class SuperPower : public PowerUp {
public:
    SuperPower(std::string name, int x, int y);

    // Moves even with an empty name.
    void onTimer(int ms) override;
    void draw(IDrawCallback* callback, int ms) override;

    // Radians.
    float wavePhase;
    // The phase grows by ms x waveSpeed x 0.01 per tick.
    float waveSpeed;
    int baseY;
    int labelColorIndex;
};

// The kind whose name in the power-up table equals tableName, at (x, y); null for any other.
PowerUp* createPowerUp(const std::string& tableName, int x, int y);

}  // namespace Zapfield
