#pragma once

// The oscillator's B-Saw and Voicing pages' pictures: the two backgrounds with their sections,
// and the sub oscillator's four-state shape strip.

#include <map>
#include <string>

#include "SkinPictures.h"

namespace Merra {
class CDrawContext;
class CSkinReader;
}  // namespace Merra

namespace skintool {

// Replaces the plain panels the generic items would give the two backgrounds.
void addVoicingPictures(Merra::CSkinReader& reader, std::map<std::string, Picture>& byPath);
// A panel with a raised box per segment and a dark well per well.
void drawVoicingPage(Merra::CDrawContext& ctx, const Picture& picture, const Palette& palette);
// One frame per choice: the shapes named in `shape` ("sine|triangle|..."), side by side, the
// frame's own choice lit.
void drawShapeChoiceStrip(Merra::CDrawContext& ctx, const Picture& picture, const Palette& palette);

}  // namespace skintool
