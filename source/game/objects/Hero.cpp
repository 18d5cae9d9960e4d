#include "source/game/objects/Hero.h"

#include <cmath>

#include "source/game/data/GameState.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/IDrawCallback.h"

namespace Zapfield {

namespace {

constexpr int kTopLaneY = 60;
constexpr float kLaneSpan = 229.0f;
constexpr double kGlide = 0.06;
constexpr int kBrightColor = 15;
constexpr int kDimColor = 14;

}  // namespace

Hero::Hero()
    : shown(true), target(0.5f), current(0.5f), blinking(false), dimmed(false), blinkPeriod(500), blinkTime(0)
{
}

// The precisions of each step decide the lane borders, so they are kept as they are.
void Hero::setTargetFromPitchBend(unsigned value)
{
    const unsigned steer = value % 65536u;
    const double top = 1.0 + double(1.0f / 11.0f * 0.5f);
    const float wheel = float(steer) * 0x1p-15f;
    const float lane = float(top - double(wheel));
    target = std::trunc(lane * 10.0f) / 10.0f;
}

void Hero::setBlinking(bool on) { blinking = on; }

void Hero::onTimer(int ms)
{
    const double speed = double(GameState::getInstance().gameSpeed);
    current = float(double(current) + (double(target) - double(current)) * kGlide * speed);
    position.y = float(int(kLaneSpan * current) + kTopLaneY);
    if (blinking) {
        const int t = blinkTime + ms;
        dimmed = t >= blinkPeriod / 2;
        blinkTime = t >= blinkPeriod ? t - blinkPeriod : t;
    } else {
        // blinkTime stays, so the next shield continues the period.
        dimmed = false;
    }
    core2D::Object2D::onTimer(ms);
}

void Hero::draw(IDrawCallback* callback, int ms)
{
    if (!shown)
        return;
    callback->setFillColor(palette[dimmed ? kDimColor : kBrightColor]);
    const float x = position.x;
    const float y = position.y;
    callback->drawRect({x, y - 20, x + 10, y + 20}, 0);
    callback->drawRect({x, y - 10, x + 30, y + 10}, 0);
    callback->drawRect({x, y - 3, x + 40, y + 3}, 0);
    core2D::Object2D::draw(callback, ms);
}

}  // namespace Zapfield
