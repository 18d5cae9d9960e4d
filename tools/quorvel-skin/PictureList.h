#pragma once

// Which pictures the factory skin holds and how each is drawn: every bitmap item its text names
// (sizes and frame counts from the item), the standard elements, the mixer layout's default
// pictures, the two logos and the preview.
//
// A named item "<key>.bitmap_path" takes its width from "<key>.pos" (else from
// "<key>.container.pos", a page background's), its frame height from "<key>.height_of_one" (else
// the rectangle's height) and its frames from "<key>.num_bitmaps". One frame is a panel; more are
// a dial strip when the file name holds "dial", else a button stack labelled with the last
// dotted part of the file name ("mixer.button.general.png": "GENERAL"), unless the item has a
// font of its own ("<key>.font."), whose view writes its caption itself. An item with
// "<key>.btn1.pos" is a button bar: one frame per selection, its three buttons with one lit.
// A level meter's item ("....vu.png") takes its size from "<key>.pos_left"; a one-frame picture
// named "....fader.png" is a fader's cap; a mixer strip's background (an item with meters) shows
// wells under its meters and the groove of its fader.
// More than two frames with "wheel" in the file name are a wheel's strip; "keys.normal",
// "keys.pressed" and "keys.pressed2" the keyboard's key strips, each with its grey strip; a
// button file named "...lock_<name>.png" shows a padlock and the name.

#include <string>
#include <vector>

#include "SkinPictures.h"

namespace Merra {
class CSkinReader;
}

namespace skintool {

// Sorted by path, each path once; the skin text's own items come before the fixed pictures of
// the same path. False, with the reason in `error`, for an item whose size cannot be told.
bool listPictures(Merra::CSkinReader& reader, std::vector<Picture>& pictures, std::string& error);

}  // namespace skintool
