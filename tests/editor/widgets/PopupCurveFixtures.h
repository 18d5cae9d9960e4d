#pragma once

// The pop-up curve control's skin: a 120 x 80 pop-up, its upper half one flat colour and its
// lower half clear (the button shows through), with a 100 x 60 curve area in yellow, a label font, and buttons with and without a two-image bitmap.

#include <map>
#include <string>

#include "lib/Merra_CColor.h"
#include "support/FilmStripPng.h"

namespace popupcurvetest {

const Merra::CColor kPopupColour(30, 40, 90, 255);
const Merra::CColor kLineColour(255, 255, 0, 255);
const Merra::CColor kLabelColour(210, 190, 40, 255);
const Merra::CColor kButtonClosed(200, 60, 60, 255);
const Merra::CColor kButtonOpen(60, 200, 60, 255);

inline std::string curveSkinText()
{
    return "kDefault_label_font.color=(210,190,40,255)\n"
           "kDefault_label_font.size=12\n"
           "popup.curve.pos=(0,0),(120,80)\n"
           "popup.curve.bitmap_path=\"editor/popup.png\"\n"
           "popup.curve.display.pos=(10,10),(100,60)\n"
           "popup.curve.display.line_color=(255,255,0,255)\n"
           "popup.curve.display.line_width=2\n"
           "test.curve.pos=(200,120),(20,16)\n"
           "test.edge.pos=(370,150),(20,16)\n"
           "test.bitmap.pos=(40,120),(20,16)\n"
           "test.bitmap.bitmap_path=\"editor/button.png\"\n"
           "test.bitmap.height_of_one=16\n"
           "test.bitmap.num_bitmaps=2\n"
           "test.short.pos=(100,120),(20,16)\n"
           "test.short.bitmap_path=\"x\"\n"
           "test.short.height_of_one=16\n";
}

inline std::map<std::string, std::string> curveSkinFiles()
{
    return {{"editor/skin.txt", curveSkinText()},
            {"editor/popup.png", testsupport::filmStripPng(120, 40, {kPopupColour, Merra::CColor(0, 0, 0, 0)})},
            {"editor/button.png", testsupport::filmStripPng(20, 16, {kButtonClosed, kButtonOpen})}};
}

}  // namespace popupcurvetest
