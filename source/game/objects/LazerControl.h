#pragma once

// The beam weapon of the LAZER BEAM power-up: while active, every visible source casts a beam to
// the right that reports, on every tick, each enemy one of whose hit boxes lies on its line,
// with sparks flying from the contact. The beam reaches the last such enemy in list order and
// wobbles in thickness with every paint.

#include <functional>
#include <vector>

#include "source/game/engine/Object2D.h"
#include "source/game/objects/Chord.h"
#include "source/game/objects/Enemy.h"
#include "source/game/objects/EnemyControl.h"
#include "source/game/objects/Star.h"

namespace Zapfield {

class LazerControl : public core2D::Object2D {
public:
    explicit LazerControl(EnemyControl* enemyControl);
    ~LazerControl() override;

    // Replaces the sources (not owned) and chords and shows the beams. chords is not empty.
    void start(std::vector<core2D::Object2D*> newSources, ChordList newChords);
    // Hides the beams; the sparks fly on and the next start shows the beams again.
    void stop() { active = false; }
    // Every enemy on a beam counts as matched.
    void setHitsAny(bool on) { hitsAny = on; }
    // Deletes every spark and hides the beams.
    void reset();

    // The contacts of the beams, then the sparks move and age.
    void onTimer(int ms) override;
    void draw(IDrawCallback* callback, int ms) override;

    // The play screen's names.
    void fire(std::vector<core2D::Object2D*> newSources, ChordList newChords)
    {
        start(std::move(newSources), std::move(newChords));
    }
    bool firing() const { return active; }
    void setUniShot(bool on) { setHitsAny(on); }

    // The enemy and whether it was matched; set before the first tick.
    std::function<void(Enemy*, bool)> onHit;
    bool active;
    EnemyControl* enemyControl;
    ChordList chords;
    std::vector<core2D::Object2D*> sources;
    // One per source; x is the reach of that beam, the view's width when it hits nothing.
    std::vector<CPoint> endPoints;
    CColor color;
    int beamHeight;
    // Pixels added above and below the band: -1, 0 or 1.
    int wobble;
    // Radians, 0 to 2 pi.
    float phase;
    bool hitsAny;
    std::vector<Star*> particles;

private:
    void chooseColor();
    void testEnemies();
    bool matches(const Enemy& enemy) const;
    // The two sparks of one contact.
    void addParticle(CPoint at, CColor sparkColor);
    void drawBeam(IDrawCallback* callback, const core2D::Object2D& source, float reach) const;
    void advanceWobble();
};

}  // namespace Zapfield
