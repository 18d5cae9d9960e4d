#include "source/game/objects/ExplosionControl.h"

#include <cmath>

#include "source/game/engine/GameRand.h"
#include "source/game/objects/Sparks.h"

namespace Zapfield {

namespace {

constexpr float kFullTurn = 6.2831855f;
constexpr int kSmallestSpark = 2;
constexpr int kSparkSizes = 4;
constexpr float kShortestLifeShare = 0.6f;

}  // namespace

ExplosionControl::ExplosionControl() = default;

ExplosionControl::~ExplosionControl() { sparks::destroyAll(*this, particles); }

void ExplosionControl::addExplosion(const CPoint& position, const CColor& color, int count, int lifetime, int speed)
{
    requests.push_back({position, color, count, lifetime, speed});
    pushExplosion();
}

void ExplosionControl::reset() { sparks::destroyAll(*this, particles); }

void ExplosionControl::pushExplosion()
{
    for (const ExplosionRequest& request : requests)
        for (int i = 0; i < request.count; ++i)
            makeSpark(request);
    requests.clear();
}

void ExplosionControl::makeSpark(const ExplosionRequest& request)
{
    const float angle = sparks::unitDraw() * kFullTurn;
    // Uniform, so the sparks spread over a filled disc rather than a ring.
    const float magnitude = sparks::unitDraw();
    const int size = gameRand() % kSparkSizes + kSmallestSpark;
    const int lifetime = int(float(gameRand() % request.lifetime) + float(request.lifetime) * kShortestLifeShare);
    const CPoint direction{std::sin(angle) * magnitude, std::cos(angle) * magnitude};
    sparks::adopt(*this, particles,
                  new Star(size, request.position, request.color, direction, float(request.speed), lifetime, true));
}

}  // namespace Zapfield
