#pragma once

// The oscillator page's pictures: a generator mode's background with its sections and mode
// caption, the tabs' mute and solo strips and the status LEDs.

#include <map>
#include <string>

#include "SkinPictures.h"

namespace Merra {
class CDrawContext;
class CSkinReader;
}  // namespace Merra

namespace skintool {

// The pictures named by the oscillator page's own keys.
void addOscPagePictures(Merra::CSkinReader& reader, std::map<std::string, Picture>& byPath);
// A panel with a raised box per segment; the mode's caption in the last box's bottom-left corner.
void drawOscPage(Merra::CDrawContext& ctx, const Picture& picture, const Palette& palette);
// A lit dot in the colour its shape names ("on", "off", "solo", "mute").
void drawLed(Merra::CDrawContext& ctx, const Picture& picture, const Palette& palette);

}  // namespace skintool
