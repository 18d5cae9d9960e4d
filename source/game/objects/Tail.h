#pragma once

// Leaves a trail of short-lived sparks behind every source it is given (the player's shots and
// the enemies' bullets): one spark per source per 2 ms of game time. Past 1000 live sparks it
// pauses and makes up the lost time once sparks have expired.

#include <vector>

#include "source/game/engine/Object2D.h"
#include "source/game/objects/Star.h"

namespace Zapfield {

class Tail : public core2D::Object2D {
public:
    Tail();
    ~Tail() override;

    // Not owned; a source added twice trails twice as densely. Each source is removed (or the
    // tail reset) before it is deleted.
    void addSource(Star* source);
    // The first entry of the source; nothing when it is absent.
    void removeSource(Star* source);
    // Deletes every spark and forgets every source.
    void reset();

    // Emission, then the sparks move and age.
    void onTimer(int ms) override;

    // The play screen's names.
    void attach(Star* source) { addSource(source); }
    void detach(Star* source) { removeSource(source); }
    void clear() override { reset(); }

    std::vector<Star*> sources;
    std::vector<Star*> particles;
    // Game time since construction, scaled by the game's speed factors, in ms.
    int scaledTime;
    // The part of scaledTime for which sparks have been made; advances in steps of 2.
    int emittedTime;

private:
    void emitFrom(const Star& source);
};

}  // namespace Zapfield
