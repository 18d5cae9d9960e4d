#pragma once

// An enemy ship labelled with a chord name, flying leftwards in one of the 11 lanes. A shot
// hurts it only when one of the shot's chords has the enemy's label; it collides when it
// reaches the player's ship or gets past it to the left edge. From the sixth wave on the
// enemy control makes it change lane, from the eleventh wave on it fires.

#include <functional>
#include <string>
#include <vector>

#include "source/game/engine/Object2D.h"
#include "source/game/objects/Chord.h"

namespace Zapfield {

// A part of an enemy's body: left, top, width and height in pixels of the view.
struct HitBox {
    float left;
    float top;
    float width;
    float height;
};

// The y of lane 0 (top) to 10 (bottom), shared with the player's ship.
int laneY(int lane);

class Enemy : public core2D::Object2D {
public:
    // x, the lane, speed in pixels per second to the left, and the ship for the collision test.
    Enemy(const Chord& chord, int x, int lane, int speed, int hitPoints, core2D::Object2D* hero);

    // Moves, scores by x, tests the collision, runs the flash and fires. onCollide usually
    // deletes the enemy, so nothing of it is touched after that call.
    void onTimer(int ms) override;
    void draw(IDrawCallback* callback, int ms) override;

    int getLane() const { return lane; }
    bool isMoving() const { return moving; }
    // A change already running restarts from the present y.
    void moveDown();
    void moveUp();
    // The blink keeps its phase, so a second hit does not restart it.
    void flash();

    std::function<void(Enemy*)> onCollide;
    std::function<void(Enemy*)> onFire;
    std::string chordName;
    int root;
    // What a matching shot's chord name must equal; "---" on an entering boss.
    std::string label;
    // The power-up released where the enemy is destroyed; empty for none.
    std::string powerUp;
    CColor color;
    std::vector<HitBox> hitBoxes;
    float hitPoints;
    float points;
    float velocity;  // pixels per second, negative: leftwards
    CColor flashColor;
    core2D::Object2D* hero;
    int flashDuration;
    int flashTime;
    bool flashing;
    int fireDelay;
    int fireTime;
    int moveTime;
    int moveDuration;
    int fromY;
    int toY;
    int lane;
    bool moving;
    bool highlighted;
    int blinkPeriod;
    int blinkTime;

protected:
    // The flash's length, then the blink within it; a boss runs the first only when fighting.
    void advanceFlash(int ms);
    void advanceBlink(int ms);
    void drawBody(IDrawCallback* callback, int ms);

private:
    void startLaneChange(int newLane);
    void placeBoxes();
    // True when the enemy reached the ship or the left edge and was reported.
    bool collided();
    void advanceFiring(int ms);
};

// The colour of a pitch class's notes.
CColor noteColor(int root);

}  // namespace Zapfield
