#pragma once

#include <cstdint>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CSkinFile.h"

// The modulation-matrix page's layout, one record shared by every editor and refilled at every
// skin load. Before the first skin: rectangles empty, colours opaque white, fonts size 12.
// Slot-row rectangles are relative to the row's left edge plus target_offset; source-row ones
// to the row's left edge.
struct mmx_layout_t {
    using Skin = Merra::CSkinFile;

    mmx_layout_t();

    Skin::tabs_item_t container;  // "modmatrix.container"
    int32_t target_offset = 0;
    int32_t row_height = 0;
    Merra::CRect pos;  // the slot list
    Skin::font_item_t source_font;
    int32_t source_icon_size = 0;
    Skin::shapeinfo_item_t source_background;
    Merra::CRect source_enable_pos;
    Merra::CColor source_enable_color_on;
    Merra::CColor source_enable_color_off;
    Skin::shapeinfo_item_t source_collapse;
    Skin::shapeinfo_item_t source_add;
    Skin::shapeinfo_item_t target_background;
    Merra::CRect target_enable_pos;
    Merra::CColor target_enable_color_on;
    Merra::CColor target_enable_color_off;
    Skin::shapeinfo_item_t target_select;
    Skin::shapeinfo_item_t target_mode;
    Skin::shapeinfo_item_t target_strength_bg;
    Skin::shapeinfo_item_t target_strength_value;
    Skin::shapeinfo_item_t target_strength_value_modulated;
    Skin::shapeinfo_item_t target_lag;
    Skin::shapeinfo_item_t target_shape;

    // One-pole lag responses to a step up and down, 100 frames stacked vertically, frame i
    // for a lag of i / 99; the highlight strip is the same in white. Made when the page first
    // draws a row, rendered again only when the lag colour or the shape box's size changes.
    Merra::CBitmap* lagStrip = nullptr;
    Merra::CBitmap* lagStripHighlight = nullptr;
    Merra::CColor lagKeyColor;
    int32_t lagKeyWidth = 0;
    int32_t lagKeyHeight = 0;
    int32_t lagRenders = 0;  // how often the strips were rendered
};

// Renders both lag strips for this lag colour, inset and frame size (W x H per frame) unless
// they were last rendered for the same colour and size.
void renderModMatrixLagStrips(mmx_layout_t& layout, const Merra::CColor& colour, int32_t inset, int32_t width,
                              int32_t height);

mmx_layout_t& getModMatrixLayout();

// Renders the lag strips for the layout's lag colour and shape box unless they already are.
void ensureModMatrixLagStrips(mmx_layout_t& layout);

// Fills the record from the skin's active reader ("modmatrix.container" and the
// "modmatrix.display." keys); the skin loader calls it after building that reader.
void readModMatrixSkinLayout(Merra::CSkinFile& skin);
