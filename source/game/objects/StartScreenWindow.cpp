#include "source/game/objects/StartScreenWindow.h"

#include "source/game/engine/IDrawCallback.h"
#include "source/game/engine/IZapfieldHost.h"

namespace Zapfield {

namespace {

constexpr CRect kWindowArea{0.0f, 0.0f, 779.0f, 349.0f};
constexpr float kOpaque = 255.0f;

}  // namespace

StartScreenWindow::StartScreenWindow() : area(kWindowArea), background(nullptr) { visible = false; }

StartScreenWindow::~StartScreenWindow()
{
    if (background && host)
        host->freeBitmap(background);
}

void StartScreenWindow::draw(IDrawCallback* callback, int ms)
{
    if (visible)
        core2D::Object2D::draw(callback, ms);
}

void StartScreenWindow::drawBackground(IDrawCallback* callback)
{
    if (background)
        callback->drawBitmap(background, area, CPoint{0.0f, 0.0f}, kOpaque);
}

}  // namespace Zapfield
