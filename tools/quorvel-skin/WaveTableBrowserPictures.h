#pragma once

// The wavetable browser's arrow strips: two button faces stacked, normal above pressed.

#include <map>
#include <string>

#include "SkinPictures.h"

namespace Merra {
class CSkinReader;
}

namespace skintool {

// The pictures the browser item "osc.display.browser" names.
void addWaveTableBrowserPictures(Merra::CSkinReader& reader, std::map<std::string, Picture>& byPath);

}  // namespace skintool
