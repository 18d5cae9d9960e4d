#include "source/game/objects/ShotControl.h"

#include <algorithm>

namespace Zapfield {

namespace {

using Core::Threads::ScopedLock;

constexpr float kRightEdge = 779.0f;

}  // namespace

ShotControl::ShotControl() = default;

ShotControl::~ShotControl() { clearShots(); }

Shot* ShotControl::fire(int x, int y, int speed, ChordList chords, bool universal)
{
    if (chords.empty())
        return nullptr;
    const CPoint at{float(x), float(y)};
    const CPoint right{1.0f, 0.0f};
    Shot* shot = universal ? static_cast<Shot*>(new UniversalShot(at, right, float(speed), std::move(chords)))
                           : static_cast<Shot*>(new BasicShot(at, right, float(speed), std::move(chords)));
    ScopedLock held(&lock);
    addChild(shot);
    shots.push_back(shot);
    return shot;
}

void ShotControl::removeShot(Shot* shot)
{
    ScopedLock held(&lock);
    const auto found = std::find(shots.begin(), shots.end(), shot);
    if (found == shots.end()) {
        removeChild(shot);
        return;
    }
    retire(size_t(found - shots.begin()));
}

void ShotControl::clearShots()
{
    ScopedLock held(&lock);
    for (Shot* shot : shots) {
        removeChild(shot);
        delete shot;
    }
    shots.clear();
}

void ShotControl::onTimer(int ms)
{
    ScopedLock held(&lock);
    // A retired shot's place is taken by the next one, which is examined in its turn.
    for (size_t i = 0; i < shots.size();) {
        if (shots[i]->position.x >= kRightEdge)
            retire(i);
        else
            ++i;
    }
    core2D::Object2D::onTimer(ms);
}

void ShotControl::retire(size_t index)
{
    Shot* shot = shots[index];
    removeChild(shot);
    shots.erase(shots.begin() + std::ptrdiff_t(index));
    if (onShotGone)
        onShotGone(shot);
    delete shot;
}

}  // namespace Zapfield
