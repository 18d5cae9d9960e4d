#include "source/game/objects/Tail.h"

#include <algorithm>

#include "source/game/data/GameState.h"
#include "source/game/engine/GameRand.h"
#include "source/game/objects/Sparks.h"

namespace Zapfield {

namespace {

constexpr size_t kMaxSparks = 1000;
constexpr int kStepMs = 2;
constexpr int kSparkSize = 2;
constexpr float kSparkSpeed = 60.0f;
constexpr int kShortestLife = 30;
constexpr int kLifeRange = 80;

}  // namespace

Tail::Tail() : scaledTime(0), emittedTime(0) {}

Tail::~Tail() { sparks::destroyAll(*this, particles); }

void Tail::addSource(Star* source) { sources.push_back(source); }

void Tail::removeSource(Star* source)
{
    const auto found = std::find(sources.begin(), sources.end(), source);
    if (found != sources.end())
        sources.erase(found);
}

void Tail::reset()
{
    sparks::destroyAll(*this, particles);
    sources.clear();
}

void Tail::onTimer(int ms)
{
    const GameState& state = GameState::getInstance();
    scaledTime = int(float(ms) * state.gameSpeed * state.worldSpeed + float(scaledTime));
    while (emittedTime < scaledTime) {
        // The time not emitted now is caught up on later ticks.
        if (particles.size() > kMaxSparks)
            break;
        for (size_t i = 0; i < sources.size(); ++i)
            emitFrom(*sources[i]);
        emittedTime += kStepMs;
    }
    core2D::Object2D::onTimer(ms);
}

void Tail::emitFrom(const Star& source)
{
    const float r1 = sparks::unitDraw();
    const float r2 = sparks::unitDraw();
    const float r3 = sparks::unitDraw();
    const int lifetime = gameRand() % kLifeRange + kShortestLife;
    const CPoint at = sparks::acrossSource(source.position, source.size, r1);
    auto* spark = new Star(kSparkSize, at, source.color, CPoint{r2 - 0.5f, r3 - 0.5f}, kSparkSpeed, lifetime, false);
    sparks::adopt(*this, particles, spark);
}

}  // namespace Zapfield
