#include "source/game/objects/LazerControl.h"

#include <cmath>
#include <utility>

#include "source/game/data/Palette.h"
#include "source/game/engine/GameRand.h"
#include "source/game/engine/IDrawCallback.h"
#include "source/game/engine/NoteColors.h"
#include "source/game/objects/Sparks.h"

namespace Zapfield {

namespace {

constexpr float kViewWidth = 779.0f;
// A beam stops this far in front of the box it touches.
constexpr float kContactGap = 50.0f;
constexpr int kCoreColor = 1;
constexpr int kPitchClasses = 12;
constexpr float kSparkSpeed = 500.0f;
constexpr int kShortestLife = 100;
constexpr int kLifeRange = 300;
constexpr float kFullTurn = 6.2831855f;
constexpr float kPhaseStep = 0.6f;
constexpr float kWobbleDepth = 1.5f;
// The beam starts at the nose of the ship, 40 pixels right of its position.
constexpr float kNose = 40.0f;

const HitBox* boxOnLine(const Enemy& enemy, float y)
{
    for (const HitBox& box : enemy.hitBoxes)
        if (box.top <= y && y <= box.top + box.height)
            return &box;
    return nullptr;
}

}  // namespace

LazerControl::LazerControl(EnemyControl* enemyControl)
    : active(false), enemyControl(enemyControl), color{0, 0, 0, 0}, beamHeight(6), wobble(0), phase(0.0f),
      hitsAny(false)
{
}

LazerControl::~LazerControl() { sparks::destroyAll(*this, particles); }

void LazerControl::start(std::vector<core2D::Object2D*> newSources, ChordList newChords)
{
    sources = std::move(newSources);
    endPoints.clear();
    for (const core2D::Object2D* source : sources)
        endPoints.push_back(CPoint{kViewWidth, source->position.y});
    active = true;
    chords = std::move(newChords);
}

void LazerControl::reset()
{
    sparks::destroyAll(*this, particles);
    active = false;
}

void LazerControl::onTimer(int ms)
{
    for (CPoint& end : endPoints)
        end.x = kViewWidth;
    if (!sources.empty() && active) {
        chooseColor();
        testEnemies();
    }
    core2D::Object2D::onTimer(ms);
}

void LazerControl::chooseColor()
{
    if (hitsAny)
        color = palette[core2D::noteColorIndex[gameRand() % kPitchClasses]];
    else if (!chords.empty())
        color = palette[core2D::noteColorIndex[chords.front()->root]];
}

// Indexed walks, read anew: the report may remove the enemy.
void LazerControl::testEnemies()
{
    std::vector<Enemy*>& enemies = enemyControl->enemies;
    for (size_t e = 0; e < enemies.size(); ++e) {
        Enemy* enemy = enemies[e];
        for (size_t s = 0; s < sources.size(); ++s) {
            if (!sources[s]->visible)
                continue;
            const float y = sources[s]->position.y;
            const HitBox* box = boxOnLine(*enemy, y);
            if (!box)
                continue;
            const float left = box->left;
            endPoints[s].x = left - kContactGap;
            const bool matched = matches(*enemy);
            addParticle(CPoint{left, y + float(gameRand() % 4)}, color);
            onHit(enemy, matched);
            if (e >= enemies.size() || enemies[e] != enemy)
                break;
        }
    }
}

bool LazerControl::matches(const Enemy& enemy) const
{
    if (hitsAny)
        return true;
    for (const ChordPtr& chord : chords)
        if (chord->name == enemy.label)
            return true;
    return false;
}

void LazerControl::addParticle(CPoint at, CColor sparkColor)
{
    const float r1 = sparks::unitDraw();
    const float r2 = sparks::unitDraw();
    // Shared by both: to the right, up to 45 degrees either side.
    const CPoint direction{r1 * 0.5f + 0.5f, r2 - 0.5f};
    const int firstSize = gameRand() % 4 + 1;
    const int firstLife = gameRand() % kLifeRange + kShortestLife;
    const int secondSize = gameRand() % 2 + 1;
    const int secondLife = gameRand() % kLifeRange + kShortestLife;
    auto* first = new Star(firstSize, at, sparkColor, direction, kSparkSpeed, firstLife, false);
    auto* second = new Star(secondSize, at, palette[kCoreColor], direction, kSparkSpeed, secondLife, false);
    sparks::adopt(*this, particles, first);
    sparks::adopt(*this, particles, second);
}

void LazerControl::draw(IDrawCallback* callback, int ms)
{
    if (sources.empty())
        return;
    if (active) {
        for (size_t s = 0; s < sources.size(); ++s)
            if (sources[s]->visible)
                drawBeam(callback, *sources[s], s < endPoints.size() ? endPoints[s].x : kViewWidth);
        advanceWobble();
    }
    core2D::Object2D::draw(callback, ms);
}

// The band's width, not its right edge, is the reach: from a ship at x 10 it ends at the centre
// of the glow.
void LazerControl::drawBeam(IDrawCallback* callback, const core2D::Object2D& source, float reach) const
{
    const float w = float(wobble);
    const float x = source.position.x, y = source.position.y;
    callback->setFillColor(color);
    callback->drawEllipse(CRect{reach + 45.0f - w, y - 5.0f - w, reach + 55.0f, y + 5.0f}, 0);
    callback->setFillColor(palette[kCoreColor]);
    callback->drawEllipse(CRect{reach + 47.0f, y - 3.0f, reach + 53.0f, y + 3.0f}, 0);
    const float bandTop = y - 3.0f - w;
    callback->setFillColor(color);
    callback->drawRect(CRect{x + kNose, bandTop, x + kNose + reach, bandTop + float(beamHeight) + 2.0f * w}, 0);
    callback->setFillColor(palette[kCoreColor]);
    callback->drawRect(CRect{x + kNose, y - 1.0f, x + kNose + reach, y + 1.0f}, 0);
}

void LazerControl::advanceWobble()
{
    wobble = int(std::sin(phase) * kWobbleDepth);
    phase += kPhaseStep;
    if (phase >= kFullTurn)
        phase -= kFullTurn;
}

}  // namespace Zapfield
