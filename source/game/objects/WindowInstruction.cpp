#include "source/game/objects/WindowInstruction.h"

#include "source/game/data/Palette.h"
#include "source/game/engine/GameFont.h"
#include "source/game/engine/IDrawCallback.h"
#include "source/game/engine/IZapfieldHost.h"

namespace Zapfield {

namespace {

constexpr const char* kPicture = "images/Instruction.png";
constexpr int kLabelColor = 1;
constexpr int kLabelSize = 18;
constexpr int kLeftColumn = 426;
constexpr int kRightColumn = 606;
constexpr int kSuperY = 316;

}  // namespace

WindowInstruction::WindowInstruction()
{
    powerUps = {
        new Bomb("BOMB", kLeftColumn, 116),
        new Cooler("COOLER", kLeftColumn, 156),
        new Energy("ENERGY", kLeftColumn, 196),
        new ExtraLive("EXTRA LIFE", kLeftColumn, 236),
        new Laser("LAZER", kLeftColumn, 276),
        new Multiply("MULTIPLY", kLeftColumn, 316),
        new Shield("SHIELD", kRightColumn, 116),
        new SlowDown("TIME", kRightColumn, 156),
        new DoublePoints("2 X POINTS", kRightColumn, 196),
        new SmartBomb("SMART BOMB", kRightColumn, 236),
        new UniShot("UNI SHOT", kRightColumn, 276),
        new SuperPower("SUPER-X", kRightColumn, kSuperY),
    };
    // The super power places itself at the right edge.
    powerUps.back()->position = CPoint{float(kRightColumn), float(kSuperY)};
}

WindowInstruction::~WindowInstruction()
{
    for (PowerUp* powerUp : powerUps) {
        removeChild(powerUp);
        delete powerUp;
    }
    powerUps.clear();
}

void WindowInstruction::init(IZapfieldHost* newHost)
{
    setHost(newHost);
    if (host)
        background = host->loadBitmap(kPicture);
    for (PowerUp* powerUp : powerUps) {
        powerUp->moving = false;
        addChild(powerUp);
    }
}

void WindowInstruction::draw(IDrawCallback* callback, int ms)
{
    if (!visible)
        return;
    drawBackground(callback);
    for (const PowerUp* powerUp : powerUps) {
        const CPoint at = powerUp->position;
        callback->setFontColor(palette[kLabelColor]);
        callback->setFont(gameFont, kLabelSize, 0);
        callback->drawString(powerUp->name.c_str(), CRect{at.x + 30.0f, at.y - 8.0f, at.x + 230.0f, at.y + 8.0f}, 0);
    }
    core2D::Object2D::draw(callback, ms);
}

}  // namespace Zapfield
