#pragma once

// What views use of the skin model: its item records, its frame style record and its bitmaps
// by name.

#include <array>
#include <cstdint>
#include <string>

#include "lib/Merra_CColor.h"
#include "lib/Merra_CPoint.h"
#include "lib/Merra_CRect.h"

namespace Merra {

class CBitmap;
class CDrawContext;

class CSkinFile {
public:
    // A framed shape: 0 none, 1 rectangle, 2 rounded rectangle, 3 ellipse.
    struct frame_style_t {
        int32_t type = 0;
        CColor frameColour;
        float lineWidth = 0.0f;
        CColor fillColour;
        float cornerRadius = 0.0f;

        // Filled, and stroked as well when the outline has a width and is not transparent.
        void draw(CDrawContext* context, const CRect& rect) const;
    };

    // ---- skin items: plain values owned by their callers; a new record is all zero (except
    // a dial's macro inset), the getters and readers set their own starting values.
    // Most float fields take whole numbers only: the skin gives them as integers.

    struct minislider_item_t {
        CRect pos;
        CColor color;
    };

    struct fxslider_item_t {
        CRect pos;
        CRect grid_pos;
        CColor bg_color;
        CColor bar_color;
        CColor frame_color;
        int32_t frame_width = 0;
        CColor handle_color;
    };

    struct font_item_t {
        CColor color;
        float size = 0.0f;
        int32_t face = 0;  // passed along with the size wherever a view sets the font
    };

    struct browserinfo_item_t {
        CRect pos;
        font_item_t font;
        std::string context_icon_path;
        std::string left_icon_path;
        std::string right_icon_path;
        CPoint arrow_offset;
        float context_offset = 0.0f;
        float right_arrow_offset = 0.0f;
        int32_t tag = 0;  // not in the skin: the preset-browser factories carry the view's tag here
    };

    struct shapeinfo_item_t {
        CRect pos;
        CColor fill;
        CColor on;
        CColor frame;
        CColor frame_on;
        CColor frame_off;
        CColor off;
        CColor value_color;
        font_item_t font;
        float inset = 0.0f;
        float width = 0.0f;  // line width of the frame
    };

    struct tabs_item_t {
        CRect pos;
        CRect tabs_pos;
        int32_t style = 0;
        int32_t default_tab_width = 0;
        shapeinfo_item_t tab_selected;
        shapeinfo_item_t tab_normal;
    };

    struct bitmap_item_t {
        std::string bitmap_path;
        CRect pos;
        CPoint mouse_inset;
        int32_t height_of_one = 0;  // one frame of the bitmap
        int32_t num_bitmaps = 0;    // frames in the bitmap
    };

    // A bitmap item with dial settings; the leading bitmap fields are read as the bitmap item of
    // the dial's own key.
    struct dialinfo_item_t : bitmap_item_t {
        static constexpr float kDefaultMacroDialInset = 8.0f;

        CPoint controller_offset;  // of the modulation controller, from the dial's top-left corner
        float gauge_inset = 0.0f;
        bool gauge_transparent = false;
        int32_t use_macro_dial = 0;  // 0 a bitmap dial, 2 a corona, any other value a macro dial
        float macrodial_inset = kDefaultMacroDialInset;
        int32_t line_width = 0;
        float composite_radius = 0.0f;
        CColor corona_color;
        CColor composite_color;
        CColor composite_zero_color;
        float composite_zero_width = 0.0f;
        CColor corona_bg;
        int32_t style = 0;  // 0 the ring starts at the sweep's start, 1 at its middle
        bool disable_shadow = false;
        CColor inner_color;
        float inner_size = 0.0f;  // 0 draws no inner circle
    };

    struct textbox_item_t {
        CRect pos;
        font_item_t font;
    };

    struct label_entry_t {
        static constexpr int32_t kDefaultMask = 31;

        bool valid = false;
        int32_t x = 0;
        int32_t y = 0;
        std::string text;
        int32_t mask = 0;  // the label shows while this shares a bit with its layer's mask
    };

    struct label_item_t {
        static constexpr int32_t kNumEntries = 100;
        // The last entry is never filled.
        static constexpr int32_t kMaxLabels = kNumEntries - 1;

        std::array<label_entry_t, kNumEntries> labels;
        CColor color;
        int32_t count = 0;  // entries in use, from the first
    };

    // One channel strip of the mixer page.
    struct mixerslot_item_t {
        CRect pos;  // the first strip's; the others follow by offset
        std::string bitmap_path;
        int32_t offset = 0;
        label_item_t labels;
        std::string slider_bitmap_path;
        std::string vu_bitmap_path;
        CRect vu_pos_left;
        CRect vu_pos_right;
        CRect slider_pos;
        int32_t slider_zero_offset = 0;
        CRect mute_pos;
        CRect solo_pos;
        dialinfo_item_t dial1;
        dialinfo_item_t dial2;
        textbox_item_t textbox;
        textbox_item_t route_box;
    };

    // A standard skin element: a default bitmap or, for one of them, a colour.
    struct element_t {
        int32_t id = 0;
        const char* name = "";
        const char* default_path = "";  // empty for the colour element
        CColor color;
    };

    virtual ~CSkinFile() = default;
    // The active skin's bitmap of that name, else the default skin's; null when neither has it.
    // Not counted for the caller.
    virtual CBitmap* getBitmap(const char* /*name*/) { return nullptr; }
};

}  // namespace Merra

namespace Merra {

// The process's skin model, for lookups that have no skin at hand; null until one is installed
// (the skin model owns the instance, not the caller).
CSkinFile* getSkinFile();
void installSkinFile(CSkinFile* skin);

}  // namespace Merra
