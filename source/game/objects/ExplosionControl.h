#pragma once

// Round explosions: sparks flying from one point in all directions over a filled disc, with a
// count, lifetime and speed chosen per explosion. Its sparks slow down with the world around
// the ship; the tree moves and draws them.

#include <vector>

#include "source/game/engine/Object2D.h"
#include "source/game/objects/Star.h"

namespace Zapfield {

struct ExplosionRequest {
    CPoint position;
    CColor color;
    int count;
    // ms; each spark lives 0.6 to just under 1.6 times it.
    int lifetime;
    // Pixels per second.
    int speed;
};

static_assert(sizeof(ExplosionRequest) == 24);

class ExplosionControl : public core2D::Object2D {
public:
    ExplosionControl();
    ~ExplosionControl() override;

    // The sparks exist when the call returns. lifetime is at least 1, count 0 or more.
    void addExplosion(const CPoint& position, const CColor& color, int count, int lifetime, int speed);
    // Deletes every spark.
    void reset();

    // The play screen's names.
    void add(const CPoint& position, const CColor& color, int count, int lifetime, int speed)
    {
        addExplosion(position, color, count, lifetime, speed);
    }
    void clear() override { reset(); }

    std::vector<Star*> particles;
    // Empty between calls.
    std::vector<ExplosionRequest> requests;

private:
    void pushExplosion();
    void makeSpark(const ExplosionRequest& request);
};

}  // namespace Zapfield
