#include "source/game/objects/HeroGhost.h"

#include "source/game/data/Palette.h"
#include "source/game/engine/IDrawCallback.h"

namespace Zapfield {

namespace {

constexpr int kGhostColor = 12;

// The ship's three bars relative to its position: right of x, half heights about y.
struct Bar {
    float length;
    float halfHeight;
};
constexpr Bar kBars[] = {{10.0f, 20.0f}, {30.0f, 10.0f}, {40.0f, 3.0f}};

}  // namespace

HeroGhost::HeroGhost() { visible = true; }

void HeroGhost::draw(IDrawCallback* callback, int ms)
{
    if (!visible)
        return;
    callback->setFillColor(palette[kGhostColor]);
    const float x = position.x, y = position.y;
    for (const Bar& bar : kBars)
        callback->drawRect(CRect{x, y - bar.halfHeight, x + bar.length, y + bar.halfHeight}, 0);
    core2D::Object2D::draw(callback, ms);
}

}  // namespace Zapfield
