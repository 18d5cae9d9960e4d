#include "source/game/objects/ShotExplosion.h"

#include "source/game/engine/GameRand.h"
#include "source/game/objects/Sparks.h"

namespace Zapfield {

namespace {

constexpr int kSparksPerBurst = 50;
constexpr int kSparkSize = 2;
constexpr float kSparkSpeed = 500.0f;
constexpr int kShortestLife = 100;
constexpr int kLifeRange = 300;

}  // namespace

ShotExplosion::ShotExplosion() = default;

ShotExplosion::~ShotExplosion() { sparks::destroyAll(*this, particles); }

void ShotExplosion::addSource(Star* source) { bursts.push_back({source->position, source->size, source->color}); }

void ShotExplosion::reset()
{
    sparks::destroyAll(*this, particles);
    bursts.clear();
}

void ShotExplosion::onTimer(int ms)
{
    for (const Burst& burst : bursts)
        makeBurst(burst);
    bursts.clear();
    core2D::Object2D::onTimer(ms);
}

void ShotExplosion::makeBurst(const Burst& burst)
{
    for (int i = 0; i < kSparksPerBurst; ++i) {
        const float r1 = sparks::unitDraw();
        const float r2 = sparks::unitDraw();
        const float r3 = sparks::unitDraw();
        const int lifetime = gameRand() % kLifeRange + kShortestLife;
        // Onwards to the right, up to 45 degrees either side.
        const CPoint direction{r2 * 0.5f + 0.5f, r3 - 0.5f};
        const CPoint at = sparks::acrossSource(burst.position, burst.size, r1);
        sparks::adopt(*this, particles, new Star(kSparkSize, at, burst.color, direction, kSparkSpeed, lifetime, false));
    }
}

}  // namespace Zapfield
