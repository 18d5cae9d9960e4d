#pragma once

// Floating score texts: short texts that rise slowly, flicker through random colours and vanish
// after their time. Each is a TextTime, a child of the Points that owns it.

#include <functional>
#include <string>
#include <vector>

#include "source/game/objects/Text.h"

namespace Zapfield {

// A text moving at a constant velocity that reports itself once its age reaches its duration.
class TextTime : public Text {
public:
    // duration in ms; velocity in pixels per ms.
    TextTime(FontHandle font, int duration, CPoint velocity);

    // Moves and ages; on the tick the age reaches the duration it only calls onExpire, which
    // usually deletes it.
    void onTimer(int ms) override;

    std::function<void(TextTime*)> onExpire;
    CPoint velocity;
    int duration;
    int age;
};

class Points : public core2D::Object2D {
public:
    Points();
    ~Points() override;

    // The text in the game font at size 20, its box's top left at position, rising 30 pixels per
    // second and flickering, for duration ms.
    void add(std::string text, CPoint position, int duration);
    // Deletes every text without a report.
    void reset();

    // The screens' name.
    void clear() override { reset(); }

    std::vector<TextTime*> texts;

private:
    void expire(TextTime* text);
};

}  // namespace Zapfield
