#include "source/game/objects/WindowCredits.h"

#include "source/game/engine/IZapfieldHost.h"

namespace Zapfield {

namespace {

constexpr const char* kPicture = "images/Credits.png";

}  // namespace

void WindowCredits::init(IZapfieldHost* newHost)
{
    setHost(newHost);
    if (host)
        background = host->loadBitmap(kPicture);
}

void WindowCredits::draw(IDrawCallback* callback, int ms)
{
    if (!visible)
        return;
    drawBackground(callback);
    core2D::Object2D::draw(callback, ms);
}

}  // namespace Zapfield
