#include "source/game/objects/Starfield.h"

#include <cassert>
#include <utility>

#include "source/game/data/Palette.h"
#include "source/game/engine/GameRand.h"
#include "source/game/objects/Star.h"

namespace Zapfield {

namespace {

constexpr int kInitialStars = 50;
constexpr Starfield::Area kInitialArea = {0.0f, 0.0f, 50.0f, 50.0f};
constexpr CPoint kLeftwards = {-1.0f, 0.0f};
constexpr int kSmallestStar = 2;
constexpr int kStarSizes = 2;

}  // namespace

Starfield::Starfield(int stretched, int minSpeed, int speedRange)
    : starCount(0), areaLeft(0), areaTop(0), areaHeight(0), areaWidth(0), minSpeed(minSpeed),
      speedRange(speedRange), stretched(stretched)
{
    reset(kInitialStars, kInitialArea, {0});
}

Starfield::~Starfield()
{
    for (Star* star : stars) {
        removeChild(star);
        delete star;
    }
}

void Starfield::reset(int count, Area area, std::vector<int> colors)
{
    for (Star* star : stars) {
        removeChild(star);
        delete star;
    }
    stars.clear();
    colorIndices = std::move(colors);
    starCount = count;
    areaLeft = int(area.left);
    areaTop = int(area.top);
    areaWidth = int(area.width);
    areaHeight = int(area.height);
    if (count <= 0)
        return;
    assert(areaWidth > 0 && areaHeight > 0 && speedRange > 0 && !colorIndices.empty());
    const int colorCount = int(colorIndices.size());
    for (int i = 0; i < count; ++i) {
        const float x = float(gameRand() % areaWidth + areaLeft);
        const float y = float(gameRand() % areaHeight + areaTop);
        const int size = kSmallestStar + gameRand() % kStarSizes;
        const int colorIndex = colorIndices[size_t(gameRand() % colorCount)];
        assert(colorIndex >= 0 && colorIndex < kPaletteSize);
        const float speed = float(gameRand() % speedRange + minSpeed);
        Star* star = new Star(size, {x, y}, palette[colorIndex], kLeftwards, speed, -1, true);
        star->stretched = stretched;
        addChild(star);
        stars.push_back(star);
    }
}

void Starfield::setSpeedFactor(float factor)
{
    for (Star* star : stars)
        star->speedFactor = factor;
}

void Starfield::onTimer(int ms)
{
    for (Star* star : stars) {
        if (star->position.x <= 0.0f) {
            star->position.x += float(areaWidth);
            star->position.y = float(gameRand() % areaHeight + areaTop);
        }
    }
    core2D::Object2D::onTimer(ms);
}

}  // namespace Zapfield
