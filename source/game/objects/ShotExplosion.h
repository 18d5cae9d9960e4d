#pragma once

// Breaks a shot that hit an enemy with the wrong chord into a fan of 50 fast sparks flying on
// to the right, made at the next update.

#include <vector>

#include "source/game/engine/Object2D.h"
#include "source/game/objects/Star.h"

namespace Zapfield {

class ShotExplosion : public core2D::Object2D {
public:
    // The source star as it was when it was queued.
    struct Burst {
        CPoint position;
        int size;
        CColor color;
    };

    ShotExplosion();
    ~ShotExplosion() override;

    // Queues a burst where the source is now; the source may be deleted right after.
    void addSource(Star* source);
    // Deletes every spark and drops the queued bursts.
    void reset();

    // Makes the queued bursts, then the sparks move and age.
    void onTimer(int ms) override;

    // The play screen's names.
    void add(Star* source) { addSource(source); }
    void clear() override { reset(); }

    std::vector<Burst> bursts;
    std::vector<Star*> particles;

private:
    void makeBurst(const Burst& burst);
};

}  // namespace Zapfield
