#include "source/game/objects/Bullet.h"

#include "source/game/data/Palette.h"

namespace Zapfield {

namespace {

constexpr int kFirstHalfColor = 8;
constexpr int kSecondHalfColor = 7;

}  // namespace

Bullet::Bullet(int size, CPoint position, CColor color, CPoint direction, float speed, int lifetime)
    : Star(size, position, color, direction, speed, lifetime, true), blinkPeriod(500), blinkTime(0)
{
}

void Bullet::onTimer(int ms)
{
    blinkTime += ms;
    // Once only: a tick longer than the period keeps the excess.
    if (blinkTime >= blinkPeriod)
        blinkTime -= blinkPeriod;
    color = palette[blinkTime < blinkPeriod / 2 ? kFirstHalfColor : kSecondHalfColor];
    Star::onTimer(ms);
}

}  // namespace Zapfield
