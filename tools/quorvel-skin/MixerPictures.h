#pragma once

// The mixer's meter and fader pictures: a fully lit level meter whose colours follow the fader
// track's dB mapping (green below -6 dB, amber up to 0 dB, red above), and the fader's cap.

#include "SkinPictures.h"

namespace Merra {
class CDrawContext;
}

namespace skintool {

void drawMeterPicture(Merra::CDrawContext& ctx, const Picture& picture);
// Over a strip's panel: dark wells under both meters and the groove the fader's handle runs in.
void drawMixerStripWells(Merra::CDrawContext& ctx, const Picture& picture, const Palette& palette);
void drawFaderHandle(Merra::CDrawContext& ctx, const Picture& picture, const Palette& palette);

}  // namespace skintool
