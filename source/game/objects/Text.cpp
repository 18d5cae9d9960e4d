#include "source/game/objects/Text.h"

#include "source/game/data/Palette.h"
#include "source/game/engine/GameRand.h"
#include "source/game/engine/IDrawCallback.h"

namespace Zapfield {

namespace {

constexpr int kDefaultColor = 1;
constexpr int kFlickerColors = 16;
constexpr float kRightEdge = 779.0f;

}  // namespace

Text::Text(FontHandle font) : fontSize(12), width(100), color(palette[kDefaultColor]), font(font), flicker(false) {}

void Text::setColor(const CColor* newColor)
{
    if (newColor)
        color = *newColor;
    else
        flicker = true;
}

void Text::onTimer(int ms)
{
    if (flicker)
        color = palette[gameRand() % kFlickerColors];
    core2D::Object2D::onTimer(ms);
}

void Text::draw(IDrawCallback* callback, int ms)
{
    callback->setFontColor(color);
    callback->setFont(font, fontSize, 0);
    const CRect box{position.x, position.y, position.x + float(width), position.y + float(fontSize)};
    callback->drawString(text.c_str(), box, 0);
    core2D::Object2D::draw(callback, ms);
}

TextMove::TextMove(FontHandle font, float speed) : Text(font), speed(speed) {}

void TextMove::onTimer(int ms)
{
    const float x = position.x - float(ms) * speed;
    position.x = x < -float(width) ? kRightEdge : x;
    Text::onTimer(ms);
}

}  // namespace Zapfield
