#include "source/game/objects/Sparks.h"

#include <algorithm>

#include "source/game/engine/GameRand.h"

namespace Zapfield::sparks {

namespace {

constexpr float kRandMax = 32767.0f;

}  // namespace

void adopt(core2D::Object2D& emitter, std::vector<Star*>& particles, Star* spark)
{
    spark->onExpire = [&emitter, &particles](Star* expired) {
        // The handler lives in the spark: nothing of it is touched after the delete.
        core2D::Object2D& owner = emitter;
        std::vector<Star*>& list = particles;
        owner.removeChild(expired);
        const auto found = std::find(list.begin(), list.end(), expired);
        if (found != list.end())
            list.erase(found);
        delete expired;
    };
    particles.push_back(spark);
    emitter.addChild(spark);
}

void destroyAll(core2D::Object2D& emitter, std::vector<Star*>& particles)
{
    for (Star* spark : particles) {
        emitter.removeChild(spark);
        delete spark;
    }
    particles.clear();
}

float unitDraw() { return float(gameRand()) / kRandMax; }

CPoint acrossSource(CPoint source, int size, float unit)
{
    return CPoint{source.x, source.y - 1.0f + (unit - 0.5f) * float(size)};
}

}  // namespace Zapfield::sparks
