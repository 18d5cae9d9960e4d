#pragma once

// The performance area's pictures: the on-screen keyboard's key strips (and the grey strips of
// disabled keys the keyboard loads by fixed paths), the wheels' film strips and the lock buttons'
// padlock captions.

#include <string>
#include <vector>

#include "SkinPictures.h"

namespace Merra {
class CDrawContext;
class CSkinReader;
}  // namespace Merra

namespace skintool {

// "keys.normal", "keys.pressed" and "keys.pressed2": a strip of 13 rows of "keys.height_of_one"
// pixels, a white key of "keys.white_size" and a black key of "keys.black_size" beside it. False
// for any other item.
bool keyStripOfItem(Merra::CSkinReader& reader, const std::string& item, Picture& picture);
// The grey strip at its fixed path ("editor/keyboard/Keys1_grey.png" for the normal strip).
std::vector<Picture> greyKeyStrips(const Picture& strip);
void drawKeyStrip(Merra::CDrawContext& ctx, const Picture& picture, const Palette& palette);

// One frame per step of the value: a ribbed wheel in its slot with the accent mark, which rises
// with the value.
void drawWheelStrip(Merra::CDrawContext& ctx, const Picture& picture, const Palette& palette);

// "LOCK_MASTER_VOL": a lock button, captioned "MASTER VOL".
bool isLockLabel(const std::string& label);
std::string lockCaption(const std::string& label);
// A padlock left of the caption.
void drawLockLabel(Merra::CDrawContext& ctx, const std::string& caption, const Merra::CRect& face,
                   const Merra::CColor& ink);

}  // namespace skintool
