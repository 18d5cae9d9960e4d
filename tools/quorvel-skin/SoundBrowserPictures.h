#pragma once

// The oscillator sound browser's pictures: its background for each of its three places, with
// the wells of its search box and lists and the lists' captions; the category icons; and its
// button strips (close, clear search, preview, font size, place).

#include <map>
#include <string>

#include "SkinPictures.h"

namespace Merra {
class CDrawContext;
class CSkinReader;
}  // namespace Merra

namespace skintool {

// The pictures named by the browser's keys, and the seven category icons it takes by path.
void addSoundBrowserPictures(Merra::CSkinReader& reader, std::map<std::string, Picture>& byPath);
// A rounded panel inside a transparent margin, the search well and one well per list.
void drawSoundBrowserPanel(Merra::CDrawContext& ctx, const Picture& picture, const Palette& palette);
// The category's symbol in the accent colour on transparent ground.
void drawSoundBrowserIcon(Merra::CDrawContext& ctx, const Picture& picture, const Palette& palette);
// The frames of one of the browser's buttons, by its shape.
void drawSoundBrowserButton(Merra::CDrawContext& ctx, const Picture& picture, const Palette& palette);

}  // namespace skintool
