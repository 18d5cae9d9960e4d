#include "source/game/objects/Points.h"

#include <algorithm>
#include <utility>

#include "source/game/engine/GameFont.h"

namespace Zapfield {

namespace {

constexpr CPoint kRising{0.0f, -0.03f};
constexpr int kPointsSize = 20;

}  // namespace

TextTime::TextTime(FontHandle font, int duration, CPoint velocity)
    : Text(font), velocity(velocity), duration(duration), age(0)
{
}

void TextTime::onTimer(int ms)
{
    position.x += velocity.x * float(ms);
    position.y += velocity.y * float(ms);
    age += ms;
    if (age < duration)
        Text::onTimer(ms);
    else
        onExpire(this);
}

Points::Points() = default;

Points::~Points() { reset(); }

void Points::add(std::string text, CPoint position, int duration)
{
    auto* shown = new TextTime(gameFont, duration, kRising);
    shown->onExpire = [this](TextTime* expired) { expire(expired); };
    shown->text = std::move(text);
    shown->fontSize = kPointsSize;
    shown->position = position;
    shown->setColor(nullptr);
    addChild(shown);
    texts.push_back(shown);
}

void Points::expire(TextTime* text)
{
    removeChild(text);
    const auto found = std::find(texts.begin(), texts.end(), text);
    if (found != texts.end())
        texts.erase(found);
    delete text;
}

void Points::reset()
{
    for (TextTime* text : texts) {
        removeChild(text);
        delete text;
    }
    texts.clear();
}

}  // namespace Zapfield
