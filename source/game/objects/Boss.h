#pragma once

// The enemy of every fifth wave: a larger ship that flies in, rests at its x while drifting up
// and down, changes its chord every few seconds, fires ever faster and is worth less the longer
// it lives. While it flies in its label reads "---", so only a universal shot matches it.

#include "source/game/objects/Enemy.h"

namespace Zapfield {

class Boss : public Enemy {
public:
    // Its first chord comes from the boss tables, not from chord; y and speed only feed the
    // enemy part, which the boss does not move.
    Boss(const Chord& chord, int restX, int y, int speed, int hitPoints, core2D::Object2D* hero);

    void onTimer(int ms) override;
    // Drawn even when detached.
    void draw(IDrawCallback* callback, int ms) override;

    int chordIndex;
    int chordTime;
    int chordPeriod;
    int chordGroup;
    float homeX;
    float targetY;
    float targetX;
    float startY;
    int driftTime;
    int driftDuration;
    int introTime;
    int introDuration;
    // Shrinks with every shot, so the boss fires faster the longer it lives.
    int fireBase;

private:
    void takeChord(int index);
    void drift(int ms);
    void changeChord(int ms);
    void fire(int ms);
    void placeBossBoxes();
};

}  // namespace Zapfield
