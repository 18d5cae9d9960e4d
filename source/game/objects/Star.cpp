#include "source/game/objects/Star.h"

#include "source/game/data/GameState.h"
#include "source/game/engine/IDrawCallback.h"

namespace Zapfield {

namespace {

constexpr int kNoLifetime = -1;
constexpr int kStretch = 8;

}  // namespace

Star::Star(int size, CPoint position, CColor color, CPoint direction, float speed, int lifetime,
           bool followsWorldSpeed)
    : direction(direction), color(color), size(size), halfSize(size >> 1), speed(speed), speedFactor(1.0f),
      stretched(0), lifetime(lifetime), age(0), followsWorldSpeed(followsWorldSpeed)
{
    this->position = position;
}

void Star::setSize(int newSize)
{
    size = newSize;
    halfSize = newSize >> 1;
}

void Star::onTimer(int ms)
{
    const GameState& state = GameState::getInstance();
    // A NaN speed counts as moving, like any speed but 0.
    if (speed != 0.0f) {
        const float perSecond = float(ms) * speed;
        float distance = float(double(perSecond) * 0.001 * double(speedFactor) * double(state.gameSpeed));
        if (followsWorldSpeed)
            distance *= state.worldSpeed;
        position.x += direction.x * distance;
        position.y += direction.y * distance;
    }
    if (lifetime != kNoLifetime) {
        float step = float(ms) * state.gameSpeed * speedFactor;
        if (followsWorldSpeed)
            step *= state.worldSpeed;
        age = int(float(age) + step);
        if (age >= lifetime) {
            onExpire(this);
            return;
        }
    }
    core2D::Object2D::onTimer(ms);
}

void Star::draw(IDrawCallback* callback, int ms)
{
    const int width = stretched != 0 ? size * kStretch : size;
    CRect rect;
    rect.left = position.x - float(halfSize);
    rect.top = position.y - float(halfSize);
    rect.right = rect.left + float(width);
    rect.bottom = rect.top + float(size);
    callback->setFillColor(color);
    callback->drawEllipse(rect, 0);
    core2D::Object2D::draw(callback, ms);
}

}  // namespace Zapfield
