#pragma once

// The wavetable browser's arrow strips: two button faces stacked, normal above pressed.

#include <map>
#include <string>

#include "SkinPictures.h"

namespace Merra {
class CSkinReader;
}

namespace skintool {

// The pictures the browser items "osc.display.browser" and "osc.display.stacker.browser" name.
void addWaveTableBrowserPictures(Merra::CSkinReader& reader, std::map<std::string, Picture>& byPath);

}  // namespace skintool
