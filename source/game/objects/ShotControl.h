#pragma once

// Fires and owns the player's shots. Each live shot is in shots, in firing order, and is also a
// child of the control. fire may come from the MIDI thread while the ticks and draws walk the
// shots, so the control's lock guards shots as well as its children: every walker of shots
// holds it.

#include <functional>
#include <vector>

#include "source/game/engine/Object2D.h"
#include "source/game/objects/Chord.h"
#include "source/game/objects/Shot.h"

namespace Zapfield {

class ShotControl : public core2D::Object2D {
public:
    ShotControl();
    ~ShotControl() override;

    // A universal or a basic shot at (x, y), flying right at speed pixels per second; null, and
    // nothing fired, when chords is empty.
    Shot* fire(int x, int y, int speed, ChordList chords, bool universal);
    // A shot of this control is taken out, reported to onShotGone and deleted; any other is
    // only taken out of the children.
    void removeShot(Shot* shot);
    // Deletes every shot without reporting it.
    void clearShots();

    // Retires the shots that reached the right edge, then updates the rest.
    void onTimer(int ms) override;

    // Called with a shot just before it is deleted, when it leaves the view or is removed.
    std::function<void(Shot*)> onShotGone;
    std::vector<Shot*> shots;

private:
    // The caller holds the lock.
    void retire(size_t index);
};

}  // namespace Zapfield
