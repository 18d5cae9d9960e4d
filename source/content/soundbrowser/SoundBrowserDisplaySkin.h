#pragma once

#include <cstdint>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CRect.h"

namespace Merra {
class CSkinFile;
}

// The sound browser's list geometry and colours, refilled at every skin load: lists are laid out
// from it when a browser is built, the colours are read at every draw.
struct SoundBrowserDisplaySkin {
    Merra::CRect pos;  // the area of the three lists
    int32_t width1 = 0;  // category list
    int32_t width2 = 0;  // group list
    int32_t width3 = 0;  // file list
    Merra::CColor selectedBgColor{255, 255, 255, 255};
    Merra::CColor fontColor{255, 255, 255, 255};
};

// The one record, shared by every editor.
SoundBrowserDisplaySkin& getSoundBrowserDisplaySkin();

// Fills the record from the skin's "osc.soundbrowser.display." keys; the skin loader calls it.
void readSoundBrowserDisplaySkin(Merra::CSkinFile& skin);
