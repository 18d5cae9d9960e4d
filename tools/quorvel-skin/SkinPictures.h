#pragma once

// The factory skin's pictures, drawn on the software context in the skin's own colours: panels,
// button state stacks, button bars, dial strips, shape icons, the dial shadow, the logos, the
// preview card and the routing list's rows.

#include <string>
#include <vector>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CRect.h"

namespace Merra {
class CBitmap;
class CSkinReader;
}  // namespace Merra

namespace skintool {

// The colours every picture takes from the skin text, and the skin's name for the preview.
struct Palette {
    Merra::CColor panel;        // kDisplayColor1
    Merra::CColor raised;       // kDisplayColor2
    Merra::CColor frame;        // kDisplayColor3
    Merra::CColor accent;       // kDisplayColor4
    Merra::CColor warm;         // kDisplayColor5
    Merra::CColor text;         // kDisplayTextColor
    Merra::CColor textDark;     // kDisplayTextColorDARK
    std::string name;
    std::string author;
};

Palette readPalette(Merra::CSkinReader& reader);

// What a button face shows besides its state colour.
enum class Glyph { kNone, kText, kUndo, kMemory, kPower, kPlus, kInit, kCollapse, kArrowLeft, kArrowRight, kContext, kLock };

// The on-screen keyboard's strips: 13 rows, a white key at the left of a row, a black key right
// of it; a black key stands blackOffsets[position] right of the white key below it.
struct KeyStripShape {
    int state = 0;      // 0 normal, 1 pressed, 2 second pressed
    bool grey = false;  // a disabled key's strip
    double whiteWidth = 0.0;
    double blackWidth = 0.0;
    double blackHeight = 0.0;
    int blackOffsets[12] = {};
};

struct Picture {
    enum class Kind {
        kPanel, kEditorBackground, kButtonStack, kDialStrip, kShapeIcon, kDialShadow, kLogo, kPreview, kButtonBar,
        kRouteRow, kMeter, kFaderHandle, kMixerStrip, kWheelStrip, kKeyStrip, kLed, kOscPage, kOscLed,
        kShapeChoiceStrip, kVoicingPage, kFXSelectedRow, kToolIcon,
        kSoundBrowserPanel, kSoundBrowserIcon, kSoundBrowserButton
    };

    std::string path;  // in the skin, "editor/..."
    Kind kind = Kind::kPanel;
    int width = 0;
    int frameHeight = 0;  // one frame; the picture is frameHeight x frames high
    int frames = 1;
    Glyph glyph = Glyph::kNone;
    std::string text;   // button label, logo text
    std::string shape;  // shape icons: "sine", "ramp_up", ...
    bool warm = false;  // a button whose on state takes the warm colour (mute)
    Merra::CColor lit = {0, 0, 0, 0};  // a button's own on colour (its item's ".color"); alpha 0: none
    // A button bar's buttons, a routing row's slider track; a mixer strip's left and right meter
    // and fader column. In the picture's coordinates.
    std::vector<Merra::CRect> segments = {};
    KeyStripShape keys = {};
    // A page background's dark wells under its fields and displays, over its sections.
    std::vector<Merra::CRect> wells = {};
};

// Sizes the bitmap to the picture and draws it.
void drawPicture(const Picture& picture, const Palette& palette, Merra::CBitmap& bitmap);

// The shape icons' curves: the value in [-1, 1] at t in [0, 1]; false for "blank" and for a name
// that is not a shape.
bool shapeValue(const std::string& shape, double t, double& value);

}  // namespace skintool
