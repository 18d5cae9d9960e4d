#pragma once

// What the score and high-score screens draw with: filled rectangles and one-line texts in the
// game font, both in gamePalette entries.

#include <string>

#include "source/game/data/Palette.h"
#include "source/game/engine/GameFont.h"
#include "source/game/engine/IDrawCallback.h"

namespace Zapfield {

inline constexpr int kAlignLeft = 0;
inline constexpr int kAlignCentre = 1;

// The fill colour is set before each rectangle, so nothing drawn before changes it.
inline void fillRect(IDrawCallback* callback, const CRect& rect, int entry)
{
    callback->setFillColor(palette[entry]);
    callback->drawRect(rect, 0);
}

inline void drawText(IDrawCallback* callback, const std::string& text, const CRect& area, int size, int entry,
                     int align = kAlignLeft)
{
    callback->setFont(gameFont, size, 0);
    callback->setFontColor(palette[entry]);
    callback->drawString(text.c_str(), area, align);
}

}  // namespace Zapfield
