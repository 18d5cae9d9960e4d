#pragma once

// The effect slot list's selected-row picture, which no generic item gives: the row's panel
// lifted, with the effects' accent around it.

#include <map>
#include <string>

#include "SkinPictures.h"

namespace Merra {
class CDrawContext;
class CSkinReader;
}  // namespace Merra

namespace skintool {

void addFXListPictures(Merra::CSkinReader& reader, std::map<std::string, Picture>& byPath);
void drawFXSelectedRow(Merra::CDrawContext& ctx, const Picture& picture, const Palette& palette);

}  // namespace skintool
