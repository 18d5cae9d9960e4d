#include "source/game/objects/Shot.h"

#include "source/game/data/GameState.h"
#include "source/game/data/Palette.h"
#include "source/game/engine/GameRand.h"
#include "source/game/engine/NoteColors.h"

namespace Zapfield {

namespace {

constexpr int kShotSize = 10;
constexpr CColor kShotWhite{255, 255, 255, 255};
constexpr int kShotDamage = 10;
constexpr int kUniversalSize = 14;

CColor rootColor(const ChordList& chords) { return palette[core2D::noteColorIndex[chords.front()->root]]; }

}  // namespace

Shot::Shot(CPoint position, CPoint direction, float speed, ChordList chords, bool followsWorldSpeed)
    : Star(kShotSize, position, kShotWhite, direction, speed, -1, followsWorldSpeed), chords(std::move(chords)),
      damage(kShotDamage)
{
}

void Shot::onTimer(int ms)
{
    if (speed != 0.0f) {
        const float perSecond = float(ms) * speed;
        const float distance = float(double(perSecond) * 0.001 * double(GameState::getInstance().gameSpeed));
        position.x += direction.x * distance;
        position.y += direction.y * distance;
    }
    core2D::Object2D::onTimer(ms);
}

BasicShot::BasicShot(CPoint position, CPoint direction, float speed, ChordList chords)
    : Shot(position, direction, speed, std::move(chords), false)
{
    color = rootColor(this->chords);
    setSize(this->chords.front()->noteCount * 3 + 5);
}

UniversalShot::UniversalShot(CPoint position, CPoint direction, float speed, ChordList chords)
    : Shot(position, direction, speed, std::move(chords), false)
{
    color = rootColor(this->chords);
    setSize(kUniversalSize);
}

void UniversalShot::onTimer(int ms)
{
    color = palette[core2D::noteColorIndex[gameRand() % 12]];
    Shot::onTimer(ms);
}

}  // namespace Zapfield
