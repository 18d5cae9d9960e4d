#include "source/game/objects/HeroMenu.h"

#include "source/game/data/Palette.h"
#include "source/game/engine/IDrawCallback.h"

namespace Zapfield {

namespace {

constexpr float kEasing = 0.06f;
constexpr int kShipColor = 15;

}  // namespace

HeroMenu::HeroMenu() : shown(true), target(0.5f), current(0.5f), drawY(0.0f), rangeTop(0.0f), rangeHeight(0.0f) {}

void HeroMenu::setRange(int top, int height)
{
    rangeTop = float(top);
    rangeHeight = float(height);
}

void HeroMenu::select(float wheelPosition, int count)
{
    if (count < 2)
        return;
    const float halfStop = 0.5f / float(count);
    const float fromTop = float(1.0 - double(wheelPosition) + double(halfStop));
    const int stop = int(fromTop * float(count - 1));
    target = float(stop) / float(count - 1);
}

void HeroMenu::onTimer(int ms)
{
    current += (target - current) * kEasing;
    drawY = (position.y + rangeTop) + float(int(rangeHeight * current));
    core2D::Object2D::onTimer(ms);
}

void HeroMenu::draw(IDrawCallback* callback, int ms)
{
    if (!shown)
        return;
    const float x = position.x;
    callback->setFillColor(palette[kShipColor]);
    callback->drawRect(CRect{x, drawY - 10.0f, x + 5.0f, drawY + 10.0f}, 0);
    callback->drawRect(CRect{x, drawY - 5.0f, x + 15.0f, drawY + 5.0f}, 0);
    callback->drawRect(CRect{x, drawY - 1.0f, x + 20.0f, drawY + 1.0f}, 0);
    core2D::Object2D::draw(callback, ms);
}

}  // namespace Zapfield
